/*
 * Tests the update wizard's download and installation of a setup archive against a local HTTPS
 * test server, with the test CA, locale and temporary folder set by the fixture. The fixture swaps
 * the bundle path, the program launcher, the script runner, the lock test and the replace check
 * for hooks that record calls, and TearDown clears each hook again. Most tests use Offer to
 * prepare the wizard as page 4 would, then go to page 6 and wait for the page that the download
 * reaches. Static helpers are also checked directly: file names, progress text, checksums, script
 * answers, the installer limit and the permission check. Waiting runs the Qt event loop, so the
 * downloads and page changes happen on this thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QThread>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "UpdateTestSupport.h"
#include "net/http/CPVWebClientSSL.h"
#include "net/services/NBWebService.h"
#include "support/HttpTestServer.h"
#include "system/BundleScripts.h"
#include "system/desktop/DesktopServices.h"
#include "system/FileLockFlag.h"
#include "ui/look/WindowPlacement.h"
#include "ui/messages/modPVDialogs.h"
#include "update/dlgMainUpdateService.h"

namespace {

// Spins the event loop in 20 ms slices until the condition holds or 20 s pass, then evaluates the
// condition once more, so a condition that turns true at the deadline still counts.
bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Fills the buffer with bytes 0, 1, ..., 255, 0, 1, ... so every position has a known value, and a
// changed byte or a missing tail changes the checksum.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(i % 256);
    return bytes;
}

// Returns the lower-case hex SHA-1 of the bytes, the form the wizard receives as the offered
// checksum.
QString Sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Fixture shared by all tests below; one instance per test, with its own temporary folders and
// application store.
class SetupDownload : public ::testing::Test {
protected:
    // The certificates are made once per suite and shared by every test through gCertificates; a
    // failure to make them aborts the suite setup with the helper's error text.
    static void SetUpTestSuite() {
        gCertificates = new TestSupport::TestCertificates;
        ASSERT_TRUE(gCertificates->Make()) << gCertificates->Error.toStdString();
    }
    // Frees the certificates made in SetUpTestSuite and clears the pointer, so no test sees a
    // freed object.
    static void TearDownTestSuite() {
        delete gCertificates;
        gCertificates = nullptr;
    }
    // Installs every test hook before a test body runs; TearDown undoes each one, so the order of
    // the tests does not matter.
    void SetUp() override {
        // Stores the path of the test CA file under this key in the application store before any
        // connection is made.
        eoApp.Store()->SetAsString(QStringLiteral("https=cafile="),
                                   FolderItem::AbsolutePathFromNative(gCertificates->CAFile));
        dlgMainUpdateService::SetBundlePathForTests(eoRoot.filePath(QStringLiteral("Pedavo Service.app")));
        // The launcher only records the program and reports success; the tests count the entries
        // to see whether a start was requested.
        dlgMainUpdateService::SetLauncherForTests([this](const QString& program) {
            eaLaunched << program;
            return true;
        });
        // The script runner records the script name and its arguments and answers with
        // esScriptAnswer, so a test chooses the installer's outcome by setting that string first.
        DesktopServices::SetScriptRunnerForTests([this](const QString& name, const VariantList& arguments) {
            eaScriptCalls << name;
            eaArguments = arguments;
            if (!arguments.isEmpty())
                ebArchiveFound = QFileInfo(arguments[0].StringValue()).isFile();
            return esScriptAnswer;
        });
        // The quit flag and the modal result are global, so both are reset here so one test's
        // outcome cannot leak into the next.
        modExtends::ResetQuitRequestedForTests();
        modPVDialogs::ModalResult(0);
        // The download folders of this test land in a temporary folder of its own.
        esOldTemp = qgetenv("TMPDIR");
        // Only the environment variable changes; eoRoot and eoTemp were made before this line, so
        // both stay in the original temporary folder, while folders made later inside test bodies
        // land in eoTemp.
        qputenv("TMPDIR", QFile::encodeName(eoTemp.path()));
    }
    void TearDown() override {
        // Restores the environment before the hooks are cleared, in reverse order of SetUp.
        qputenv("TMPDIR", esOldTemp);
        dlgMainUpdateService::SetBundlePathForTests(QString());
        dlgMainUpdateService::SetLauncherForTests({});
        DesktopServices::SetScriptRunnerForTests({});
        FileLockFlag::SetTestForTests({});
        dlgMainUpdateService::SetReplaceCheckForTests({});
        modExtends::ResetQuitRequestedForTests();
    }
    // A wizard with a file offered at the addresses, prepared as page 4 does.
    void Offer(dlgMainUpdateService& wizard, const QStringList& urls, const QString& name, quint64 size,
               const QString& sha1) {
        wizard.Load();
        wizard.show();
        wizard.esDownloadURLs = urls;
        wizard.eiDownloadURLIndex = 0;
        wizard.esSetupName = name;
        wizard.eiFileSize = size;
        wizard.esFileChecksum = sha1;
        // Runs the wizard's own preparation; the tests read its outcome from esError_Title, eiHint
        // and eiStep, and a good offer leaves eiStep at 30.
        wizard.Download_Version_PrepareDownload();
    }
    // Starts a server with the good certificate, which the CA stored in SetUp vouches for; EXPECT
    // rather than ASSERT lets the test go on and fail at its own checks.
    std::unique_ptr<TestSupport::HttpTestServer> Serve(const QJsonObject& routes) {
        auto server = std::make_unique<TestSupport::HttpTestServer>();
        EXPECT_TRUE(server->Start(routes, gCertificates->Good));
        return server;
    }

    // The download folders in the test's temporary folder.
    QStringList DownloadFolders() const {
        // AllEntries and Hidden also list plain files and links with the prefix; the list is
        // sorted so that it can be compared with sorted expectations.
        QStringList names = QDir(eoTemp.path()).entryList({QStringLiteral("pv-update-*")}, QDir::AllEntries | QDir::Hidden);
        names.sort();
        return names;
    }

    // Shared by every test of the suite; set in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline TestSupport::TestCertificates* gCertificates = nullptr;
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    // The store starts with a count of 2, which DownloadsFromTheStandIn expects to rise by one for
    // each completed download.
    UpdateTestApp eoApp{"[Update]\ncount_osx_service=2\n"};
    // Declared after eoApp, so it is destroyed before the app it points to.
    AppAccess::ScopedApp eoScoped{&eoApp};
    QTemporaryDir eoRoot;
    QStringList eaLaunched;
    QStringList eaScriptCalls;
    VariantList eaArguments;
    // "0" is the installer's success answer; tests set another answer to drive a failed
    // installation.
    QString esScriptAnswer = QStringLiteral("0");
    bool ebArchiveFound = false;
    QTemporaryDir eoTemp;
    QByteArray esOldTemp;
};

// The German locale gives comma decimals, and MB means 1048576 bytes: 5242880 of 10485760 bytes
// shows as 5,0 of 10,0 MB and 50 %.
TEST_F(SetupDownload, ProgressTextAndPercentage) {
    dlgMainUpdateService wizard;
    wizard.eiStep = 30;
    EXPECT_EQ(wizard.ProgressText(5242880, 10485760),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5242880, 10485760, 100), 50);
    // 5 GiB of 6 GiB is 83.33 %, truncated to 83; the 64-bit sizes also show that nothing
    // overflows above 2 GiB.
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5LL << 30, 6LL << 30, 100), 83);
    // A count of zero gives 0 % rather than a division problem.
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(0, 10, 100), 0);
    wizard.Load();
    wizard.eiStep = 30;
    wizard.Socket_ReceiveProgress(5242880, 10485760);
    EXPECT_EQ(wizard.advProgress()->maximum(), 100);
    EXPECT_EQ(wizard.advProgress()->value(), 50);
    EXPECT_EQ(wizard.labMainTitle()->Caption(),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    // At step -1 a progress report no longer moves the bar, so the value stays at the earlier 50.
    wizard.eiStep = -1;
    wizard.Socket_ReceiveProgress(10485760, 10485760);
    EXPECT_EQ(wizard.advProgress()->value(), 50);

    // Without an announced size the line shows the bytes so far.
    wizard.eiStep = 30;
    // With a total of 0 only the received bytes show: 12897485 / 1048576 = 12.30, so "12,3 MB".
    EXPECT_EQ(wizard.ProgressText(12897485, 0),
              QStringLiteral("12,3 MB des Updates über sichere Verbindung empfangen..."));
    wizard.ebSecureConnection = false;
    wizard.eiStep = 20;
    // Without a secure connection and at step 20 the wording changes; a total of -1 is treated
    // like 0, and 104858 bytes round to 0,1 MB.
    EXPECT_EQ(wizard.ProgressText(104858, -1), QStringLiteral("0,1 MB der Versionsgeschichte empfangen..."));
}

// A setup name must be a single, visible path component: separators of either kind, a drive-style
// colon, a leading dot, the names "." and "..", the empty name and control characters are all
// rejected, while spaces and non-ASCII letters pass.
TEST_F(SetupDownload, ServerNamesAreOnePathComponent) {
    struct Case {
        const char* Name;
        bool Safe;
    };
    for (const Case& c : {Case{"Setup.zip", true}, Case{"Setup A-1.0.zip", true}, Case{"Größe.zip", true},
                          Case{"..", false}, Case{".", false}, Case{"", false}, Case{".Setup.zip", false},
                          Case{"../x.zip", false}, Case{"a/b.zip", false}, Case{"a\\b.zip", false},
                          Case{":Setup.zip", false}, Case{"C:Setup.zip", false}, Case{"a\nb.zip", false},
                          Case{"a\tb.zip", false}, Case{"a\x7f" "b.zip", false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(dlgMainUpdateService::SetupNameIsSafe(QString::fromUtf8(c.Name)), c.Safe);
    }
    // An embedded NUL is built by hand, because a C string literal would end at it.
    EXPECT_FALSE(dlgMainUpdateService::SetupNameIsSafe(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    struct Address {
        const char* Url;
        const char* Name;
    };
    // The name taken from an address is percent-decoded, and the query and fragment are dropped;
    // when the decoded last component is unsafe or empty, "Setup.zip" is used, and an empty
    // address gives an empty name.
    for (const Address& a : {Address{"https://h.example/dl/Setup%20A.zip", "Setup A.zip"},
                             Address{"https://h.example/dl/Setup.zip?from=/x/y.zip#z", "Setup.zip"},
                             Address{"https://h.example/dl/%3ASetup.zip", "Setup.zip"},
                             Address{"https://h.example/dl/..%2F..%2Fevil.zip", "Setup.zip"},
                             Address{"https://h.example/dl/%2E%2E", "Setup.zip"},
                             Address{"https://h.example/dl/%2Ebashrc", "Setup.zip"},
                             Address{"https://h.example/dl/a%5Cb.zip", "Setup.zip"},
                             Address{"https://h.example/dl/a%00b.zip", "Setup.zip"},
                             Address{"https://h.example/dl/a%0Ab.zip", "Setup.zip"},
                             Address{"https://h.example/dl/", "Setup.zip"}, Address{"", ""}}) {
        SCOPED_TRACE(a.Url);
        EXPECT_EQ(dlgMainUpdateService::SetupFileName(QString::fromUtf8(a.Url)), QString::fromUtf8(a.Name));
    }
    // An unsafe offered name stops the preparation: the error title is set, and the version memo
    // ends with the name followed by the numbered addresses.
    for (const char* bad : {"../x.zip", "a/b.zip"}) {
        SCOPED_TRACE(bad);
        dlgMainUpdateService wizard;
        Offer(wizard, {QStringLiteral("https://a.example/1"), QStringLiteral("https://b.example/2")},
              QString::fromLatin1(bad), 1, "x");
        EXPECT_EQ(wizard.esError_Title, QStringLiteral("Keine Datei zum Downloaden vorhanden"));
        EXPECT_TRUE(wizard.Memo("edtVersion_Info")
                        ->toPlainText()
                        .endsWith(QStringLiteral("Setup zum Downloaden: ") + QString::fromLatin1(bad) +
                                  QStringLiteral("\n\nURL 1: https://a.example/1\nURL 2: https://b.example/2\n")));
    }
}

// With the lock hook reporting a locked file, preparation sets hint 1 and step 45 and puts the
// lock message into the hint label's tooltip.
TEST_F(SetupDownload, LockedProgramFolderGivesTheHint) {
    FileLockFlag::SetTestForTests([](const QString&) { return true; });
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://a.example/Setup.zip")}, QStringLiteral("Setup.zip"), 1, "x");
    EXPECT_EQ(wizard.eiHint, 1);
    EXPECT_EQ(wizard.eiStep, 45);
    EXPECT_EQ(wizard.Label("labHintText1")->toolTip(), QStringLiteral("Programmdatei ist gesperrt."));
    FileLockFlag::SetTestForTests({});
    // With the hook cleared, the real check reports neither a missing file nor a folder as locked.
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.path()));
}

// Checks the downloaded file against the offered size and checksum: under 10000 bytes the file is
// unusable, a size off by up to 4096 bytes passes silently, and larger gaps or a wrong checksum
// only add hint lines.
TEST_F(SetupDownload, FileCheck) {
    struct Case {
        const char* Name;
        qint64 Length;
        quint64 Expected;
        bool UpperSum;
        bool WrongSum;
        bool Usable;
        QString Hint;
    };
    // Worked cases: 104096 against 100000 differs by 4096 and passes, and 104097 differs by 4097
    // and gets the size hint; the upper-case checksum is accepted, so the comparison ignores case.
    const Case cases[] = {
        {"9,999 bytes", 9999, 9999, false, false, false, ""},
        {"10,000 bytes", 10000, 10000, false, false, true, ""},
        {"+4096", 104096, 100000, false, false, true, ""},
        {"-4096", 95904, 100000, false, false, true, ""},
        {"+4097", 104097, 100000, false, false, true, "Dateigrössen stimmen nicht überein.\n"},
        {"-4097", 95903, 100000, false, false, true, "Dateigrössen stimmen nicht überein.\n"},
        {"upper-case sum", 20000, 20000, true, false, true, ""},
        {"flipped byte", 20000, 20000, false, true, true, "Prüfsummen stimmen nicht überein.\n"},
        {"nothing to compare", 20000, 0, false, false, true,
         "Dateigrösse konnte nicht geprüft werden.\nPrüfsumme konnte nicht verifiziert werden.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dlgMainUpdateService wizard;
        const QByteArray bytes = Pattern(c.Length);
        wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("check.zip"));
        QByteArray written = bytes;
        // Only one bit is flipped, and the expected checksum is still computed from the unchanged
        // bytes, so size matches and only the checksum differs.
        if (c.WrongSum)
            written[100] = char(written[100] ^ 0x01);
        TestSupport::WriteFile(wizard.eoSetupFile, written);
        wizard.eiFileSize = c.Expected;
        // An empty checksum together with an expected size of 0 leaves nothing to compare, which
        // gives both "could not be checked" lines.
        wizard.esFileChecksum = QString(c.Name) == QLatin1String("nothing to compare") ? QString()
                                : c.UpperSum                                           ? Sha1(bytes).toUpper()
                                                                                       : Sha1(bytes);
        EXPECT_EQ(wizard.Download_Setup_Server_Check(), c.Usable);
        EXPECT_EQ(wizard.esDownloadSetupHint, c.Hint);
        // Only a size finding with a matching checksum may be ignored on page 7.
        EXPECT_EQ(wizard.ebDownloadHintIgnorable,
                  c.Usable && !c.WrongSum && QString(c.Name) != QLatin1String("nothing to compare"));
    }
}

// Bytes 0x80 to 0xFF catch any signed-char handling in the hash input; the result must match the
// sha1sum tool, which therefore has to be on the PATH.
TEST_F(SetupDownload, Sha1OfHighBytesAsSha1sumSays) {
    QByteArray bytes;
    for (int value = 0x80; value <= 0xFF; ++value) bytes.append(char(value));
    const QString path = eoRoot.filePath(QStringLiteral("high.bin"));
    TestSupport::WriteFile(path, bytes);
    QProcess process;
    process.start(QStringLiteral("sha1sum"), {path});
    ASSERT_TRUE(process.waitForFinished(10000));
    // sha1sum prints the hash, a space and the path, so the first space-separated field is the
    // hash.
    const QString expected = QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(path), expected);
    // A missing file gives an empty string instead of a hash.
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(eoRoot.filePath(QStringLiteral("missing"))), QString());
}

// Maps the installer's answers to messages: 5 and 10 name the archive, 30 and any unknown, empty
// or non-numeric answer name the bundle, and 0 and 20 leave the detail empty.
TEST_F(SetupDownload, ScriptAnswers) {
    struct Case {
        const char* Answer;
        QString Message;
        QString Detail;
    };
    const QString failure = QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.");
    const Case cases[] = {
        {"0", "", ""},
        {"5", "Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.", "/a.zip"},
        {"10",
         "Die neue Version konnte nicht entpackt oder nicht gestartet werden. Die bisherige Version bleibt "
         "installiert.",
         "/a.zip"},
        {"20", "Aktuelle Version konnte nicht umbenannt werden oder die Installation wurde vom Benutzer abgebrochen.",
         ""},
        {"30", "Entpackte neue Version konnte nicht in den Programmordner verschoben werden.", "/b.app"},
        {"7", "Unbekannter Fehler 7", "/b.app"},
        {"", failure, "/b.app"},
        {"abc", failure, "/b.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        QString detail;
        EXPECT_EQ(dlgMainUpdateService::Setup_ResultMessage(QString::fromLatin1(c.Answer), "/a.zip", "/b.app", detail),
                  c.Message);
        EXPECT_EQ(detail, c.Detail);
    }
    // The extension is the last suffix only, in lower case, and a name without a dot has none.
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("x.tar.gz")), QStringLiteral("gz"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setup.ZIP")), QStringLiteral("zip"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setupdatei")), QString());
}

// Only answer "0" makes the finish return 1, request the quit and start the program once; any
// other answer returns -2 and shows page 9 with the installation error.
TEST_F(SetupDownload, InstallationCallsTheScriptAndQuitsOnlyOnSuccess) {
    struct Case {
        const char* Answer;
        qint64 Result;
        QString Text;
    };
    const Case cases[] = {
        {"0", 1, ""},
        {"20", -2,
         "Aktuelle Version konnte nicht umbenannt werden oder die Installation wurde vom Benutzer abgebrochen.\n\n"},
        // The installer refused the new version and kept the installed one: it stays in use.
        {"10", -2,
         "Die neue Version konnte nicht entpackt oder nicht gestartet werden. Die bisherige Version bleibt "
         "installiert.\n\n<archive>"},
        {"", -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        esScriptAnswer = QString::fromLatin1(c.Answer);
        eaScriptCalls.clear();
        eaLaunched.clear();
        modExtends::ResetQuitRequestedForTests();
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.show();
        // A file is written first, since a missing archive ends the finish before the script is
        // called.
        wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
        TestSupport::WriteFile(wizard.eoSetupFile, Pattern(20000));
        wizard.eiStep = 55;
        EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), c.Result);
        // Exactly one script call per finish, with seven arguments whose positions the checks
        // below fix.
        ASSERT_EQ(eaScriptCalls, QStringList{QStringLiteral("AppleScript_update_service")});
        ASSERT_EQ(eaArguments.size(), 7);
        EXPECT_EQ(eaArguments[0].StringValue(), wizard.eoSetupFile);
        // The fifth argument is the bundle name without ".app" and with its space escaped by a
        // backslash.
        EXPECT_EQ(eaArguments[4].StringValue(), QStringLiteral("Pedavo\\ Service"));
        // For a bundle outside /Volumes the seventh argument is 2; the case after the loop shows 4
        // under /Volumes.
        EXPECT_EQ(eaArguments[6].Int64Value(), 2);
        // Quit and launch follow only from the result 1, checked for every case.
        EXPECT_EQ(modExtends::QuitRequested(), c.Result == 1);
        EXPECT_EQ(eaLaunched.size(), c.Result == 1 ? 1 : 0);
        if (c.Result == -2) {
            EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Fehler beim Installieren vom Update"));
            if (!c.Text.isEmpty())
                EXPECT_EQ(wizard.esError_Text,
                          QString(c.Text).replace(QStringLiteral("<archive>"), wizard.eoSetupFile));
            else
                EXPECT_TRUE(wizard.esError_Text.startsWith(
                    QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.")));
        }
    }
    // Under /Volumes the seventh argument is 4.
    dlgMainUpdateService::SetBundlePathForTests(QStringLiteral("/Volumes/Stick/Pedavo Service.app"));
    // Setup_Run is called directly here, so no page is loaded, and only the recorded arguments are
    // checked.
    dlgMainUpdateService wizard;
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
    QString detail;
    (void)wizard.Setup_Run(detail);
    EXPECT_EQ(eaArguments[6].Int64Value(), 4);
}

// A missing archive ends the finish with -2 and page 9 before the script runs, so nothing is
// called and no quit is requested.
TEST_F(SetupDownload, MissingSetupFileIsAFailedInstallation) {
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("gone.zip"));
    wizard.eiStep = 55;
    // The error text is the answer-5 message plus a blank line and the archive path, as
    // Setup_ResultMessage gives it.
    EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), -2);
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(
        wizard.esError_Text,
        QStringLiteral("Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.\n\n") + wizard.eoSetupFile);
    EXPECT_TRUE(eaScriptCalls.isEmpty());
    EXPECT_FALSE(modExtends::QuitRequested());
}

// What lies at "<bundle>.<version>.old" for the wizard's check.
enum class OldCopy {
    None,
    OfRoot,                // root's folder holding a file of root
    OfRootEmpty,           // root's empty folder
    OwnHoldingRootsFolder  // the user's folder holding a folder of root with a file
};

// The wizard's own check of the bundle's folder, made as another user in
// forked children: write and search access to the folder, in a sticky folder
// the bundle's or the folder's ownership, and then one of the installer's two
// ways: the exchange (write access to the bundle) or the two renames (no old
// copy in the way, or one the user can remove). Root may replace it anywhere.
TEST_F(SetupDownload, ReplaceCheckOfTheBundleFolder) {
    // Switching to another user needs root, so without root the test is skipped instead of
    // failing.
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    // A group the other user is given as a supplementary group, used by the group-writable case.
    constexpr gid_t kTeam = 2002;
    struct Case {
        const char* Name;
        mode_t Mode;
        uid_t FolderOwner;
        gid_t FolderGroup;
        uid_t BundleOwner;
        int Refusal;  // 0 none, 1 the folder cannot be changed, 2 sticky folder, 3 neither way works
        OldCopy Old = OldCopy::None;
    };
    const Case cases[] = {
        {"folder of root", 0755, 0, 0, 0, 1},
        {"folder of root, open to the user's group", 0775, 0, kTeam, 0, 0},
        {"folder of root, open to all", 0777, 0, 0, 0, 0},
        {"own folder, write and search only", 0300, kOtherUser, kOtherUser, 0, 0},
        {"own folder without search", 0600, kOtherUser, kOtherUser, kOtherUser, 1},
        {"sticky folder, bundle of root", 01777, 0, 0, 0, 2},
        {"sticky folder, own bundle", 01777, 0, 0, kOtherUser, 0},
        {"own sticky folder, bundle of root", 01777, kOtherUser, kOtherUser, 0, 0},
        // A bundle of root in the user's folder cannot be exchanged: the renames remain.
        {"own folder, bundle of root", 0755, kOtherUser, kOtherUser, 0, 0},
        {"own folder, bundle and old copy of root", 0755, kOtherUser, kOtherUser, 0, 3, OldCopy::OfRoot},
        {"own folder, bundle and empty old copy of root", 0755, kOtherUser, kOtherUser, 0, 0, OldCopy::OfRootEmpty},
        {"own folder, bundle of root, own old copy holding root's folder", 0755, kOtherUser, kOtherUser, 0, 3,
         OldCopy::OwnHoldingRootsFolder},
        {"own sticky folder, bundle and old copy of root", 01777, kOtherUser, kOtherUser, 0, 3, OldCopy::OfRoot},
        {"sticky folder open to all, own bundle, old copy of root", 01777, 0, 0, kOtherUser, 0, OldCopy::OfRoot},
        {"own folder, own bundle, old copy of root", 0755, kOtherUser, kOtherUser, kOtherUser, 0, OldCopy::OfRoot},
    };
    const QString version = QStringLiteral("2024.1.1");
    // QTemporaryDir makes its folders private to the owner; opening eoTemp lets the other user
    // reach the case folders made inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(eoTemp.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        const QString bundle = folder.filePath(QStringLiteral("Pedavo Service.app"));
        ASSERT_TRUE(QDir().mkpath(bundle));
        // The old copy's name is the bundle path, a dot, the version and ".old", which is what the
        // refusal message names.
        const QString old = bundle + QStringLiteral(".2024.1.1.old");
        if (c.Old != OldCopy::None) {
            // For the user's own old copy, only the outer folder is handed to the user, so the
            // root-owned Contents folder with its file cannot be emptied by the user.
            const QString held = c.Old == OldCopy::OwnHoldingRootsFolder ? old + "/Contents" : old;
            ASSERT_TRUE(QDir().mkpath(held));
            if (c.Old != OldCopy::OfRootEmpty)
                TestSupport::WriteFile(held + "/version", "alt");
            if (c.Old == OldCopy::OwnHoldingRootsFolder)
                ASSERT_EQ(::chown(QFile::encodeName(old).constData(), kOtherUser, kOtherUser), 0);
        }
        const QByteArray folderName = QFile::encodeName(folder.path());
        // Ownership and mode are set after the contents are made, and the folder's mode comes
        // last.
        ASSERT_EQ(::chown(QFile::encodeName(bundle).constData(), c.BundleOwner, c.BundleOwner), 0);
        ASSERT_EQ(::chown(folderName.constData(), c.FolderOwner, c.FolderGroup), 0);
        ASSERT_EQ(::chmod(folderName.constData(), c.Mode), 0);
        const QString expected =
            c.Refusal == 1   ? QStringLiteral("Im Ordner \"%1\", in dem das Programm liegt, darf dieser Benutzer keine "
                                              "Dateien anlegen oder umbenennen. Das Update kann die bisherige Version "
                                              "darin nicht ersetzen.")
                                   .arg(folder.path())
            : c.Refusal == 2 ? QStringLiteral("Im Ordner \"%1\" darf nur der Eigentümer von \"Pedavo Service.app\" das "
                                              "Programm umbenennen oder ersetzen, und das ist dieser Benutzer nicht. Das "
                                              "Update kann die bisherige Version darin nicht ersetzen.")
                                   .arg(folder.path())
            : c.Refusal == 3 ? QStringLiteral("Im Ordner \"%1\" darf dieser Benutzer \"Pedavo Service.app\" nicht "
                                              "ändern und die ältere Kopie \"Pedavo Service.app.2024.1.1.old\" nicht "
                                              "entfernen, die dem Update im Weg ist. Das Update kann die bisherige "
                                              "Version darin nicht ersetzen.")
                                   .arg(folder.path())
                             : QString();
        // The check runs in a forked child as the other user, with kTeam as its only supplementary
        // group.
        EXPECT_EQ(AsUser(kOtherUser, kOtherUser, {kTeam},
                         [&] { return dlgMainUpdateService::Setup_ReplaceRefusal(bundle, version); }),
                  expected);
        // Run as root in this process the same check finds nothing to refuse.
        EXPECT_EQ(dlgMainUpdateService::Setup_ReplaceRefusal(bundle, version), QString());
        ::chmod(folderName.constData(), 0700);
    }
}

// Where this user cannot replace the bundle (the check runs as another user,
// to whom this test's folder is closed), the wizard says so, naming the
// folder, before anything is fetched: neither preparing the offer nor the
// download page reaches the server.
TEST_F(SetupDownload, AFolderThisUserCannotChangeIsNamedBeforeAnythingIsFetched) {
    // Like the previous test, the hook below needs root to run the check as another user.
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{{"/Setup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    // The hook runs the real check as the other user with no extra groups; eoRoot was made by root
    // and is private, so the folder is closed to that user and refusal 1 follows.
    dlgMainUpdateService::SetReplaceCheckForTests([](const QString& bundle) {
        return AsUser(kOtherUser, kOtherUser, {}, [&bundle] {
            return dlgMainUpdateService::Setup_ReplaceRefusal(bundle, QStringLiteral("2024.1.1"));
        });
    });
    const QString refusal = QStringLiteral(
                                "Im Ordner \"%1\", in dem das Programm liegt, darf dieser Benutzer keine Dateien "
                                "anlegen oder umbenennen. Das Update kann die bisherige Version darin nicht ersetzen.")
                                .arg(eoRoot.path());
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/Setup.zip"))}, QStringLiteral("Setup.zip"), quint64(archive.size()),
          Sha1(archive));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Programmordner schreibgeschützt"));
    EXPECT_EQ(wizard.esError_Text, QString(refusal + QStringLiteral("\n\nEs wurde nichts heruntergeladen. Bitte führen "
                                                                    "Sie das Update mit einem Benutzer aus, der "
                                                                    "diesen Ordner ändern darf.")));
    EXPECT_TRUE(eoApp.LogLines().contains(QStringLiteral("Download abgelehnt: ") + refusal));
    // Going to the download page again repeats the refusal and ends on page 9 without a request.
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() != 6; }));
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Programmordner schreibgeschützt"));
    // Time for a request to arrive, had one been sent.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    // The server saw no request, no download folder was made and no installer script was called.
    EXPECT_TRUE(server->Requests().isEmpty());
    EXPECT_TRUE(DownloadFolders().isEmpty());
    EXPECT_TRUE(eaScriptCalls.isEmpty());
    wizard.close();
}

// Runs whole downloads against the local server and checks the page each one reaches, how many
// requests it made and what it left behind.
TEST_F(SetupDownload, DownloadsFromTheStandIn) {
    const QByteArray archive = Pattern(30000);
    const QString sum = Sha1(archive);
    auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
    // The flipped route changes byte 0, whose pattern value is 0, so only the checksum differs;
    // the short route sends 5000 of 30000 bytes; the plain route redirects to plain HTTP.
    auto server = Serve(QJsonObject{
        {"/good/Setup.zip", QJsonObject{{"body_hex", hex(archive)}}},
        {"/flipped/Setup.zip", QJsonObject{{"body_hex", hex(QByteArray(archive).replace(0, 1, "\x01"))}}},
        {"/short/Setup.zip", QJsonObject{{"body_hex", hex(archive.left(5000))}}},
        {"/plain/Setup.zip", QJsonObject{{"redirect", "http://127.0.0.1:{port}/good/Setup.zip"}}},
    });
    struct Case {
        const char* Name;
        QStringList Paths;
        qint64 Page;
        int Requests;
    };
    // A checksum mismatch reaches page 7, and short, missing or redirected downloads reach page 9;
    // with two addresses a failure moves on to the next one. The good, flipped and two-address
    // cases complete a download, raising the stored count from 2 to 5.
    const Case cases[] = {
        {"good", {"/good/Setup.zip"}, 8, 1},
        {"flipped byte", {"/flipped/Setup.zip"}, 7, 1},
        {"truncated", {"/short/Setup.zip"}, 9, 1},
        {"404", {"/missing/Setup.zip"}, 9, 1},
        {"redirect to http", {"/plain/Setup.zip"}, 9, 1},
        {"bad first, good second", {"/short/Setup.zip", "/good/Setup.zip"}, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The server's request list grows over all cases, so each case counts the difference from
        // this value.
        const int before = int(server->Requests().size());
        eaScriptCalls.clear();
        dlgMainUpdateService wizard;
        QStringList urls;
        for (const QString& path : c.Paths) urls << server->Url(path);
        Offer(wizard, urls, QStringLiteral("Setup.tar"), quint64(archive.size()), sum);
        ASSERT_FALSE(wizard.Error_Available()) << wizard.esError_Text.toStdString();
        // Step 30 is the state a good preparation leaves, and the download page relies on it.
        ASSERT_EQ(wizard.eiStep, 30);
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() != 6; }));
        EXPECT_EQ(wizard.advPages()->Page_Current(), c.Page) << wizard.esError_Text.toStdString();
        EXPECT_EQ(int(server->Requests().size()) - before, c.Requests);
        if (c.Page == 9)
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
        if (c.Page == 7)
            EXPECT_TRUE(wizard.Radio("radDownloadHintIgnore")->isHidden());
        if (c.Page == 8) {
            EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("&Installieren"));
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
            // The masked bits are the group and other permissions, so the download folder must be
            // private to its owner.
            EXPECT_EQ(QFileInfo(wizard.esSetupFolder).permissions() & 0x0077, 0);
        }
        EXPECT_TRUE(eaScriptCalls.isEmpty());
        wizard.close();
    }
    // Every completed download counts once.
    EXPECT_EQ(eoApp.Store()->AsInteger_ByNames(QStringLiteral("Update"), QStringLiteral("count_osx_service"), 0), 5);
}

// A ZIP name in upper case still installs as soon as page 8 is reached, and the request id makes
// the wizard report progress to the update service.
TEST_F(SetupDownload, ZipInstallsOnReachingPage8AndReportsProgressWithARequestId) {
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{
        {"/good/Setup.ZIP", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}},
        {"/v1/update", QJsonObject{{"status", 200}, {"body", "{}"}, {"content_type", "application/json"}}}});
    // All three service hosts are pointed at the local server, so every progress report lands in
    // its request list.
    for (const char* address : {NBUpdateService::kHost1, NBUpdateService::kHost2, NBUpdateService::kHost3})
        eoApp.Store()->SetAsString(QString::fromLatin1(address), QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/good/Setup.ZIP"))}, QStringLiteral("Setup.ZIP"),
          quint64(archive.size()), Sha1(archive));
    wizard.eiUpdateRequestID = 7;
    wizard.advPages()->Page_Goto(6);
    // Waits for either outcome, so a failed installation ends the wait at page 9 instead of the 20
    // s deadline.
    ASSERT_TRUE(WaitUntil([&] { return modExtends::QuitRequested() || wizard.advPages()->Page_Current() == 9; }));
    EXPECT_TRUE(modExtends::QuitRequested()) << wizard.esError_Text.toStdString();
    // A successful installation leaves modal result 1 and a single script call, and the next
    // button no longer offers installation.
    EXPECT_EQ(modPVDialogs::ModalResult(), 1);
    EXPECT_EQ(eaScriptCalls.size(), 1);
    EXPECT_NE(wizard.btnNext()->text(), QStringLiteral("&Installieren"));
    QStringList progress;
    // Only the service path is counted; the two reports are the start and the end of the
    // installation.
    for (const QJsonObject& request : server->Requests())
        if (request.value("path").toString() == QLatin1String("/v1/update"))
            progress << request.value("path").toString();
    EXPECT_EQ(progress.size(), 2);  // started and finished
}

TEST_F(SetupDownload, EncodedColonNameLandsInThePrivateFolder) {
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{{"/dl/%3ASetup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    dlgMainUpdateService wizard;
    const QString url = server->Url(QStringLiteral("/dl/%3ASetup.zip"));
    // The offered name is taken from the URL the same way the wizard does, which gives
    // "Setup.zip".
    Offer(wizard, {url}, dlgMainUpdateService::SetupFileName(url), quint64(archive.size()), Sha1(archive));
    QString folder;
    // This runner records the setup folder and reads the archive at call time, before the
    // successful installation removes the folder.
    DesktopServices::SetScriptRunnerForTests([&](const QString&, const VariantList& arguments) {
        folder = wizard.esSetupFolder;
        eaArguments = arguments;
        ebArchiveFound = TestSupport::ReadFile(arguments[0].StringValue()) == archive;
        return QStringLiteral("0");
    });
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return modExtends::QuitRequested() || wizard.advPages()->Page_Current() == 9; }));
    ASSERT_EQ(eaArguments.size(), 7);
    // The folder lies in the TMPDIR set by SetUp and carries the prefix that DownloadFolders and
    // RemoveStaleSetupFolders look for.
    EXPECT_TRUE(folder.startsWith(eoTemp.path() + QStringLiteral("/pv-update-")));
    EXPECT_EQ(eaArguments[0].StringValue(), folder + QStringLiteral("/Setup.zip"));
    EXPECT_TRUE(ebArchiveFound);
    // The current folder gains no file whose name still has the colon.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral(":Setup.zip"))));
    EXPECT_TRUE(DownloadFolders().isEmpty());  // the installation ran: nothing is left
}

// Each way a download can end, other than a successful installation, must remove the download
// folder, including cancel or close while bytes still arrive.
TEST_F(SetupDownload, EveryEndButAnInstallationRemovesTheDownloadFolder) {
    const QByteArray archive = Pattern(30000);
    auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
    // The cut route stops after 20000 of 30000 bytes; the longer route sends 70000 bytes beyond
    // the 30000 announced; the slow route sends 3000000 bytes in 300 chunks of 10000 bytes, 0.03 s
    // apart, about 9 s in all.
    auto server = Serve(QJsonObject{
        {"/good/Setup.zip", QJsonObject{{"body_hex", hex(archive)}}},
        {"/flipped/Setup.zip", QJsonObject{{"body_hex", hex(QByteArray(archive).replace(0, 1, "\x01"))}}},
        {"/cut/Setup.zip", QJsonObject{{"body_hex", hex(archive)}, {"cut_after", 20000}}},
        {"/longer/Setup.zip", QJsonObject{{"body_hex", hex(archive + Pattern(70000))}}},
        {"/slow/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 300}, {"chunk_delay", 0.03}}},
    });
    // Page7ThenClose, Installation20, Page9, CancelDuringTransfer and CloseDuringTransfer each end
    // the case in a different way, and each must leave no download folder behind.
    enum class End { Page7ThenClose, Installation20, Page9, CancelDuringTransfer, CloseDuringTransfer };
    struct Case {
        const char* Name;
        const char* Path;
        End Ending;
    };
    const Case cases[] = {
        {"checksum fails, page 7 closed", "/flipped/Setup.zip", End::Page7ThenClose},
        {"installation fails", "/good/Setup.zip", End::Installation20},
        {"cut off halfway", "/cut/Setup.zip", End::Page9},
        {"more bytes than announced", "/longer/Setup.zip", End::Page9},
        {"Cancel during the transfer", "/slow/Setup.zip", End::CancelDuringTransfer},
        {"window closed during the transfer", "/slow/Setup.zip", End::CloseDuringTransfer},
    };
    // Every installation in this test answers 20, so the good route ends as a failed installation
    // on page 9 instead of a quit.
    esScriptAnswer = QStringLiteral("20");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dlgMainUpdateService wizard;
        // The slow cases announce the slow route's 3000000 bytes, so the size itself never ends
        // the transfer.
        const bool slow = c.Ending == End::CancelDuringTransfer || c.Ending == End::CloseDuringTransfer;
        Offer(wizard, {server->Url(QString::fromLatin1(c.Path))}, QStringLiteral("Setup.zip"),
              slow ? 3000000 : quint64(archive.size()), Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        // The folder exists as soon as the download page is entered, before any byte arrives.
        ASSERT_EQ(DownloadFolders().size(), 1);
        switch (c.Ending) {
            case End::Page7ThenClose:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 7; }));
                EXPECT_EQ(DownloadFolders().size(), 1);  // the page still offers its choices
                wizard.close();
                break;
            case End::Installation20:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
                EXPECT_EQ(wizard.esError_Title, QStringLiteral("Fehler beim Installieren vom Update"));
                EXPECT_TRUE(ebArchiveFound);
                break;
            case End::Page9:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
                EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
                break;
            case End::CancelDuringTransfer:
            case End::CloseDuringTransfer:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advProgress()->value() > 0; }));
                if (c.Ending == End::CancelDuringTransfer) {
                    wizard.btnCancel()->click();
                    // Cancel while bytes arrive leaves modal result -9.
                    EXPECT_EQ(modPVDialogs::ModalResult(), -9);
                } else {
                    wizard.close();
                }
                break;
        }
        // Closing again is harmless and covers the cases that stop on a page, so the folder check
        // after it applies to every ending.
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
        EXPECT_FALSE(modExtends::QuitRequested());
    }
}

// With no size announced, the installer's limit of 2 GiB is what stops a download; the test lowers
// the limit to 100000 bytes.
TEST_F(SetupDownload, WithoutAnAnnouncedSizeTheInstallerLimitEndsTheDownload) {
    // 2 << 30 is 2147483648 bytes, 2 GiB.
    EXPECT_EQ(dlgMainUpdateService::InstallerLimit(), qint64(2) << 30);
    // A small limit in the installer's place, so that nothing writes 2 GiB.
    dlgMainUpdateService::SetInstallerLimitForTests(100000);
    const QByteArray archive = Pattern(60000);
    auto server = Serve(QJsonObject{
        {"/big/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 30}}},
        {"/small/Setup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}},
    });
    // 100000 bytes are 100000 / 1048576 = 0.0953674 MiB, which is the figure the logged message
    // shows.
    const QString reached =
        QStringLiteral("Download fehlgeschlagen: Der Download ohne angekündigte Grösse überschreitet die Obergrenze "
                       "der Installation von 0.0953674 MiB. (23)");
    struct Case {
        const char* Name;
        const char* Path;
        quint64 Size;
        qint64 Page;
    };
    // quint64(-5) wraps to 2^64 - 5, and the cases expect it to be handled like an unannounced
    // size; the big route's 3000000 bytes pass the limit, while the small route's 60000 bytes stay
    // under it.
    const Case cases[] = {
        {"no size, over the limit", "/big/Setup.zip", 0, 9},
        {"negative size, over the limit", "/big/Setup.zip", quint64(-5), 9},
        // Under the limit the download stands; only the size check cannot be made.
        {"no size, under the limit", "/small/Setup.zip", 0, 7},
        {"negative size, under the limit", "/small/Setup.zip", quint64(-5), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only log lines written after this point belong to the case.
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QString::fromLatin1(c.Path))}, QStringLiteral("Setup.zip"), c.Size, Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == c.Page; }))
            << wizard.advPages()->Page_Current();
        const QStringList lines = eoApp.LogLines().mid(logged);
        // The limit line is logged only in the cases that pass the limit.
        EXPECT_EQ(lines.contains(reached), c.Page == 9) << lines.join('\n').toStdString();
        if (c.Page == 9) {
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
            EXPECT_TRUE(DownloadFolders().isEmpty());
        } else {
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
            EXPECT_EQ(wizard.esDownloadSetupHint, QStringLiteral("Dateigrösse konnte nicht geprüft werden.\n"));
        }
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
    }
    // Zero restores the built-in limit, as the check after it confirms.
    dlgMainUpdateService::SetInstallerLimitForTests(0);
    EXPECT_EQ(dlgMainUpdateService::InstallerLimit(), qint64(2) << 30);
}

// An announced size above the limit is refused during preparation, so no request and no folder
// follow; a size equal to the limit is allowed, so the comparison is strictly greater than.
TEST_F(SetupDownload, AnOfferAboveTheInstallerLimitIsRefusedBeforeAnythingIsFetched) {
    dlgMainUpdateService::SetInstallerLimitForTests(100000);
    const QByteArray archive = Pattern(100000);
    auto server = Serve(QJsonObject{{"/Setup.tar", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    struct Case {
        const char* Name;
        quint64 Size;
        qint64 Page;
    };
    // 100001 bytes are 0.0953684 MiB; 100 << 30 bytes are 102400 MiB.
    const Case cases[] = {
        {"one byte above the limit", 100001, 9},
        {"far above", quint64(100) << 30, 9},
        {"exactly the limit", 100000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype requests = server->Requests().size();
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QStringLiteral("/Setup.tar"))}, QStringLiteral("Setup.tar"), c.Size, Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == c.Page; }))
            << wizard.advPages()->Page_Current();
        if (c.Page == 9) {
            const QString text = c.Size == 100001 ? QStringLiteral(
                                                        "Das angebotene Update ist mit 0.0953684 MiB grösser als "
                                                        "die Obergrenze der Installation von 0.0953674 MiB.")
                                                  : QStringLiteral(
                                                        "Das angebotene Update ist mit 102400 MiB grösser als "
                                                        "die Obergrenze der Installation von 0.0953674 MiB.");
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Update zu gross"));
            EXPECT_TRUE(wizard.esError_Text.startsWith(text + QStringLiteral("\n")))
                << wizard.esError_Text.toStdString();
            EXPECT_TRUE(eoApp.LogLines().mid(logged).contains(QStringLiteral("Download abgelehnt: ") + text));
            // The refusal happened before fetching: the request count and the download folders are
            // unchanged.
            EXPECT_EQ(server->Requests().size(), requests);
            EXPECT_TRUE(DownloadFolders().isEmpty());
        } else {
            EXPECT_EQ(server->Requests().size(), requests + 1);
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
        }
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
    }
    dlgMainUpdateService::SetInstallerLimitForTests(0);
}

// With no announced size the progress line shows the bytes received so far, and a gap longer than
// the stall limit ends the transfer.
TEST_F(SetupDownload, WithoutAnAnnouncedSizeTheProgressLineShowsTheBytesAndAStallEndsTheDownload) {
    // Two seconds without a byte in the minute's place; a byte every 0.8 s
    // keeps a download going for longer than that.
    CPVWebClientInternal::SetDownloadStallLimit(2000);
    // The destructor resets the limit even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { CPVWebClientInternal::SetDownloadStallLimit(0); }
    } restore;
    EXPECT_EQ(CPVWebClient::DownloadStallLimit(), 2000);
    // Both routes send 240000 bytes in 4 chunks of 60000 without announcing a size: 0.8 s gaps
    // stay under the 2 s limit, while 30 s gaps go over it.
    auto server = Serve(QJsonObject{
        {"/trickle/Setup.zip", QJsonObject{{"size", 240000}, {"chunks", 4}, {"chunk_delay", 0.8}, {"unsized", true}}},
        {"/stall/Setup.zip", QJsonObject{{"size", 240000}, {"chunks", 4}, {"chunk_delay", 30}, {"unsized", true}}},
    });
    {
        SCOPED_TRACE("a slow peer");
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QStringLiteral("/trickle/Setup.zip"))}, QStringLiteral("Setup.zip"), 0,
              Sha1(Pattern(240000)));
        wizard.advPages()->Page_Goto(6);
        // After the first chunk, 60000 / 1048576 = 0.057 rounds to "0,1 MB".
        ASSERT_TRUE(WaitUntil([&] {
            return wizard.labMainTitle()->Caption() ==
                   QStringLiteral("0,1 MB des Updates über sichere Verbindung empfangen...");
        })) << wizard.labMainTitle()->Caption().toStdString();
        // Without an announced size the completed download ends on page 7, where the size hint is
        // shown.
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 7; }))
            << wizard.advPages()->Page_Current();
        EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), Pattern(240000));
        wizard.close();
    }
    {
        SCOPED_TRACE("a peer that stalls");
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        // The checksum "x" never matters here, since the transfer stops before the file is
        // checked.
        Offer(wizard, {server->Url(QStringLiteral("/stall/Setup.zip"))}, QStringLiteral("Setup.zip"), 0, "x");
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }))
            << wizard.advPages()->Page_Current();
        EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
        EXPECT_TRUE(DownloadFolders().isEmpty());  // the partial file went with its folder
        EXPECT_TRUE(eoApp.LogLines().mid(logged).contains(
            QStringLiteral("Download fehlgeschlagen: Seit 2 Sekunden sind keine Daten mehr eingetroffen; die "
                           "Übertragung wurde abgebrochen. (28)")))
            << eoApp.LogLines().mid(logged).join('\n').toStdString();
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
        EXPECT_FALSE(modExtends::QuitRequested());
    }
}

// Cleanup removes only unlocked, real download folders: a plain file, a link, a folder of another
// owner and folders whose lock is held all stay, and a link's target is left untouched.
TEST_F(SetupDownload, StaleDownloadFoldersGoHeldOnesStay) {
    auto server = Serve(QJsonObject{{"/slow/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 300}, {"chunk_delay", 0.03}}}});
    const QDir temp(eoTemp.path());
    const auto make = [&temp](const QString& name) {
        EXPECT_TRUE(temp.mkpath(name));
        TestSupport::WriteFile(temp.filePath(name + QStringLiteral("/Setup.zip")), "x");
    };
    // "killed" has the prefix but no lock, so it is the one folder the first cleanup removes.
    make(QStringLiteral("pv-update-killed"));
    make(QStringLiteral("pv-update-held"));
    make(QStringLiteral("elsewhere"));
    // The link points at a folder without the prefix; the cleanup must keep both the link and the
    // file behind it.
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("elsewhere")), temp.filePath(QStringLiteral("pv-update-link"))));
    TestSupport::WriteFile(temp.filePath(QStringLiteral("pv-update-file")), "x");
    // Handing a folder to another owner needs root, so the foreign case is added only then.
    const bool root = ::getuid() == 0;
    if (root) {
        make(QStringLiteral("pv-update-foreign"));
        // The folder goes to another uid, and the cleanup must leave it alone.
        ASSERT_EQ(::chown(QFile::encodeName(temp.filePath(QStringLiteral("pv-update-foreign"))).constData(), 65534, 65534), 0);
    }
    // Another running program holds its folder's lock.
    const int held = ::open(QFile::encodeName(temp.filePath(QStringLiteral("pv-update-held"))).constData(), O_RDONLY | O_DIRECTORY);
    // An exclusive flock on the open folder marks it as in use, like the lock a running wizard
    // holds on its own folder.
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // So does this window while it downloads.
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/slow/Setup.zip"))}, QStringLiteral("Setup.zip"), 3000000, "x");
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return wizard.advProgress()->value() > 0; }));
    // The name of this wizard's own download folder, which is locked while its transfer runs.
    const QString running = QFileInfo(wizard.esSetupFolder).fileName();

    // Run while both locks are held, so the held folder and the running one must survive.
    dlgMainUpdateService::RemoveStaleSetupFolders();
    QStringList expected{QStringLiteral("pv-update-file"), QStringLiteral("pv-update-held"), QStringLiteral("pv-update-link"),
                         running};
    if (root)
        expected << QStringLiteral("pv-update-foreign");
    expected.sort();
    EXPECT_EQ(DownloadFolders(), expected);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("elsewhere/Setup.zip"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("pv-update-held/Setup.zip"))));
    EXPECT_TRUE(QFileInfo::exists(wizard.esSetupFolder + QStringLiteral("/Setup.zip")));
    wizard.close();

    // Once its program has ended, a folder is stale.
    ::close(held);
    // With the held descriptor closed and the wizard closed, their folders are no longer locked,
    // and the second cleanup removes them.
    dlgMainUpdateService::RemoveStaleSetupFolders();
    expected.removeAll(QStringLiteral("pv-update-held"));
    expected.removeAll(running);
    EXPECT_EQ(DownloadFolders(), expected);
}

// A download whose target file cannot be opened ends on page 9 without starting a transfer thread,
// even though the address itself is never reached.
TEST_F(SetupDownload, FileThatCannotBeCreatedEndsTheDownload) {
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://127.0.0.1:1/Setup.zip")}, QStringLiteral("Setup.zip"), 30000, "x");
    // A folder in the file's place: the client cannot create it, whoever runs the test.
    wizard.esSetupFolder = eoRoot.filePath(QStringLiteral("private"));
    wizard.eoSetupFile = wizard.esSetupFolder + QStringLiteral("/Setup.zip");
    // A folder at the file's path makes opening the file fail even for root, which permission bits
    // alone would not.
    QDir().mkpath(wizard.eoSetupFile);
    // Init and Start are called directly, so the folder and file set above are not replaced by a
    // new download folder.
    wizard.Download_Init(true);
    wizard.Download_Setup_Server_Start();
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
    // No thread means the failure came from the file and not from the connection to the
    // unreachable port.
    EXPECT_EQ(wizard.webClientHTTPS()->DownloadThread(), nullptr);  // no transfer was started
    // The failure must not have removed the folder standing at the file's path, unless the path
    // was cleared.
    EXPECT_TRUE(QFileInfo(wizard.eoSetupFile).isDir() || wizard.eoSetupFile.isEmpty());
}

}  // namespace
