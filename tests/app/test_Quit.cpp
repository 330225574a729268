// The program's quit while something it started is still running: an opener
// of a folder, a test mail's sendmail command, its SMTP transfer or the name
// lookup of its server.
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
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <xcb/xcb.h>

#include "app/CEmailSenderSMTP.h"
#include "support/TestSupport.h"

namespace {

// A socket on 127.0.0.1 that listens and never says a word (the kernel
// accepts): an SMTP server that does not answer.
struct SilentServer {
    int Socket = -1;
    int Port = 0;
    int Accepted = -1;
    SilentServer() {
        Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(Socket, 4) == 0 && ::getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (Accepted >= 0)
            ::close(Accepted);
        if (Socket >= 0)
            ::close(Socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    // Whether a client has connected (and is kept waiting) within the time.
    bool Connected(int ms) {
        pollfd wait{Socket, POLLIN, 0};
        if (::poll(&wait, 1, ms) != 1)
            return false;
        Accepted = ::accept4(Socket, nullptr, nullptr, SOCK_CLOEXEC);
        return Accepted >= 0;
    }
};

// A name server that hears every question and never answers (a school's
// name server that is down), for a program started in a mount namespace of
// its own where /etc/resolv.conf names it and /etc/nsswitch.conf looks host
// names up in /etc/hosts and then by DNS. It holds UDP port 53 of an address
// in 127.0.0.0/8 that no other server holds (root only).
class SilentResolver {
public:
    SilentResolver() {
        Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        for (int n = 0; Socket >= 0 && n < 50 && Address.isEmpty(); ++n) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(53);
            address.sin_addr.s_addr = htonl((127u << 24) | (77u << 16) | unsigned(1 + n * 157 % 65000));
            if (::bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                Address = QByteArray(inet_ntoa(address.sin_addr));
        }
        eoResolvConf = QFile::encodeName(eoFiles.filePath("resolv.conf"));
        TestSupport::WriteFile(QFile::decodeName(eoResolvConf), "nameserver " + Address + "\n");
        // The system's file with its hosts line replaced.
        if (QFile::exists("/etc/nsswitch.conf")) {
            QByteArray nsswitch;
            for (const QByteArray& line : TestSupport::ReadFile("/etc/nsswitch.conf").split('\n'))
                if (!line.trimmed().startsWith("hosts:"))
                    nsswitch += line + '\n';
            eoNsswitch = QFile::encodeName(eoFiles.filePath("nsswitch.conf"));
            TestSupport::WriteFile(QFile::decodeName(eoNsswitch), nsswitch + "hosts: files dns\n");
        }
    }
    ~SilentResolver() {
        if (Socket >= 0)
            ::close(Socket);
    }
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;

    // Makes the calling process's mount namespace its own, with the two
    // files over the system's; for a child between fork and exec (system
    // calls only). Answers whether it could.
    bool Enter() const {
        if (Address.isEmpty() || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(eoResolvConf.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return false;
        return eoNsswitch.isEmpty() ||
               ::mount(eoNsswitch.constData(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) == 0;
    }
    // Whether a child can enter such a namespace here.
    bool Possible() const {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(Enter() ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Whether a question has come within the time.
    bool Asked(int ms) const {
        pollfd wait{Socket, POLLIN, 0};
        return ::poll(&wait, 1, ms) == 1;
    }

    int Socket = -1;
    QByteArray Address;  // empty when no address was free

private:
    QTemporaryDir eoFiles;
    QByteArray eoResolvConf;
    QByteArray eoNsswitch;  // empty where the system has none
};

// An X server of the test's own (Xvfb on a display number it picks) and what
// reaches a window there from the user: a key pressed while the window has
// the focus, and the window manager's close (WM_DELETE_WINDOW), both sent
// through the X server as it delivers them.
class XDisplay {
public:
    XDisplay() {
        eoServer.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        if (!eoServer.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(10000);
        while (!eoServer.canReadLine() && !deadline.hasExpired()) eoServer.waitForReadyRead(100);
        const QByteArray number = eoServer.readLine().trimmed();
        if (number.isEmpty())
            return;
        eoConnection = xcb_connect(QByteArray(":" + number).constData(), nullptr);
        if (!xcb_connection_has_error(eoConnection))
            Name = ":" + QString::fromLatin1(number);
    }
    ~XDisplay() {
        if (eoConnection)
            xcb_disconnect(eoConnection);
        eoServer.terminate();
        if (!eoServer.waitForFinished(5000))
            eoServer.kill();
        eoServer.waitForFinished();
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Ctrl and the key of that letter, pressed and let go.
    void CtrlKey(xcb_window_t window, char letter) {
        const xcb_setup_t* setup = xcb_get_setup(eoConnection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            eoConnection, xcb_get_keyboard_mapping(eoConnection, setup->min_keycode, uint8_t(count)), nullptr);
        ASSERT_NE(map, nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int k = 0; k < count && !code; ++k)
            if (syms[k * map->keysyms_per_keycode] == xcb_keysym_t(letter))
                code = xcb_keycode_t(setup->min_keycode + k);
        free(map);
        ASSERT_NE(code, 0);
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = xcb_setup_roots_iterator(setup).data->root;
            key.event = window;
            key.child = XCB_NONE;
            key.state = XCB_MOD_MASK_CONTROL;
            key.same_screen = 1;
            xcb_send_event(eoConnection, 0, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(eoConnection);
    }

    // What a window manager sends when the user closes the window.
    void Close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(eoConnection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(eoConnection);
    }

    QString Name;  // empty when the server did not start

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            eoConnection, xcb_intern_atom(eoConnection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    QProcess eoServer;
    xcb_connection_t* eoConnection = nullptr;
};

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

// Whether the process runs: it exists and has not ended (an ended one that
// nobody has reaped yet stays as a zombie).
bool Running(pid_t pid) {
    const QByteArray stat = TestSupport::ReadFile("/proc/" + QString::number(pid) + "/stat");
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.size() > end + 2 && stat[end + 2] != 'Z';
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

enum class Way { Smtp, Lookup, Sendmail };
enum class By { CtrlQ, Close, CloseMain, Terminate };
struct MailQuit {
    const char* Name;
    Way Mail;
    By Gesture;
};

// A server name that is in no hosts file: only a name server could tell it.
const QByteArray kUnknownHost = "smtp.schulserver-ohne-dns.example";

// Runs the program with its mail dialog on the display and a test mail under
// way (over SMTP to a server that never answers, while the name of the server
// is looked up with a name server that never answers, or through a sendmail
// command that hangs), quits it by the gesture and checks the quit: the
// program ends as at an ordinary quit within about a second, without a word
// about the mail; a sendmail command is ended with the program it started,
// and its message file is gone.
void QuitDuringATestMail(XDisplay& display, const MailQuit& c) {
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/pv_quit_during_mail");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString programFolder = root.path() + "/Programm";
    QDir().mkpath(programFolder + "/Pedavo Service.app/Contents/MacOS");
    TestSupport::WriteFile(programFolder + "/Pedavo Service.app/Contents/MacOS/Pedavo Service", {});
    const QString temp = root.path() + "/tmp";
    QDir().mkpath(temp);
    // A sendmail that hangs, with a program of its own beside it in its
    // process group that ignores SIGTERM (as a sendmail in its queue step);
    // it writes both ids once it runs.
    const QByteArray pids = QFile::encodeName(root.path() + "/pids");
    const QString sendmail = root.path() + "/sendmail";
    TestSupport::WriteFile(sendmail, "#!/bin/sh\n(trap '' TERM; exec /bin/sleep 60) &\necho \"$$ $!\" >\"" + pids + ".part\"\n/bin/mv \"" +
                                         pids + ".part\" \"" + pids + "\"\nwait\n");
    QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SilentServer silent;
    ASSERT_GT(silent.Port, 0);
    SilentResolver resolver;
    const QByteArray host = c.Mail == Way::Lookup ? kUnknownHost : "127.0.0.1";
    TestSupport::WriteFile(programFolder + "/Pedavo_Service.ini",
                           "[smtp]\r\nusesendmail=" + QByteArray(c.Mail == Way::Sendmail ? "1" : "0") +
                               "\r\nsendmail=" + QFile::encodeName(sendmail) + "\r\nhost=" + host + "\r\nport=" +
                               QByteArray::number(silent.Port) +
                               "\r\ntimeout=15\r\nto=a@example.org\r\nfrom=schule@example.org\r\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display.Name);
    environment.insert("HOME", root.path());
    environment.insert("TMPDIR", temp);
    environment.insert("XDG_CONFIG_HOME", root.path() + "/.config");
    environment.insert("PV_TEST_PROGRAM_FOLDER", programFolder);
    environment.insert("PV_TEST_WINDOWS", root.path() + "/windows");
    QProcess program;
    program.setProcessEnvironment(environment);
    if (c.Mail == Way::Lookup) {
        ASSERT_FALSE(resolver.Address.isEmpty());
        program.setChildProcessModifier([&resolver] {
            if (!resolver.Enter())
                ::_exit(96);
        });
    }
    program.start(helper, QStringList());
    ASSERT_TRUE(program.waitForStarted(5000));

    // The mail is under way: the server has its connection, the name server
    // its question, or the command runs with its message file beside.
    bool underWay = false;
    switch (c.Mail) {
    case Way::Smtp: underWay = silent.Connected(15000); break;
    case Way::Lookup: underWay = resolver.Asked(15000); break;
    case Way::Sendmail: {
        QDeadlineTimer deadline(15000);
        while (!(underWay = QFile::exists(QFile::decodeName(pids))) && !deadline.hasExpired()) QThread::msleep(20);
        break;
    }
    }
    ASSERT_TRUE(underWay) << program.readAllStandardError().constData();
    if (c.Mail == Way::Sendmail) {
        EXPECT_EQ(QDir(temp).entryList({"Sendmail_*"}, QDir::Dirs).size(), 1);
    }
    const QList<QByteArray> windows = TestSupport::ReadFile(root.path() + "/windows").trimmed().split(' ');
    ASSERT_EQ(windows.size(), 2);
    // Time for the wait to take its first events.
    QThread::msleep(300);

    QElapsedTimer took;
    took.start();
    switch (c.Gesture) {
    case By::CtrlQ: display.CtrlKey(xcb_window_t(windows[1].toULongLong()), 'q'); break;
    case By::Close: display.Close(xcb_window_t(windows[1].toULongLong())); break;
    case By::CloseMain: display.Close(xcb_window_t(windows[0].toULongLong())); break;
    case By::Terminate: ::kill(pid_t(program.processId()), SIGTERM); break;
    }
    const bool ended = program.waitForFinished(10000);
    const qint64 elapsed = took.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    const QByteArray errors = program.readAllStandardError();
    EXPECT_TRUE(ended) << "the program did not quit " << errors.constData();
    if (!ended)
        return;
    EXPECT_LT(elapsed, 1000) << errors.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(program.exitCode(), 0) << errors.constData();
    if (c.Mail == Way::Sendmail) {
        const QList<QByteArray> ids = TestSupport::ReadFile(QFile::decodeName(pids)).trimmed().split(' ');
        ASSERT_EQ(ids.size(), 2);
        for (const QByteArray& id : ids) {
            const pid_t pid = pid_t(id.toLongLong());
            QDeadlineTimer deadline(2000);
            while (Running(pid) && !deadline.hasExpired()) QThread::msleep(20);
            EXPECT_FALSE(Running(pid)) << id.constData();
            ::kill(pid, SIGKILL);
        }
        EXPECT_EQ(QDir(temp).entryList({"Sendmail_*"}, QDir::Dirs | QDir::Files), QStringList());
    }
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
// for up to its limit; also a program that ignores SIGTERM (a sendmail in
// its queue step) is gone when Send has returned.
TEST(Quit, ASendmailCommandRunningAtQuitIsEndedAtOnce) {
    const struct {
        const char* Name;
        const char* Command;  // writes the id of the program to $PV_PID
    } cases[] = {
        {"a program that ends on SIGTERM", "/bin/sh -c 'echo $$ >\"$PV_PID\"; exec /bin/sleep 30'"},
        {"a program that ignores SIGTERM", "/bin/sh -c 'trap \"\" TERM; echo $$ >\"$PV_PID\"; exec /bin/sleep 30'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        const QString pidFile = root.path() + "/pid";
        qputenv("PV_PID", QFile::encodeName(pidFile));
        CEmailSenderSMTP sendmail(c.Command);
        QElapsedTimer took;
        took.start();
        const QString answer = SendWhileQuitting(sendmail);
        // The quit 300 ms after the start, and a moment's grace.
        EXPECT_LT(took.elapsed(), 1300);
        EXPECT_TRUE(answer.endsWith("(ErrorCode: 143)")) << answer.toStdString();
        const pid_t pid = pid_t(TestSupport::ReadFile(pidFile).trimmed().toLongLong());
        ASSERT_GT(pid, 0);
        // Ended (killed, if need be) before Send returned: gone a moment later.
        QDeadlineTimer moment(200);
        while (Running(pid) && !moment.hasExpired()) QThread::msleep(10);
        EXPECT_FALSE(Running(pid));
        EXPECT_TRUE(GoneSoon(pidFile));
        qunsetenv("PV_PID");
    }
}

// The application quits while a test mail goes out over SMTP to a server
// that never answers: the transfer gives up at once, not after libcurl's
// own wait for the greeting, and the mail counts as not sent.
TEST(Quit, AnSmtpTransferRunningAtQuitGivesUp) {
    SilentServer silent;
    ASSERT_GT(silent.Port, 0);
    CEmailSenderSMTP smtp("127.0.0.1", silent.Port, false, 45, "", "");
    EXPECT_TRUE(SendWhileQuitting(smtp).startsWith("E-Mail konnte nicht gesendet werden."));
}

// The user quits the program while its mail dialog waits for a test mail,
// over SMTP to a server that never answers and through a sendmail command
// that hangs: with Ctrl+Q and with the window manager's close of the dialog
// and of the main window behind it (on a display of its own), and with
// SIGTERM, as at a logout (QuitDuringATestMail tells what is checked).
TEST(Quit, QuittingDuringATestMailEndsItAndTheProgram) {
    const MailQuit cases[] = {
        {"SMTP, Ctrl+Q", Way::Smtp, By::CtrlQ},
        {"SMTP, dialog closed", Way::Smtp, By::Close},
        {"SMTP, main window closed", Way::Smtp, By::CloseMain},
        {"SMTP, SIGTERM", Way::Smtp, By::Terminate},
        {"sendmail, Ctrl+Q", Way::Sendmail, By::CtrlQ},
        {"sendmail, dialog closed", Way::Sendmail, By::Close},
        {"sendmail, main window closed", Way::Sendmail, By::CloseMain},
        {"sendmail, SIGTERM", Way::Sendmail, By::Terminate},
    };
    XDisplay display;
    ASSERT_FALSE(display.Name.isEmpty()) << "Xvfb did not start";
    for (const MailQuit& c : cases) {
        SCOPED_TRACE(c.Name);
        QuitDuringATestMail(display, c);
    }
}

// The same while the server's name is still being looked up and the name
// server never answers (glibc gives up after ten seconds): the lookup is not
// waited for.
TEST(Quit, QuittingDuringTheServerNameLookupEndsTheMailAndTheProgram) {
    if (!TestSupport::RunningAsRoot() || !SilentResolver().Possible())
        GTEST_SKIP() << "the program cannot be given a name server of the test's own here (a mount namespace "
                        "of its own needs root with CAP_SYS_ADMIN)";
    const MailQuit cases[] = {
        {"name lookup, Ctrl+Q", Way::Lookup, By::CtrlQ},
        {"name lookup, SIGTERM", Way::Lookup, By::Terminate},
    };
    XDisplay display;
    ASSERT_FALSE(display.Name.isEmpty()) << "Xvfb did not start";
    for (const MailQuit& c : cases) {
        SCOPED_TRACE(c.Name);
        QuitDuringATestMail(display, c);
    }
}
