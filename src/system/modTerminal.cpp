#include "system/modTerminal.h"

#include "core/values/TestSeams.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace modTerminal {

namespace {

QMutex gSeamMutex;
Starter gStarter;  // guarded by gSeamMutex
struct LookupStall {
    QString Terminal;
    int Ms = 0;
};
LookupStall gLookupStall;  // guarded by gSeamMutex

using Clock = std::chrono::steady_clock;

struct Convention {
    const char* FileName;
    Form TakesCommand;
};

// The terminals of the common desktops and how each takes its command. The
// Debian wrappers (what x-terminal-emulator leads to for GNOME, MATE, Xfce
// and Tilix) take xterm's "-e" with words and translate it themselves.
constexpr Convention kConventions[] = {
    {"xterm", Form::DashE},
    {"uxterm", Form::DashE},
    {"lxterm", Form::DashE},
    {"koi8rxterm", Form::DashE},
    {"konsole", Form::DashE},
    {"alacritty", Form::DashE},
    {"tilix", Form::DashE},
    {"tilix.wrapper", Form::DashE},
    {"lxterminal", Form::DashE},
    {"qterminal", Form::DashE},
    {"st", Form::DashE},
    {"stterm", Form::DashE},
    {"urxvt", Form::DashE},
    {"urxvtc", Form::DashE},
    {"rxvt", Form::DashE},
    {"rxvt-unicode", Form::DashE},
    {"x-terminal-emulator", Form::DashE},
    {"gnome-terminal.wrapper", Form::DashE},
    {"mate-terminal.wrapper", Form::DashE},
    {"xfce4-terminal.wrapper", Form::DashE},
    // The command after "-e" is one text for these; "-x" takes the words.
    {"xfce4-terminal", Form::DashX},
    {"mate-terminal", Form::DashX},
    {"terminator", Form::DashX},
    // "-e" is deprecated (one text); the command follows "--".
    {"gnome-terminal", Form::DoubleDash},
    // The command's words follow the options.
    {"kitty", Form::Bare},
    // Both "-e" and "-x" end as one text that sakura splits again.
    {"sakura", Form::QuotedText},
};

// A function, not a global: a worker that a file system held past the
// program's end may still reach it while the globals are destroyed.
QString NoTerminal() {
    return QStringLiteral(
        "Mögliche Ursache: Kein Terminalprogramm gefunden (Umgebungsvariable TERMINAL, x-terminal-emulator oder xterm).");
}

const QString kUnsplittable = QStringLiteral(
    "Die Umgebungsvariable TERMINAL lässt sich nicht in Wörter zerlegen (ein Anführungszeichen ohne Gegenstück "
    "oder ein Backslash am Ende):\n");

std::optional<Form> KnownForm(const QString& fileName) {
    for (const Convention& convention : kConventions) {
        if (fileName == QLatin1String(convention.FileName))
            return convention.TakesCommand;
    }
    return std::nullopt;
}

// The folders of PATH, as the lookup searches them (none: the system's
// default path).
QStringList SearchPath() {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << QDir::cleanPath(folder);
    return folders;
}

// The program a terminal name stands for: a path as it is, a name looked up
// in the folders ("" when there is none).
QString Locate(const QString& terminal, const QStringList& searchPath) {
    return terminal.contains(QLatin1Char('/')) ? terminal : QStandardPaths::findExecutable(terminal, searchPath);
}

// The file name of the program the path leads to after its links ("" when
// it leads nowhere).
QString TargetName(const QString& path) {
    if (path.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(path).canonicalFilePath()).fileName();
}

QString EndedText(const QString& shownName, const ProcessStart::Outcome& outcome) {
    QString text = QStringLiteral("Das Terminalprogramm ") + shownName + QStringLiteral(" hat sich sofort ");
    if (outcome.Signal != 0)
        text += QStringLiteral("durch das Signal ") + QString::number(outcome.Signal);
    else
        text += QStringLiteral("mit dem Fehlercode ") + QString::number(outcome.ExitCode);
    text += QStringLiteral(" beendet");
    const QString said = QString::fromLocal8Bit(outcome.ErrorOutput).trimmed();
    if (said.isEmpty())
        return text + QLatin1Char('.');
    return text + QStringLiteral(" und meldet:\n") + said;
}

// What a press hands the worker that looks its terminals up and starts one:
// all of it the worker's own, taken on the calling thread.
struct Press {
    FolderItem Program;
    QStringList Arguments;
    QList<QStringList> Candidates;
    QStringList SearchPath;
    Clock::time_point Deadline;  // the end of the watch time
    Starter TestStarter;
    ProcessStart::Seams StartSeams;
    LookupStall Stall;
};

// What the worker and the waiting caller share (under Lock).
struct Shared {
    std::mutex Lock;
    std::condition_variable Changed;
    bool InStart = false;           // a start watched until the deadline runs
    bool GivenUp = false;           // the caller waits no longer
    std::optional<QString> Reason;  // the press's outcome, once decided
};

// Looks the terminals up one after the other and starts the first that can
// be started; decides the press's reason in Shared. A lookup may take as long
// as the file system takes to answer.
void StartFirst(const Press& press, Shared& shared) {
    for (const QStringList& candidate : press.Candidates) {
        const QString& terminal = candidate.first();
        if (press.Stall.Ms > 0 && press.Stall.Terminal == terminal)
            std::this_thread::sleep_for(std::chrono::milliseconds(press.Stall.Ms));
        const QString path = Locate(terminal, press.SearchPath);
        if (path.isEmpty() && !press.TestStarter)
            continue;
        // The program the name leads to decides; a name the table does not
        // know (a link of one's own) falls back to the name itself.
        const QString calledName = QFileInfo(terminal).fileName();
        const QString targetName = TargetName(path);
        const Form form = KnownForm(targetName).value_or(Terminal_Form(calledName));
        const QStringList terminalArguments =
            candidate.mid(1) + Terminal_Arguments(form, press.Program, press.Arguments);
        // While the caller waits, the watch ends at its deadline. After it
        // gave up, the start is watched as long as a start is, only to tell a
        // terminal that cannot start (the next is tried) from one that may.
        int watchMs = kStartWatchMs;
        {
            std::lock_guard lock(shared.Lock);
            if (!shared.GivenUp) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(press.Deadline - Clock::now()).count();
                watchMs = int(std::clamp<qint64>(left, 0, kStartWatchMs));
                shared.InStart = true;
            }
        }
        const ProcessStart::Outcome outcome =
            press.TestStarter ? press.TestStarter(terminal, terminalArguments)
                              : ProcessStart::StartDetachedWatched(path, terminalArguments, watchMs, press.StartSeams);
        std::optional<QString> reason;
        // Running, or of unknown outcome (an execve that hung past the watch
        // time): it may be opening, and trying the next would open a second.
        if (outcome.Result != ProcessStart::Outcome::Kind::NotStarted) {
            reason = QString();
            if (outcome.Result == ProcessStart::Outcome::Kind::Ended &&
                (outcome.Signal != 0 || outcome.ExitCode != 0)) {
                QString shownName = QLatin1Char('\'') + terminal + QLatin1Char('\'');
                if (!targetName.isEmpty() && targetName != calledName)
                    shownName += QStringLiteral(" (") + targetName + QLatin1Char(')');
                reason = EndedText(shownName, outcome);
            }
        }
        std::lock_guard lock(shared.Lock);
        shared.InStart = false;
        shared.Reason = reason;
        shared.Changed.notify_all();
        if (reason)
            return;
    }
    std::lock_guard lock(shared.Lock);
    shared.Reason = NoTerminal();
    shared.Changed.notify_all();
}

}  // namespace

Form Terminal_Form(const QString& fileName) { return KnownForm(fileName).value_or(Form::DashE); }

std::optional<QStringList> SplitWords(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    const qsizetype size = commandLine.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('#') && !inWord) {
            // A comment runs to the end of the line.
            while (i + 1 < size && commandLine.at(i + 1) != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= size)
                return std::nullopt;
            const QChar next = commandLine.at(++i);
            if (next != QLatin1Char('\n')) {
                word += next;
                inWord = true;
            }
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = commandLine.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt;
            word += commandLine.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i;; ++i) {
                if (i >= size)
                    return std::nullopt;
                const QChar q = commandLine.at(i);
                if (q == QLatin1Char('"'))
                    break;
                if (q == QLatin1Char('\\') && i + 1 < size &&
                    QStringLiteral("$`\"\\\n").contains(commandLine.at(i + 1))) {
                    if (commandLine.at(++i) != QLatin1Char('\n'))
                        word += commandLine.at(i);
                } else {
                    word += q;
                }
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString QuoteWords(const QStringList& words) {
    QStringList quoted;
    for (QString word : words) {
        word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(' '));
}

std::optional<QList<QStringList>> Terminal_Candidates() {
    QList<QStringList> candidates;
    const std::optional<QStringList> chosen = SplitWords(qEnvironmentVariable("TERMINAL"));
    if (!chosen)
        return std::nullopt;
    if (!chosen->isEmpty() && !chosen->first().isEmpty())
        candidates << *chosen;
    candidates << QStringList{QStringLiteral("x-terminal-emulator")} << QStringList{QStringLiteral("xterm")};
    return candidates;
}

QStringList Terminal_Arguments(Form form, const FolderItem& program, const QStringList& arguments) {
    QStringList command{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("\"$@\"; exec \"${SHELL:-/bin/sh}\""), QStringLiteral("sh"),
                        program.NativePath()};
    command << arguments;
    switch (form) {
    case Form::DashE:
        return QStringList{QStringLiteral("-e")} + command;
    case Form::DashX:
        return QStringList{QStringLiteral("-x")} + command;
    case Form::DoubleDash:
        return QStringList{QStringLiteral("--")} + command;
    case Form::Bare:
        return command;
    case Form::QuotedText:
        return QStringList{QStringLiteral("-x"), QuoteWords(command)};
    }
    return command;
}

QString Run(const FolderItem& program, const QStringList& arguments) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStartWatchMs);
    if (program.IsNull())
        return NoTerminal();
    const std::optional<QList<QStringList>> candidates = Terminal_Candidates();
    if (!candidates)
        return kUnsplittable + qEnvironmentVariable("TERMINAL");
    Press press;
    press.Program = program;
    press.Arguments = arguments;
    press.Candidates = *candidates;
    press.SearchPath = SearchPath();
    press.Deadline = deadline;
    press.StartSeams = ProcessStart::CurrentSeams();
    {
        QMutexLocker lock(&gSeamMutex);
        press.TestStarter = gStarter;
        press.Stall = gLookupStall;
    }
    // Nothing that touches a terminal's file runs on this thread: a file
    // system that does not answer holds the worker, which owns what it uses
    // and ends on its own, starting one terminal at most.
    const auto shared = std::make_shared<Shared>();
    try {
        std::thread([press, shared] { StartFirst(press, *shared); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the terminals are tried here.
        StartFirst(press, *shared);
    }
    std::unique_lock lock(shared->Lock);
    shared->Changed.wait_until(lock, deadline, [&] { return shared->Reason.has_value(); });
    // A start made within the watch time reports by its end, or, from a
    // system too busy to run the watching helper, by the helper's slack.
    shared->Changed.wait_until(lock, deadline + std::chrono::milliseconds(ProcessStart::kHelperSlackMs),
                               [&] { return shared->Reason.has_value() || !shared->InStart; });
    if (shared->Reason)
        return *shared->Reason;
    // A lookup or start still undecided may yet start a terminal: it counts
    // as started.
    shared->GivenUp = true;
    return QString();
}

void SetStarterForTests(Starter starter) {
    QMutexLocker lock(&gSeamMutex);
    gStarter = std::move(starter);
}

void SetLookupStallForTests(const QString& terminal, int ms) {
    if (ms != 0)
        TestSeams::Remember("modTerminal.LookupStall", [] { SetLookupStallForTests(QString(), 0); });
    QMutexLocker lock(&gSeamMutex);
    gLookupStall = {terminal, ms};
}

}  // namespace modTerminal
