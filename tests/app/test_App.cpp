/*
 * Tests of the application object App, the start-up helpers in Startup, the term placeholders of
 * CData and the built program's answer to --version. AppTest builds on ControllerWorld's folder
 * world and adds a program folder whose settings files the tests write. It resets the
 * message-dialog recorder around each test so shown warnings can be counted, and queued answers
 * let modal warnings return at once. The App tests keep the order the object needs: construct,
 * then Init with a settings file name (empty means the default file), then Register to become the
 * instance.
 */
#include "app/App.h"
#include "app/CController.h"
#include "app/CData.h"
#include "app/MenuBars.h"
#include "app/Startup.h"
#include "app/interfaces/VersionData.h"
#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
#include "core/values/Exceptions.h"
#include "system/desktop/DesktopServices.h"
#include "ui/messages/MessageDialog.h"

#include "ControllerWorld.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class AppTest : public ControllerWorld {
protected:
    // The recorder is reset after the world is set up, so no queued answer or shown message from
    // an earlier test leaks in. esProgram is the program folder where Init looks for the settings
    // file.
    void SetUp() override {
        ControllerWorld::SetUp();
        MessageDialogTesting::Reset();
        esProgram = Native("Programme");
    }
    // The recorder is reset before the world is torn down, so unused queued answers do not carry
    // into the next test.
    void TearDown() override {
        MessageDialogTesting::Reset();
        ControllerWorld::TearDown();
    }

    void WriteIni(const QString& name, const QByteArray& text) { TestSupport::WriteFile(esProgram + "/" + name, text); }

    std::vector<MessageDialogTesting::ShownMessage> Warnings() const { return MessageDialogTesting::Shown(); }

    QString esProgram;
};

}  // namespace

// The sv entry names a second file in the sv folder, read as Windows ANSI, so its byte 0xFC must
// come out as ü. logging=0 keeps the controller from writing log files during the test.
TEST_F(AppTest, InitBindsTheSettingsFileOfTheProgramFolderAndOpensAController) {
    TestSupport::WriteFile(esSV + "/Pedavo Zusatz.ini", "[company]\r\nsupport=Hilfe f\xfcr alle\r\n");
    WriteIni("Pedavo_Service.ini", "[system]\nsv=Pedavo Zusatz\nlogging=0\n[path]\nmain=" +
                                       Text(esMain).toUtf8() + "\n");
    // Before Init there is neither a controller nor a settings store.
    App app;
    EXPECT_EQ(app.Controller(), nullptr);
    EXPECT_EQ(app.Settings_App(), nullptr);

    app.Init(QString());
    ASSERT_NE(app.Controller(), nullptr);
    auto store = std::dynamic_pointer_cast<CSettingsIni>(app.Settings_App());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->File().NativePath(), esProgram + "/Pedavo_Service.ini");
    // The controller's system settings are the same store App holds, since the pointers themselves
    // are compared.
    EXPECT_EQ(app.Controller()->Settings_Sys(), app.Settings_App());
    EXPECT_EQ(app.Controller()->Settings_Sys()->AsString("system=sv"), "Pedavo Zusatz");
    EXPECT_EQ(app.Controller()->Settings_SV()->AsString("company=support"), QString::fromUtf8("Hilfe für alle"));
    EXPECT_TRUE(Warnings().empty());

    // Another file of the folder replaces store and controller.
    WriteIni("Zweigstelle.ini", "[system]\nsv=Keine\nlogging=0\n");
    // The old pointers are kept to show that the second Init builds a new store and a new
    // controller rather than reloading the old ones.
    const auto oldController = app.Controller();
    const auto oldStore = app.Settings_App();
    app.Init("Zweigstelle.ini");
    EXPECT_NE(app.Controller(), oldController);
    EXPECT_NE(app.Settings_App(), oldStore);
    EXPECT_EQ(app.Controller()->Settings_Sys()->AsString("system=sv"), "Keine");
}

// The one registry: App::Instance is the registered application object, and
// the certificate lookup finds the customer's file beside the settings file.
TEST_F(AppTest, RegisteredAppAnswersInstanceAndTheSettingsFolder) {
    // The settings folder is empty before Init and the folder of the bound file after it. Init
    // alone does not register: only Register makes the object App::Instance and AppAccess::App,
    // and leaving the scope undoes both.
    WriteIni("Pedavo_Service.ini", "[system]\nlogging=0\n");
    {
        App app;
        EXPECT_EQ(app.Settings_AppFolder(), QString());
        app.Init(QString());
        EXPECT_EQ(app.Settings_AppFolder(), esProgram);
        EXPECT_EQ(App::Instance(), nullptr);
        app.Register();
        EXPECT_EQ(App::Instance(), &app);
        EXPECT_EQ(AppAccess::App(), &app);
        // Once the app is registered, the customer certificate is looked up in the settings
        // folder, named from the given prefix with _Kunde.crt appended.
        EXPECT_EQ(modFiles::FolderItem_Zertifikat_Kunde(QStringLiteral("Pedavo")).NativePath(),
                  esProgram + "/Pedavo_Kunde.crt");
    }
    EXPECT_EQ(App::Instance(), nullptr);
    EXPECT_EQ(AppAccess::App(), nullptr);
}

// The warning also tells why the load failed, where it did.
TEST_F(AppTest, AReadOnlySettingsFileIsWarnedAboutOncePerRun) {
    // A settings "file" that is a folder cannot be written, not even by root.
    QDir().mkpath(esProgram + "/Pedavo_Service.ini");
    // Both candidate files are folders, so neither can be written. Two answers are queued for a
    // possible second warning, yet only one warning may appear.
    QDir().mkpath(esProgram + "/Zweigstelle.ini");
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    App app;
    app.Init(QString());
    // The warning's explanation joins the load's problem text with a request to check the rights
    // of the file, named by its native path.
    ASSERT_EQ(Warnings().size(), 1u);
    const MessageDialog box = Warnings()[0].Dialog;
    EXPECT_EQ(box.Title, "Einstellungsdatei schreibgeschützt");
    EXPECT_EQ(box.Message, "Es können keine Änderungen in den Einstellungen gespeichert werden.");
    // The file as the system writes it, not the stored colon form.
    const QString problem = app.Settings_App()->LoadProblemText();
    EXPECT_TRUE(problem.contains(esProgram + "/Pedavo_Service.ini")) << problem.toStdString();
    EXPECT_EQ(box.Explanation, problem + "\n\nBitte prüfen Sie die Benutzerrechte der Datei '" + esProgram +
                                   "/Pedavo_Service.ini'");
    // The NotWriteableWarned flag keeps the second Init, on another unwritable file, from warning
    // again within the same App.
    EXPECT_TRUE(app.NotWriteableWarned());

    app.Init("Zweigstelle.ini");
    EXPECT_EQ(Warnings().size(), 1u);
}

// What the load of a writable settings file found wrong reaches the user,
// not only the log: here a disk that fails every read.
TEST_F(AppTest, ALoadProblemOfTheSettingsFileIsShown) {
    WriteIni("Pedavo_Service.ini", "[system]\nlogging=0\n");
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    // Every read fails with EIO while Init loads the file. The error is cleared right after, so
    // later tests read normally.
    SettingsFileTesting::SetReadError(EIO);
    App app;
    app.Init(QString());
    SettingsFileTesting::SetReadError(0);
    // A writable file with a load problem gets a different warning: its message is the store's
    // problem text itself, and the read-only flag stays unset.
    ASSERT_EQ(Warnings().size(), 1u);
    const MessageDialog box = Warnings()[0].Dialog;
    EXPECT_EQ(box.Title, "Einstellungsdatei");
    EXPECT_EQ(box.Message, app.Settings_App()->LoadProblemText());
    EXPECT_TRUE(box.Message.contains(esProgram + "/Pedavo_Service.ini")) << box.Message.toStdString();
    EXPECT_FALSE(app.NotWriteableWarned());
}

// Without a main-window accessor or an update runner, App gives the default answers; App_Update
// answers 0 until a runner is set.
TEST(AppObject, InterfaceAnswersAndLog) {
    App app;
    EXPECT_EQ(app.Title(), "Pedavo Service");
    EXPECT_FALSE(app.IsDevVersion());
    EXPECT_FALSE(app.IsAppStoreVersion());
    EXPECT_EQ(app.Edition(), "");
    EXPECT_EQ(app.Settings_User(), nullptr);
    EXPECT_EQ(app.AppVersion().VersionText, "2024.1.1");
    EXPECT_EQ(app.App_Update(), 0);  // no wizard plugged in

    QWidget window;
    app.SetMainWindowAccessor([&window] { return &window; });
    EXPECT_EQ(app.ActiveWindow(), &window);
    EXPECT_EQ(app.AppWindow(), &window);
    EXPECT_EQ(app.Wnd(), &window);

    int updates = 0;
    // App_Update and the menu action both pass true, so each call adds 1 and the count reaches 2.
    // A call passing false would add 100 and stand out at once. App_Update returns the runner's
    // result, 7.
    app.SetUpdateRunner([&updates](bool byUser) {
        updates += byUser ? 1 : 100;
        return qint64(7);
    });
    EXPECT_EQ(app.App_Update(), 7);
    EXPECT_TRUE(app._mniExtrasUpdate_Action());
    EXPECT_EQ(updates, 2);
}

// _EarlyStartup registers the app and names the menu handlers in the order listed. The items are
// then reached through mnuMainMenuBar by those names.
TEST(AppObject, EarlyStartupRegistersTheMenuHandlersInOrder) {
    App app;
    Startup::_EarlyStartup(app);
    EXPECT_EQ(App::Instance(), &app);
    EXPECT_EQ(AppAccess::App(), &app);
    EXPECT_EQ(app.MenuHandlerNames(), (QStringList{"mniExtrasUpdate", "mniHelpAbout", "mniHelpDownload",
                                                   "mniHelpHomepage", "mniHelpWiki"}));
    // Choosing the update item runs its handler.
    int runs = 0;
    // The runner counts its calls, so one trigger of the update item must give 1.
    app.SetUpdateRunner([&runs](bool) { return qint64(++runs); });
    mnuMainMenuBar()->Item("mniExtrasUpdate")->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(App::WikiPageId(), "pedavo:zusatzprogramme:service-schnittstelle:service-schnittstelle");

    // F1 and the two web items open their addresses in the browser.
    QStringList opened;
    // The test opener records each address instead of starting a browser. It is removed before the
    // assertions, so a failing check leaves no opener behind for later tests.
    DesktopServices::SetOpenerForTests([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    EXPECT_EQ(mnuMainMenuBar()->Item("mniHelpWiki")->shortcut(), QKeySequence(Qt::Key_F1));
    mnuMainMenuBar()->Item("mniHelpWiki")->trigger();
    mnuMainMenuBar()->Item("mniHelpHomepage")->trigger();
    mnuMainMenuBar()->Item("mniHelpDownload")->trigger();
    DesktopServices::SetOpenerForTests(nullptr);
    ASSERT_EQ(opened.size(), 3);
    // The help item's address ends with the page id WikiPageId gives, and the other two items open
    // the fixed addresses App provides.
    EXPECT_TRUE(opened[0].endsWith("id=pedavo:zusatzprogramme:service-schnittstelle:service-schnittstelle"));
    EXPECT_EQ(opened[1], App::HomepageAddress());
    EXPECT_EQ(opened[2], App::DownloadAddress());
}

TEST(AppObject, ExceptionsReachingTheEventLoopAreReported) {
    MessageDialogTesting::Reset();
    // One answer is queued so the modal report returns at once. ReportUnhandled takes the
    // exception as an exception_ptr, as a catch-all handler would pass it. The message carries the
    // exception's text, and the explanation ends with its type name in parentheses.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    try {
        throw IOException("Datei gesperrt");
    } catch (...) {
        Startup::ReportUnhandled(std::current_exception());
    }
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 1u);
    const MessageDialog& box = shown[0].Dialog;
    EXPECT_EQ(box.Message, "Unerwarteter Programmfehler: Datei gesperrt");
    EXPECT_TRUE(box.Explanation.endsWith("(IOException)")) << box.Explanation.toStdString();
    MessageDialogTesting::Reset();
}

// Placeholders match without regard to case. An unknown one such as [andere] and text without
// brackets stay as they are, and Begriff returns a term it does not know unchanged.
TEST(CData, SolvesTheTermPlaceholdersIgnoringCase) {
    const CData data;
    EXPECT_EQ(data.Solve("[ADRESSE.SEL.G] und [adresse.sel.p]"), QString::fromUtf8("Schule/Geschäft und Privat"));
    EXPECT_EQ(data.Solve("[begriff.erzm]/[Begriff.ErzW] [andere]"), "Erz M/Erz W [andere]");
    EXPECT_EQ(data.Solve("ohne Platzhalter"), "ohne Platzhalter");
    EXPECT_EQ(data.Begriff("Klasse"), "Klasse");
}

// Qt's own dialogs speak German once the program has started.
TEST(AppObject, EarlyStartupLoadsQtsGermanTexts) {
    // After _EarlyStartup, Qt's German translations are installed, so Qt's own dialog texts are
    // looked up in German.
    App app;
    Startup::_EarlyStartup(app);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Choose"), "&Auswählen");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// The installer's start check on the built program: "--version" answers the
// version in one line before anything needs a display, and leaves no file.
TEST(ProgramStart, VersionIsAnsweredWithoutADisplay) {
    const QString program = TestSupport::BundleDir() + "/MacOS/Pedavo Service Konfiguration";
    // The built program must exist in the bundle and be executable, or the rest of the test has
    // nothing to run.
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QTemporaryDir home;
    // Display variables are removed so any attempt to open a display would fail. Every home,
    // config, cache, data and temp variable points at one empty temporary folder, so any file the
    // program writes would show up there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"})
        environment.insert(QString::fromLatin1(name), home.path());
    // Each run starts the program with --version in the temporary folder and waits up to 30 s for
    // a normal exit. It returns the process so its exit code and output can be read. A given
    // output file replaces the pipe for standard output.
    const auto run = [&](const QString& output) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(home.path());
        if (!output.isEmpty())
            process->setStandardOutputFile(output);
        process->start(program, {QStringLiteral("--version")});
        EXPECT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        return process;
    };
    // The first run reads the answer through the pipe. A later run writes to /dev/full, where
    // every write fails, and must then exit with code 1.
    const auto answered = run(QString());
    EXPECT_EQ(answered->exitCode(), 0);
    EXPECT_EQ(answered->readAllStandardOutput(), VersionData::ThisBuild().VersionText.toUtf8() + '\n');
    EXPECT_EQ(answered->readAllStandardError(), QByteArray());
    // Nothing may be left in the temporary home folder, hidden and system entries included.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    // A version line that cannot be written is no answer.
    EXPECT_EQ(run(QStringLiteral("/dev/full"))->exitCode(), 1);
}
