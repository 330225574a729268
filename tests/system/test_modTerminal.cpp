#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "support/TestSupport.h"
#include "system/modTerminal.h"

namespace {

// Sets an environment variable for the lifetime of the guard.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : esName(name), ebHad(qEnvironmentVariableIsSet(name)) {
        esOld = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (ebHad)
            qputenv(esName, esOld);
        else
            qunsetenv(esName);
    }

private:
    const char* esName;
    bool ebHad;
    QByteArray esOld;
};

struct StarterGuard {
    explicit StarterGuard(modTerminal::Starter starter) { modTerminal::SetStarterForTests(std::move(starter)); }
    ~StarterGuard() { modTerminal::SetStarterForTests({}); }
};

QByteArray WaitForFile(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
    return TestSupport::ReadFile(path);
}

}  // namespace

TEST(Terminal, CandidatesAndArguments) {
    {
        ScopedEnv terminal("TERMINAL", "  ");
        EXPECT_EQ(modTerminal::Terminal_Candidates(), (QStringList{"x-terminal-emulator", "xterm"}));
    }
    {
        ScopedEnv terminal("TERMINAL", "/opt/my term");
        EXPECT_EQ(modTerminal::Terminal_Candidates(), (QStringList{"/opt/my term", "x-terminal-emulator", "xterm"}));
    }
    const FolderItem program(QStringLiteral("/opt/it's \"here\"/Pedavo_Service"));
    EXPECT_EQ(modTerminal::Terminal_Arguments(program, {"/S:a b.ini", "/K:$x"}),
              (QStringList{"-e", "/bin/sh", "-c", "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh",
                           "/opt/it's \"here\"/Pedavo_Service", "/S:a b.ini", "/K:$x"}));
}

TEST(Terminal, TheFirstTerminalThatStartsIsTaken) {
    ScopedEnv terminal("TERMINAL", "erstes");
    QStringList tried;
    bool startSecond = true;
    StarterGuard guard([&](const QString& name, const QStringList&) {
        tried << name;
        return startSecond && name == QLatin1String("x-terminal-emulator");
    });
    const FolderItem program(QStringLiteral("/bin/true"));
    EXPECT_TRUE(modTerminal::Run(program, {}));
    EXPECT_EQ(tried, (QStringList{"erstes", "x-terminal-emulator"}));

    tried.clear();
    startSecond = false;
    EXPECT_FALSE(modTerminal::Run(program, {}));
    EXPECT_EQ(tried, (QStringList{"erstes", "x-terminal-emulator", "xterm"}));
    tried.clear();
    EXPECT_FALSE(modTerminal::Run(FolderItem(), {}));
    EXPECT_TRUE(tried.isEmpty());
}

TEST(Terminal, EveryCharacterReachesTheProgramUnchanged) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString record = root.path() + "/record.txt";
    // A terminal stand-in: runs its -e command without a window and keeps its output.
    const QString terminalPath = root.path() + "/terminal";
    TestSupport::WriteFile(terminalPath,
                           "#!/bin/sh\n[ \"$1\" = \"-e\" ] && shift\n"
                           "\"$@\" </dev/null >\"$PV_RECORD.part\" 2>&1\n"
                           "mv \"$PV_RECORD.part\" \"$PV_RECORD\"\n");
    QFile::setPermissions(terminalPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program lies below a folder whose name holds both kinds of quotes.
    const QString folder = root.path() + "/it's \"here\"";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString programPath = folder + "/Pedavo_Service";
    TestSupport::WriteFile(programPath, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    QFile::setPermissions(programPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ScopedEnv terminal("TERMINAL", terminalPath.toLocal8Bit());
    ScopedEnv recordEnv("PV_RECORD", record.toLocal8Bit());
    ScopedEnv shell("SHELL", "/bin/sh");
    const QString odd = QString::fromUtf8("a b 'c' \"d\" $HOME `id` \\n ä.ini");
    ASSERT_TRUE(modTerminal::Run(FolderItem(programPath), {"/S:" + odd, "/K:" + odd, " "}));
    EXPECT_EQ(QString::fromUtf8(WaitForFile(record)), "[/S:" + odd + "]\n[/K:" + odd + "]\n[ ]\n");
}
