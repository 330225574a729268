#include "system/modTerminal.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace modTerminal {

namespace {

Starter& TestStarter() {
    static Starter starter;
    return starter;
}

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

const QString kNoTerminal = QStringLiteral(
    "Mögliche Ursache: Kein Terminalprogramm gefunden (Umgebungsvariable TERMINAL, x-terminal-emulator oder xterm).");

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

// The program a terminal name stands for: a path as it is, a name looked up
// on PATH ("" when there is none).
QString Locate(const QString& terminal) {
    return terminal.contains(QLatin1Char('/')) ? terminal : QStandardPaths::findExecutable(terminal);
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
    if (program.IsNull())
        return kNoTerminal;
    const std::optional<QList<QStringList>> candidates = Terminal_Candidates();
    if (!candidates)
        return kUnsplittable + qEnvironmentVariable("TERMINAL");
    const Starter starter = TestStarter();
    for (const QStringList& candidate : *candidates) {
        const QString& terminal = candidate.first();
        const QString path = Locate(terminal);
        if (path.isEmpty() && !starter)
            continue;
        // The program the name leads to decides; a name the table does not
        // know (a link of one's own) falls back to the name itself.
        const QString calledName = QFileInfo(terminal).fileName();
        const QString targetName = TargetName(path);
        const Form form = KnownForm(targetName).value_or(Terminal_Form(calledName));
        const QStringList terminalArguments = candidate.mid(1) + Terminal_Arguments(form, program, arguments);
        const ProcessStart::Outcome outcome =
            starter ? starter(terminal, terminalArguments)
                    : ProcessStart::StartDetachedWatched(path, terminalArguments, kStartWatchMs);
        if (outcome.Result == ProcessStart::Outcome::Kind::NotStarted)
            continue;
        // Running, or of unknown outcome (an execve that hung past the watch
        // time): it may be opening, and trying the next would open a second.
        if (outcome.Result != ProcessStart::Outcome::Kind::Ended || (outcome.Signal == 0 && outcome.ExitCode == 0))
            return QString();
        QString shownName = QLatin1Char('\'') + terminal + QLatin1Char('\'');
        if (!targetName.isEmpty() && targetName != calledName)
            shownName += QStringLiteral(" (") + targetName + QLatin1Char(')');
        return EndedText(shownName, outcome);
    }
    return kNoTerminal;
}

void SetStarterForTests(Starter starter) {
    TestStarter() = std::move(starter);
}

}  // namespace modTerminal
