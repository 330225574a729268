#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "system/modTerminal.h"

namespace {

using TestSupport::ScopedEnv;

struct StarterGuard {
    explicit StarterGuard(modTerminal::Starter starter) { modTerminal::SetStarterForTests(std::move(starter)); }
    ~StarterGuard() { modTerminal::SetStarterForTests({}); }
};

QByteArray WaitForFile(const QString& path, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
    return TestSupport::ReadFile(path);
}

void WriteScript(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    TestSupport::WriteFile(path, "#!/bin/sh\n" + text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The words a real POSIX shell makes of a quoted text.
QStringList ShellWords(const QString& text) {
    QProcess shell;
    shell.start("/bin/sh", {"-c", "eval \"set -- $1\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done", "sh", text});
    shell.waitForFinished(10000);
    QStringList words;
    for (const QByteArray& word : shell.readAllStandardOutput().split('\0')) words << QString::fromUtf8(word);
    words.removeLast();
    return words;
}

// A folder of stand-in terminals put first on PATH; each stand-in records
// how it was called (its $0 and arguments, NUL-separated) in the record file.
class StandIns {
public:
    // Only the stand-ins are on PATH (their scripts name every other program
    // by its path), so no real terminal of this machine is ever started.
    StandIns() : eoPath("PATH", (eoRoot.path() + "/bin").toLocal8Bit()) {}
    QString Bin() const { return eoRoot.path() + "/bin"; }
    QString Root() const { return eoRoot.path(); }
    QString Record() const { return eoRoot.path() + "/record"; }
    // A stand-in of that name (in Bin() unless the name holds a folder) with
    // the script after the recording.
    QString Add(const QString& name, const QByteArray& after = "exit 0\n") const {
        const QString path = name.contains('/') ? eoRoot.path() + "/" + name : Bin() + "/" + name;
        WriteScript(path, "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done >\"" + Record().toLocal8Bit() +
                              "\"\n" + after);
        return path;
    }
    // A link in Bin() to the target (relative to the root).
    void Link(const QString& name, const QString& target) const {
        QFile::link(eoRoot.path() + "/" + target, Bin() + "/" + name);
    }
    // The recorded call ($0 first); empty when none was made. Forgets it.
    QStringList TakeCall() const {
        QStringList words;
        if (!QFile::exists(Record()))
            return words;
        for (const QByteArray& word : TestSupport::ReadFile(Record()).split('\0')) words << QString::fromUtf8(word);
        words.removeLast();
        QFile::remove(Record());
        return words;
    }

private:
    QTemporaryDir eoRoot;
    ScopedEnv eoPath;
};

const QStringList kShellWords{"/bin/sh", "-c", "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh"};

}  // namespace

TEST(Terminal, WordsSplitAsAShellSplitsThem) {
    struct Case {
        const char* Line;
        std::optional<QStringList> Words;
        bool Expands = false;  // a shell would expand what the splitter keeps
    };
    const Case cases[] = {
        {"kitty --single-instance", QStringList{"kitty", "--single-instance"}},
        {"  xterm\t-fa  'Mono 12'\n", QStringList{"xterm", "-fa", "Mono 12"}},
        {"'/opt/my term/bin' -x", QStringList{"/opt/my term/bin", "-x"}},
        {"a\\ b \"c \\\"d\\\" \\$e \\x\" f''g ''", QStringList{"a b", "c \"d\" $e \\x", "fg", ""}},
        {"$HOME `id` x#y # ein Kommentar", QStringList{"$HOME", "`id`", "x#y"}, true},
        {"\"line\\\ncontinued\" a\\\nb", QStringList{"linecontinued", "ab"}},
        {"", QStringList{}},
        {"'open", std::nullopt},
        {"\"open", std::nullopt},
        {"trailing\\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const std::optional<QStringList> words = modTerminal::SplitWords(QString::fromUtf8(c.Line));
        ASSERT_EQ(words.has_value(), c.Words.has_value());
        if (words) {
            EXPECT_EQ(*words, *c.Words);
            // A real shell makes the same words of it.
            if (!c.Expands) {
                EXPECT_EQ(ShellWords(QString::fromUtf8(c.Line)), *words);
            }
        }
    }
    // Quoted words come back unchanged, from the splitter and from a shell.
    const QStringList odd{QString::fromUtf8("Klasse 5b \"ä\" 'ö' $(touch X) ;touch Y"), "", "a\\b\nc", "'", "#x"};
    EXPECT_EQ(modTerminal::SplitWords(modTerminal::QuoteWords(odd)), odd);
    EXPECT_EQ(ShellWords(modTerminal::QuoteWords(odd)), odd);
}

TEST(Terminal, CandidatesAreTerminalsWordsThenTheDefaults) {
    const QList<QStringList> defaults{{"x-terminal-emulator"}, {"xterm"}};
    const struct {
        const char* Terminal;
        std::optional<QList<QStringList>> Candidates;
    } cases[] = {
        {nullptr, defaults},
        {"  ", defaults},
        {"'unterminated", std::nullopt},
        {"''", defaults},
        {"kitty --single-instance", QList<QStringList>{{"kitty", "--single-instance"}} + defaults},
        {"'/opt/my term' -a", QList<QStringList>{{"/opt/my term", "-a"}} + defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Terminal ? c.Terminal : "(unset)");
        ScopedEnv terminal("TERMINAL", c.Terminal ? QByteArray(c.Terminal) : QByteArray());
        EXPECT_EQ(modTerminal::Terminal_Candidates(), c.Candidates);
    }
}

// Every terminal convention, through the argument list a stand-in of that
// name gets: $TERMINAL's own words first, then the command in its form.
TEST(Terminal, EachTerminalGetsTheCommandInItsOwnForm) {
    StandIns standIns;
    const FolderItem program(QStringLiteral("/opt/Pedavo Service/Pedavo_Service"));
    const QStringList arguments{"/S:a b.ini", "/K:x.ini"};
    const QStringList command = kShellWords + QStringList{program.NativePath()} + arguments;
    const QStringList e = QStringList{"-e"} + command;
    const QStringList x = QStringList{"-x"} + command;
    const struct Case {
        const char* Terminal;     // $TERMINAL (null: unset)
        const char* StandIn;      // the stand-in's place below the root
        const char* Alternative;  // x-terminal-emulator in bin leads there
        QStringList Expected;
    } cases[] = {
        {"xterm", "bin/xterm", nullptr, e},
        {"konsole", "bin/konsole", nullptr, e},
        {"alacritty", "bin/alacritty", nullptr, e},
        {"tilix", "bin/tilix", nullptr, e},
        {"lxterminal", "bin/lxterminal", nullptr, e},
        {"qterminal", "bin/qterminal", nullptr, e},
        {"st", "bin/st", nullptr, e},
        {"urxvt", "bin/urxvt", nullptr, e},
        {"rxvt-unicode", "bin/rxvt-unicode", nullptr, e},
        {"gnome-terminal", "bin/gnome-terminal", nullptr, QStringList{"--"} + command},
        {"mate-terminal", "bin/mate-terminal", nullptr, x},
        {"xfce4-terminal", "bin/xfce4-terminal", nullptr, x},
        {"terminator", "bin/terminator", nullptr, x},
        {"kitty", "bin/kitty", nullptr, command},
        {"kitty --single-instance", "bin/kitty", nullptr, QStringList{"--single-instance"} + command},
        {"sakura", "bin/sakura", nullptr, QStringList{"-x", modTerminal::QuoteWords(command)}},
        {"unbekannt -a", "bin/unbekannt", nullptr, QStringList{"-a"} + e},
        // x-terminal-emulator takes the form of what it leads to.
        {nullptr, "alternatives/gnome-terminal.wrapper", "alternatives/gnome-terminal.wrapper", e},
        {nullptr, "alternatives/xfce4-terminal", "alternatives/xfce4-terminal", x},
        {"x-terminal-emulator", "alternatives/terminator", "alternatives/terminator", x},
        {"x-terminal-emulator", "alternatives/gnome-terminal", "alternatives/gnome-terminal",
         QStringList{"--"} + command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Terminal ? c.Terminal : "(unset)") + " -> " + c.StandIn);
        QFile::remove(standIns.Bin() + "/x-terminal-emulator");
        const QString path = standIns.Add(c.StandIn);
        if (c.Alternative)
            standIns.Link("x-terminal-emulator", c.Alternative);
        ScopedEnv terminal("TERMINAL", c.Terminal ? QByteArray(c.Terminal) : QByteArray());
        EXPECT_EQ(modTerminal::Run(program, arguments), QString());
        const QStringList call = standIns.TakeCall();
        ASSERT_FALSE(call.isEmpty());
        // The terminal is called by its name (the link itself, not its target).
        EXPECT_EQ(call.first(), c.Alternative ? standIns.Bin() + "/x-terminal-emulator" : path);
        EXPECT_EQ(call.mid(1), c.Expected);
        QFile::remove(path);
    }
}

// Stand-ins that run the command as the terminal of that name would: every
// character of the program's path and of its arguments arrives, nothing of it
// is run by a shell, and the user's shell follows.
TEST(Terminal, OutsideTextReachesTheProgramUnchangedInEveryForm) {
    StandIns standIns;
    const QString work = standIns.Root() + "/work";
    QDir().mkpath(work);
    // What a shell would run of the task's name can be found.
    QDir().mkpath(standIns.Bin());
    QFile::link("/usr/bin/touch", standIns.Bin() + "/touch");
    const QString output = standIns.Root() + "/output";
    const QByteArray runs = "cd \"$PV_WORK\" && \"$@\" </dev/null >\"$PV_OUTPUT.part\" 2>&1\n"
                            "/bin/mv \"$PV_OUTPUT.part\" \"$PV_OUTPUT\"\n";
    const QString programPath = standIns.Root() + "/it's \"here\"/Pedavo Service";
    WriteScript(programPath, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const QString shellPath = standIns.Root() + "/shell";
    WriteScript(shellPath, "echo '[shell]'\n");
    ScopedEnv workEnv("PV_WORK", work.toLocal8Bit());
    ScopedEnv outputEnv("PV_OUTPUT", output.toLocal8Bit());
    ScopedEnv shell("SHELL", shellPath.toLocal8Bit());
    const QString task = QString::fromUtf8("Klasse 5b \"ä\" 'ö' $(touch X) ;touch Y");
    const struct {
        const char* Terminal;
        QByteArray TakesCommand;
    } cases[] = {
        {"xterm", "shift\n"},
        {"gnome-terminal", "shift\n"},
        {"xfce4-terminal", "shift\n"},
        {"kitty", ""},
        // sakura splits its one text into words again.
        {"sakura", "eval \"set -- $2\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Terminal);
        standIns.Add(c.Terminal, c.TakesCommand + runs);
        ScopedEnv terminal("TERMINAL", c.Terminal);
        ASSERT_EQ(modTerminal::Run(FolderItem(programPath), {"/S:" + task, "/K:" + task, " "}), QString());
        EXPECT_EQ(QString::fromUtf8(WaitForFile(output)), "[/S:" + task + "]\n[/K:" + task + "]\n[ ]\n[shell]\n");
        EXPECT_EQ(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QFile::remove(output);
    }
}

TEST(Terminal, ATerminalThatEndsAtOnceWithAnErrorIsAFailedStart) {
    StandIns standIns;
    standIns.Add("alternatives/gnome-terminal.wrapper");  // would take the command
    standIns.Link("x-terminal-emulator", "alternatives/gnome-terminal.wrapper");
    standIns.Add("xterm");
    const QString link = standIns.Root() + "/mein terminal";
    const FolderItem program(QStringLiteral("/opt/Pedavo_Service"));
    const struct {
        const char* Terminal;  // %1: the link "mein terminal" to the stand-in
        const char* StandIn;
        QByteArray Script;
        const char* Reason;
    } cases[] = {
        {"sakura", "bin/sakura", "echo 'Unknown option -c' >&2\nexit 1\n",
         "Das Terminalprogramm 'sakura' hat sich sofort mit dem Fehlercode 1 beendet und meldet:\n"
         "Unknown option -c"},
        {"mate-terminal --window", "bin/mate-terminal", "exit 2\n",
         "Das Terminalprogramm 'mate-terminal' hat sich sofort mit dem Fehlercode 2 beendet."},
        {"kaputt", "bin/kaputt", "echo 'Speicherzugriffsfehler' >&2\nkill -SEGV $$\n",
         "Das Terminalprogramm 'kaputt' hat sich sofort durch das Signal 11 beendet und meldet:\n"
         "Speicherzugriffsfehler"},
        // Through a link: its name and the name of what it leads to.
        {"'%1'", "alternatives/gnome-terminal",
         "echo '# Option “-e” is deprecated' >&2\necho 'Failed to parse arguments: Unknown option -c' >&2\nexit 1\n",
         "Das Terminalprogramm '%1' (gnome-terminal) hat sich sofort mit dem Fehlercode 1 beendet und meldet:\n"
         "# Option “-e” is deprecated\nFailed to parse arguments: Unknown option -c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Terminal);
        const QString path = standIns.Add(c.StandIn, c.Script);
        QFile::remove(link);
        QFile::link(path, link);
        ScopedEnv terminal("TERMINAL", QString::fromUtf8(c.Terminal).replace("%1", link).toLocal8Bit());
        EXPECT_EQ(modTerminal::Run(program, {}), QString::fromUtf8(c.Reason).replace("%1", link));
        // The failed terminal was the one asked; none after it was tried.
        EXPECT_EQ(standIns.TakeCall().value(0), QString::fromUtf8(c.Terminal).contains("%1") ? link : path);
    }
}

TEST(Terminal, ATerminalThatCannotStartIsPassedOver) {
    StandIns standIns;
    const QString notExecutable = standIns.Root() + "/kein Programm";
    TestSupport::WriteFile(notExecutable, "#!/bin/sh\n");
    const QString xterm = standIns.Add("xterm");
    const FolderItem program(QStringLiteral("/opt/Pedavo_Service"));
    for (const QByteArray& chosen :
         QList<QByteArray>{"no-such-terminal --single-instance", "'" + notExecutable.toLocal8Bit() + "'"}) {
        SCOPED_TRACE(chosen.constData());
        ScopedEnv terminal("TERMINAL", chosen);
        // No x-terminal-emulator on this PATH: xterm is the last one left.
        EXPECT_EQ(modTerminal::Run(program, {}), QString());
        EXPECT_EQ(standIns.TakeCall().value(0), xterm);
    }
    QFile::remove(xterm);
    ScopedEnv terminal("TERMINAL", "no-such-terminal");
    ScopedEnv path("PATH", standIns.Bin().toLocal8Bit());
    EXPECT_EQ(modTerminal::Run(program, {}),
              "Mögliche Ursache: Kein Terminalprogramm gefunden (Umgebungsvariable TERMINAL, x-terminal-emulator "
              "oder xterm).");
    EXPECT_EQ(modTerminal::Run(FolderItem(), {}).isEmpty(), false);
}

// A $TERMINAL the splitter cannot take is named, and no other terminal is
// started in place of the one the user chose.
TEST(Terminal, ATerminalThatCannotBeSplitIsNamedAndNoneStarts) {
    StandIns standIns;
    standIns.Add("xterm");
    standIns.Add("x-terminal-emulator");
    for (const char* chosen : {"'xterm", "kitty --title \"Pedavo", "xterm -e\\"}) {
        SCOPED_TRACE(chosen);
        ScopedEnv terminal("TERMINAL", chosen);
        EXPECT_EQ(modTerminal::Run(FolderItem(QStringLiteral("/opt/Pedavo_Service")), {}),
                  "Die Umgebungsvariable TERMINAL lässt sich nicht in Wörter zerlegen (ein Anführungszeichen ohne "
                  "Gegenstück oder ein Backslash am Ende):\n" +
                      QString::fromUtf8(chosen));
        EXPECT_EQ(standIns.TakeCall(), QStringList());
    }
}

// The terminals a press tries, by what the first one's start saw: one that
// could not be started is passed over; one running, or whose start could not
// be seen through (its execve hung past the watch time), may be opening and
// stays the only one.
TEST(Terminal, TheStartsSeamSeesEveryTry) {
    using Kind = ProcessStart::Outcome::Kind;
    ScopedEnv terminal("TERMINAL", "erstes");
    const struct {
        const char* Name;
        Kind First;
        QStringList Tried;
    } cases[] = {
        {"nicht gestartet", Kind::NotStarted, {"erstes", "x-terminal-emulator", "xterm"}},
        {"läuft", Kind::Running, {"erstes"}},
        {"unbekannt", Kind::Unknown, {"erstes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList tried;
        StarterGuard guard([&](const QString& name, const QStringList&) {
            tried << name;
            ProcessStart::Outcome outcome;
            if (name == QLatin1String("erstes"))
                outcome.Result = c.First;
            else if (name == QLatin1String("xterm"))
                outcome.Result = Kind::Running;
            return outcome;
        });
        EXPECT_EQ(modTerminal::Run(FolderItem(QStringLiteral("/bin/true")), {}), QString());
        EXPECT_EQ(tried, c.Tried);
        tried.clear();
        EXPECT_FALSE(modTerminal::Run(FolderItem(), {}).isEmpty());
        EXPECT_TRUE(tried.isEmpty());
    }
}

// A terminal whose execve hangs longer than the watching helper's slack (its
// file on a file system that does not answer): the press returns within the
// watch time, without a message, and no other terminal is started beside it.
TEST(Terminal, AHangingTerminalIsTheOnlyOneAndKeepsTheBound) {
    StandIns standIns;
    standIns.Add("xterm");
    standIns.Add("x-terminal-emulator");
    ScopedEnv terminal("TERMINAL", "xterm");
    ProcessStart::SetExecStallForTests(ProcessStart::kHelperSlackMs + modTerminal::kStartWatchMs + 1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(modTerminal::Run(FolderItem(QStringLiteral("/opt/Pedavo_Service")), {}), QString());
    EXPECT_LT(clock.elapsed(), modTerminal::kStartWatchMs + 2000);
    // The hanging one has not run yet, and none was tried after it.
    EXPECT_EQ(standIns.TakeCall(), QStringList());
}

// A terminal whose lookup hangs (its file on a file system whose stat does
// not answer), the first one or the one after a terminal that cannot start:
// the press returns within the watch time, without a message, as a start that
// may have happened; once the lookup answers, that terminal starts, and no
// other beside it.
TEST(Terminal, AHangingLookupKeepsTheBoundAndStartsOneTerminal) {
    constexpr int kStallMs = modTerminal::kStartWatchMs + 2500;
    const struct {
        const char* Terminal;
        const char* Hangs;
        const char* Starts;
    } cases[] = {
        {"mein-terminal", "mein-terminal", "mein-terminal"},
        {"/kein/terminal", "x-terminal-emulator", "x-terminal-emulator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Terminal);
        StandIns standIns;
        const QString calls = standIns.Root() + "/calls";
        const QByteArray note = "echo \"$0\" >>\"" + calls.toLocal8Bit() + "\"\n";
        for (const char* name : {"mein-terminal", "x-terminal-emulator", "xterm"}) standIns.Add(name, note);
        ScopedEnv terminal("TERMINAL", c.Terminal);
        modTerminal::SetLookupStallForTests(c.Hangs, kStallMs);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(modTerminal::Run(FolderItem(QStringLiteral("/opt/Pedavo_Service")), {}), QString());
        EXPECT_LT(clock.elapsed(), modTerminal::kStartWatchMs + 2000);
        QDeadlineTimer deadline(kStallMs + 10000);
        while (TestSupport::ReadFile(calls).isEmpty() && !deadline.hasExpired()) QThread::msleep(20);
        // Time for a second start, were there one.
        QThread::msleep(1000);
        EXPECT_EQ(TestSupport::ReadFile(calls), (standIns.Bin() + "/" + c.Starts + "\n").toLocal8Bit());
    }
}

// A terminal that stays is left running in a session of its own, not as a
// child of this process.
TEST(Terminal, ATerminalThatStaysRunsOnItsOwn) {
    StandIns standIns;
    const QString pidFile = standIns.Root() + "/pid";
    standIns.Add("xterm", "echo $$ >\"" + pidFile.toLocal8Bit() + ".part\"\n/bin/mv \"" + pidFile.toLocal8Bit() +
                              ".part\" \"" + pidFile.toLocal8Bit() + "\"\nexec /bin/sleep 60\n");
    ScopedEnv terminal("TERMINAL", "xterm");
    EXPECT_EQ(modTerminal::Run(FolderItem(QStringLiteral("/opt/Pedavo_Service")), {}), QString());
    const pid_t pid = pid_t(WaitForFile(pidFile).trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    const QList<QByteArray> stat = TestSupport::ReadFile(QString("/proc/%1/stat").arg(pid)).split(')').last().split(' ');
    ASSERT_GT(stat.size(), 5);  // " state ppid pgrp session ..."
    EXPECT_NE(stat[2].toLongLong(), qint64(::getpid()));
    EXPECT_NE(stat[4].toLongLong(), qint64(::getsid(0)));
    ::kill(pid, SIGTERM);
}

// Nothing of this process reaches the terminal but its command: not a
// descriptor opened without close-on-exec (as another thread or a library
// may have one open), not a signal this process ignores; its standard input
// and output are /dev/null.
TEST(Terminal, ATerminalGetsNothingOfThisProcessButItsCommand) {
    StandIns standIns;
    const QByteArray seen = (standIns.Root() + "/seen").toLocal8Bit();
    standIns.Add("xterm", "in=$(/bin/readlink /proc/$$/fd/0)\nout=$(/bin/readlink /proc/$$/fd/1)\n"
                          "if [ -e /proc/$$/fd/57 ]; then fd=open; else fd=closed; fi\n"
                          "ignored=$(/bin/grep '^SigIgn:' /proc/$$/status)\n"
                          "printf '%s\\n' \"$in\" \"$out\" \"$fd\" \"${ignored#SigIgn:}\" >\"" + seen + ".part\"\n"
                          "/bin/mv \"" + seen + ".part\" \"" + seen + "\"\n");
    ScopedEnv terminal("TERMINAL", "xterm");
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(::dup2(leaked, 57), 57);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR2, &ignore, &before);
    const QString reason = modTerminal::Run(FolderItem(QStringLiteral("/opt/Pedavo_Service")), {});
    ::sigaction(SIGUSR2, &before, nullptr);
    ::close(57);
    ::close(leaked);
    EXPECT_EQ(reason, QString());
    const QList<QByteArray> lines = WaitForFile(QString::fromLocal8Bit(seen)).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "/dev/null");
    EXPECT_EQ(lines[1], "/dev/null");
    EXPECT_EQ(lines[2], "closed");
    bool parsed = false;
    const qulonglong ignored = lines[3].trimmed().toULongLong(&parsed, 16);
    ASSERT_TRUE(parsed) << lines[3].constData();
    EXPECT_EQ(ignored & (1ULL << (SIGUSR2 - 1)), 0ULL);
}

// A real terminal of another form than xterm's, on a virtual display.
TEST(Terminal, ARealXfceTerminalRunsTheProgram) {
    const QString xfce = QStandardPaths::findExecutable("xfce4-terminal");
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xfce.isEmpty() || xvfb.isEmpty())
        GTEST_SKIP() << "xfce4-terminal or Xvfb is not installed";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess display;
    display.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    QByteArray number;
    QDeadlineTimer deadline(20000);
    while (!number.contains('\n') && !deadline.hasExpired() && display.state() != QProcess::NotRunning) {
        display.waitForReadyRead(200);
        number += display.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        GTEST_SKIP() << "Xvfb did not start";
    const QString home = root.path() + "/home";
    QDir().mkpath(home);
    const QString output = root.path() + "/output";
    const QString programPath = root.path() + "/Pedavo Service/Pedavo_Service";
    WriteScript(programPath, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >\"$PV_OUTPUT.part\"\n");
    const QString shellPath = root.path() + "/shell";
    WriteScript(shellPath, "mv \"$PV_OUTPUT.part\" \"$PV_OUTPUT\"\nexec sleep 30\n");
    ScopedEnv displayEnv("DISPLAY", ":" + number.trimmed());
    ScopedEnv homeEnv("HOME", home.toLocal8Bit());
    ScopedEnv config("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    ScopedEnv outputEnv("PV_OUTPUT", output.toLocal8Bit());
    ScopedEnv shell("SHELL", shellPath.toLocal8Bit());
    ScopedEnv terminal("TERMINAL", "xfce4-terminal --disable-server");
    const QString task = QString::fromUtf8("Klasse 5b \"ä\" 'ö' $(touch X) ;touch Y");
    EXPECT_EQ(modTerminal::Run(FolderItem(programPath), {"/S:a b.ini", "/K:" + task}), QString());
    EXPECT_EQ(QString::fromUtf8(WaitForFile(output, 30000)), "[/S:a b.ini]\n[/K:" + task + "]\n");
    // The display's end ends the terminal and its shell.
    display.terminate();
    display.waitForFinished(10000);
}
