// The program's quit while something it started is still running: an opener
// of a folder, a test mail's sendmail command.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/CEmailSenderSMTP.h"
#include "support/TestSupport.h"

namespace {

// Whether the process whose id the file holds has ended within five seconds
// (it is killed afterwards either way).
bool GoneSoon(const QString& pidFile) {
    const pid_t pid = pid_t(TestSupport::ReadFile(pidFile).trimmed().toLongLong());
    if (pid <= 0)
        return false;
    QDeadlineTimer deadline(5000);
    while (::kill(pid, 0) == 0 && !deadline.hasExpired()) QThread::msleep(20);
    const bool gone = ::kill(pid, 0) != 0;
    ::kill(pid, SIGKILL);
    return gone;
}

// Sends a test mail while the application is asked to quit 300 ms after the
// start; answers what Send said, having checked that it said it well within
// the ways' own limits. The application's loop then ends the quit.
QString SendWhileQuitting(CEmailSenderSMTP& sender) {
    QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
    QElapsedTimer took;
    took.start();
    const QString answer = sender.Send("a@example.org", {"b@example.org"}, "Test", "Text");
    EXPECT_LT(took.elapsed(), 10000);
    // The quit asked for above ends the application's own loop at once.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return answer;
}

}  // namespace

// xdg-open waits for the program it started where the desktop is unknown: a
// stand-in that keeps running, and one that ends with an error when it is
// told to end. Either way the quit is an ordinary one (exit code 0), nothing
// is told, and the opener does not outlive the program.
TEST(Quit, AnOpenerStillRunningAtQuitIsEndedUnheard) {
    const struct {
        const char* Name;
        QByteArray Opener;
    } cases[] = {
        {"keeps running", "exec /bin/sleep 60\n"},
        {"ends with an error", "trap 'exit 4' TERM\nwhile :; do /bin/sleep 0.1; done\n"},
    };
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/pv_quit_while_open");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString pidFile = root.path() + "/pid";
        QDir().mkpath(root.path() + "/bin");
        const QString opener = root.path() + "/bin/xdg-open";
        TestSupport::WriteFile(opener, "#!/bin/sh\necho $$ >\"" + pidFile.toLocal8Bit() + ".part\"\n/bin/mv \"" +
                                           pidFile.toLocal8Bit() + ".part\" \"" + pidFile.toLocal8Bit() + "\"\n" +
                                           c.Opener);
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString folder = root.path() + "/Ein Ordner";
        QDir().mkpath(folder);
        // The program's bundle and a settings file it can write beside it.
        const QString programFolder = root.path() + "/Programm";
        QDir().mkpath(programFolder + "/Pedavo Service.app/Contents/MacOS");
        TestSupport::WriteFile(programFolder + "/Pedavo Service.app/Contents/MacOS/Pedavo Service", {});
        TestSupport::WriteFile(programFolder + "/Pedavo_Service.ini", "[system]\r\nenabled=1\r\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", root.path() + "/bin:/usr/bin:/bin");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", root.path());
        environment.insert("XDG_CONFIG_HOME", root.path() + "/.config");
        environment.insert("PV_TEST_OPEN", folder);
        environment.insert("PV_TEST_PROGRAM_FOLDER", programFolder);
        environment.insert("PV_TEST_OPENED", pidFile);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(helper, QStringList());
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "the program did not quit";
        }
        const QByteArray errors = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_EQ(program.exitCode(), 0) << errors.constData();
        EXPECT_FALSE(errors.contains("QWidget")) << errors.constData();

        // The opener was running when the program quit, and is gone now.
        EXPECT_TRUE(GoneSoon(pidFile));
    }
}

// The application quits while a test mail's sendmail command runs: the
// command is ended at once, with the programs of its pipeline, not waited
// for up to its limit.
TEST(Quit, ASendmailCommandRunningAtQuitIsEndedAtOnce) {
    QTemporaryDir root;
    const QString pidFile = root.path() + "/pid";
    qputenv("PV_PID", QFile::encodeName(pidFile));
    CEmailSenderSMTP sendmail("/bin/sh -c 'echo $$ >\"$PV_PID\"; exec /bin/sleep 30'");
    const QString answer = SendWhileQuitting(sendmail);
    EXPECT_TRUE(answer.endsWith("(ErrorCode: 143)")) << answer.toStdString();
    EXPECT_TRUE(GoneSoon(pidFile));
    qunsetenv("PV_PID");
}

// The application quits while a test mail goes out over SMTP to a server
// that never answers: the transfer gives up at once, not after libcurl's
// own wait for the greeting, and the mail counts as not sent.
TEST(Quit, AnSmtpTransferRunningAtQuitGivesUp) {
    // A socket that listens and never says a word (the kernel accepts).
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CEmailSenderSMTP smtp("127.0.0.1", ntohs(address.sin_port), false, 45, "", "");
    EXPECT_TRUE(SendWhileQuitting(smtp).startsWith("E-Mail konnte nicht gesendet werden."));
    ::close(silent);
}
