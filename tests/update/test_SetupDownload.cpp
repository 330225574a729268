#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProgressBar>

#include "UpdateTestSupport.h"
#include "app/ProgramResources.h"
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

bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(i % 256);
    return bytes;
}

QString Sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

class SetupDownload : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gCertificates = new TestSupport::TestCertificates;
        ASSERT_TRUE(gCertificates->Make()) << gCertificates->Error.toStdString();
    }
    static void TearDownTestSuite() {
        delete gCertificates;
        gCertificates = nullptr;
    }
    void SetUp() override {
        eoApp.Store()->SetAsString(QStringLiteral("https=cafile="),
                                   FolderItem::AbsolutePathFromNative(gCertificates->CAFile));
        dlgMainUpdateService::SetBundlePathForTests(eoRoot.filePath(QStringLiteral("Pedavo Service.app")));
        dlgMainUpdateService::SetLauncherForTests([this](const QString& program) {
            eaLaunched << program;
            return true;
        });
        DesktopServices::SetScriptRunnerForTests([this](const QString& name, const VariantList& arguments) {
            eaScriptCalls << name;
            eaArguments = arguments;
            return esScriptAnswer;
        });
        modExtends::ResetQuitRequestedForTests();
        modPVDialogs::ModalResult(0);
    }
    void TearDown() override {
        dlgMainUpdateService::SetBundlePathForTests(QString());
        dlgMainUpdateService::SetLauncherForTests({});
        DesktopServices::SetScriptRunnerForTests({});
        FileLockFlag::SetTestForTests({});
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
        wizard.Download_Version_PrepareDownload();
    }
    std::unique_ptr<TestSupport::HttpTestServer> Serve(const QJsonObject& routes) {
        auto server = std::make_unique<TestSupport::HttpTestServer>();
        EXPECT_TRUE(server->Start(routes, gCertificates->Good));
        return server;
    }

    static inline TestSupport::TestCertificates* gCertificates = nullptr;
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    UpdateTestApp eoApp{"[Update]\ncount_osx_service=2\n"};
    AppAccess::ScopedApp eoScoped{&eoApp};
    QTemporaryDir eoRoot;
    QStringList eaLaunched;
    QStringList eaScriptCalls;
    VariantList eaArguments;
    QString esScriptAnswer = QStringLiteral("0");
};

TEST_F(SetupDownload, ProgressTextAndPercentage) {
    dlgMainUpdateService wizard;
    wizard.eiStep = 30;
    EXPECT_EQ(wizard.ProgressText(5242880, 10485760),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5242880, 10485760, 100), 50);
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5LL << 30, 6LL << 30, 100), 83);
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(0, 10, 100), 0);
    wizard.Load();
    wizard.eiStep = 30;
    wizard.Socket_ReceiveProgress(5242880, 10485760);
    EXPECT_EQ(wizard.advProgress()->maximum(), 100);
    EXPECT_EQ(wizard.advProgress()->value(), 50);
    EXPECT_EQ(wizard.labMainTitle()->Caption(),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    wizard.eiStep = -1;
    wizard.Socket_ReceiveProgress(10485760, 10485760);
    EXPECT_EQ(wizard.advProgress()->value(), 50);
}

TEST_F(SetupDownload, ServerNamesAreOnePathComponent) {
    struct Case {
        const char* Name;
        bool Safe;
    };
    for (const Case& c : {Case{"Setup.zip", true}, Case{"..", false}, Case{".", false}, Case{"", false},
                          Case{"../x.zip", false}, Case{"a/b.zip", false}, Case{"a\\b.zip", false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(dlgMainUpdateService::SetupNameIsSafe(QString::fromUtf8(c.Name)), c.Safe);
    }
    EXPECT_FALSE(dlgMainUpdateService::SetupNameIsSafe(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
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

TEST_F(SetupDownload, LockedProgramFolderGivesTheHint) {
    FileLockFlag::SetTestForTests([](const QString&) { return true; });
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://a.example/Setup.zip")}, QStringLiteral("Setup.zip"), 1, "x");
    EXPECT_EQ(wizard.eiHint, 1);
    EXPECT_EQ(wizard.eiStep, 45);
    EXPECT_EQ(wizard.Label("labHintText1")->toolTip(), QStringLiteral("Programmdatei ist gesperrt."));
    FileLockFlag::SetTestForTests({});
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.path()));
}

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
        if (c.WrongSum)
            written[100] = char(written[100] ^ 0x01);
        TestSupport::WriteFile(wizard.eoSetupFile, written);
        wizard.eiFileSize = c.Expected;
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

TEST_F(SetupDownload, Sha1OfHighBytesAsSha1sumSays) {
    QByteArray bytes;
    for (int value = 0x80; value <= 0xFF; ++value) bytes.append(char(value));
    const QString path = eoRoot.filePath(QStringLiteral("high.bin"));
    TestSupport::WriteFile(path, bytes);
    QProcess process;
    process.start(QStringLiteral("sha1sum"), {path});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString expected = QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(path), expected);
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(eoRoot.filePath(QStringLiteral("missing"))), QString());
}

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
        {"10", "Fehler beim Entpacken.", "/a.zip"},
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
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("x.tar.gz")), QStringLiteral("gz"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setup.ZIP")), QStringLiteral("zip"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setupdatei")), QString());
}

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
        wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
        TestSupport::WriteFile(wizard.eoSetupFile, Pattern(20000));
        wizard.eiStep = 55;
        EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), c.Result);
        ASSERT_EQ(eaScriptCalls, QStringList{QStringLiteral("AppleScript_update_service")});
        ASSERT_EQ(eaArguments.size(), 7);
        EXPECT_EQ(eaArguments[0].StringValue(), wizard.eoSetupFile);
        EXPECT_EQ(eaArguments[4].StringValue(), QStringLiteral("Pedavo\\ Service"));
        EXPECT_EQ(eaArguments[6].Int64Value(), 2);
        EXPECT_EQ(modExtends::QuitRequested(), c.Result == 1);
        EXPECT_EQ(eaLaunched.size(), c.Result == 1 ? 1 : 0);
        if (c.Result == -2) {
            EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Fehler beim Installieren vom Update"));
            if (!c.Text.isEmpty())
                EXPECT_EQ(wizard.esError_Text, c.Text);
            else
                EXPECT_TRUE(wizard.esError_Text.startsWith(
                    QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.")));
        }
    }
    // Under /Volumes the seventh argument is 4.
    dlgMainUpdateService::SetBundlePathForTests(QStringLiteral("/Volumes/Stick/Pedavo Service.app"));
    dlgMainUpdateService wizard;
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
    QString detail;
    (void)wizard.Setup_Run(detail);
    EXPECT_EQ(eaArguments[6].Int64Value(), 4);
}

TEST_F(SetupDownload, MissingSetupFileIsAFailedInstallation) {
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("gone.zip"));
    wizard.eiStep = 55;
    EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), -2);
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(
        wizard.esError_Text,
        QStringLiteral("Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.\n\n") + wizard.eoSetupFile);
    EXPECT_TRUE(eaScriptCalls.isEmpty());
    EXPECT_FALSE(modExtends::QuitRequested());
}

// The shipped script on a temporary install tree.
TEST_F(SetupDownload, RealScriptRefusesArchivesThatLeaveTheStagingFolder) {
    DesktopServices::SetScriptRunnerForTests({});
    DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    const QString bundle = eoRoot.filePath(QStringLiteral("Pedavo Service.app"));
    QDir().mkpath(bundle + "/Contents");
    TestSupport::WriteFile(bundle + "/Contents/version", "alt");
    const auto makeZip = [this](const QString& name, const QString& entry, const QByteArray& content) {
        const QString path = eoRoot.filePath(name);
        const int rc = QProcess::execute(QStringLiteral("python3"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("import sys,zipfile\nwith zipfile.ZipFile(sys.argv[1],'w') as "
                                                         "z: z.writestr(sys.argv[2], sys.argv[3])"),
                                          path, entry, QString::fromUtf8(content)});
        return rc == 0 ? path : QString();
    };
    struct Case {
        const char* Name;
        QString Archive;
        const char* Code;
        QByteArray Version;
    };
    const QString good =
        makeZip(QStringLiteral("good.zip"), QStringLiteral("Pedavo Service.app/Contents/version"), "neu");
    const QString evil = makeZip(QStringLiteral("evil.zip"), QStringLiteral("../evil"), "x");
    if (good.isEmpty() || evil.isEmpty())
        GTEST_SKIP() << "python3 is needed to build the archives";
    const QString corrupt = eoRoot.filePath(QStringLiteral("corrupt.zip"));
    TestSupport::WriteFile(corrupt, TestSupport::ReadFile(good).left(40));
    const Case cases[] = {
        {"corrupt", corrupt, "10", "alt"},
        {"../evil", evil, "10", "alt"},
        {"missing", eoRoot.filePath(QStringLiteral("none.zip")), "5", "alt"},
        {"good", good, "0", "neu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const VariantList arguments =
            ProgramResources::UpdateService_Arguments(c.Archive, eoRoot.path(), bundle, eoRoot.path(),
                                                      QStringLiteral("Pedavo Service"), QStringLiteral("2024.1.1"));
        EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QString::fromLatin1(c.Code));
        EXPECT_EQ(TestSupport::ReadFile(bundle + "/Contents/version"), c.Version);
        EXPECT_FALSE(QFile::exists(QDir(eoRoot.path()).absoluteFilePath(QStringLiteral("../evil"))));
    }
    DesktopServices::SetScriptFolderForTests(QString());
}

TEST_F(SetupDownload, DownloadsFromTheStandIn) {
    const QByteArray archive = Pattern(30000);
    const QString sum = Sha1(archive);
    auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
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
        const int before = int(server->Requests().size());
        eaScriptCalls.clear();
        dlgMainUpdateService wizard;
        QStringList urls;
        for (const QString& path : c.Paths) urls << server->Url(path);
        Offer(wizard, urls, QStringLiteral("Setup.tar"), quint64(archive.size()), sum);
        ASSERT_FALSE(wizard.Error_Available()) << wizard.esError_Text.toStdString();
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
            EXPECT_EQ(QFileInfo(wizard.esSetupFolder).permissions() & 0x0077, 0);
        }
        EXPECT_TRUE(eaScriptCalls.isEmpty());
        wizard.close();
    }
    // Every completed download counts once.
    EXPECT_EQ(eoApp.Store()->AsInteger_ByNames(QStringLiteral("Update"), QStringLiteral("count_osx_service"), 0), 5);
}

TEST_F(SetupDownload, ZipInstallsOnReachingPage8AndReportsProgressWithARequestId) {
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{
        {"/good/Setup.ZIP", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}},
        {"/v1/update", QJsonObject{{"status", 200}, {"body", "{}"}, {"content_type", "application/json"}}}});
    for (const char* address : {NBUpdateService::kHost1, NBUpdateService::kHost2, NBUpdateService::kHost3})
        eoApp.Store()->SetAsString(QString::fromLatin1(address), QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/good/Setup.ZIP"))}, QStringLiteral("Setup.ZIP"),
          quint64(archive.size()), Sha1(archive));
    wizard.eiUpdateRequestID = 7;
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return modExtends::QuitRequested() || wizard.advPages()->Page_Current() == 9; }));
    EXPECT_TRUE(modExtends::QuitRequested()) << wizard.esError_Text.toStdString();
    EXPECT_EQ(modPVDialogs::ModalResult(), 1);
    EXPECT_EQ(eaScriptCalls.size(), 1);
    EXPECT_NE(wizard.btnNext()->text(), QStringLiteral("&Installieren"));
    QStringList progress;
    for (const QJsonObject& request : server->Requests())
        if (request.value("path").toString() == QLatin1String("/v1/update"))
            progress << request.value("path").toString();
    EXPECT_EQ(progress.size(), 2);  // started and finished
}

TEST_F(SetupDownload, FileThatCannotBeCreatedEndsTheDownload) {
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://127.0.0.1:1/Setup.zip")}, QStringLiteral("Setup.zip"), 30000, "x");
    // A folder in the file's place: the client cannot create it, whoever runs the test.
    wizard.esSetupFolder = eoRoot.filePath(QStringLiteral("private"));
    wizard.eoSetupFile = wizard.esSetupFolder + QStringLiteral("/Setup.zip");
    QDir().mkpath(wizard.eoSetupFile);
    wizard.Download_Init(true);
    wizard.Download_Setup_Server_Start();
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
    EXPECT_EQ(wizard.webClientHTTPS()->DownloadThread(), nullptr);  // no transfer was started
    EXPECT_TRUE(QFileInfo(wizard.eoSetupFile).isDir() || wizard.eoSetupFile.isEmpty());
}

}  // namespace
