// The pages "Ordner" and "Eigenständige Aufgaben" and the service start.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <optional>

#include "MainWindowWorld.h"
#include "support/FolderPassGate.h"
#include "support/ScopedEnv.h"
#include "settings/CSettingsIni.h"
#include "system/modTerminal.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/advPageHeader.h"

namespace {

using TestSupport::ScopedEnv;

// Records what the window would start in a terminal (and answers for it).
struct TerminalRecorder {
    bool Starts = true;
    std::optional<ProcessStart::Outcome> Answer;  // what every start sees, when not the plain answer
    QList<QStringList> Calls;
    TerminalRecorder() {
        modTerminal::SetStarterForTests([this](const QString&, const QStringList& arguments) {
            Calls << arguments;
            if (Answer)
                return *Answer;
            ProcessStart::Outcome outcome;
            outcome.Result = Starts ? ProcessStart::Outcome::Kind::Running : ProcessStart::Outcome::Kind::NotStarted;
            return outcome;
        });
    }
    ~TerminalRecorder() { modTerminal::SetStarterForTests({}); }
    // The console program and its own arguments in a start (after the fixed
    // shell words, whatever form the terminal takes them in).
    static QStringList Command(const QStringList& call) { return call.mid(call.indexOf("/bin/sh") + 4); }
    QStringList Arguments() const { return Calls.isEmpty() ? QStringList() : Command(Calls.last()).mid(1); }
};

class PagesTest : public MainWindowWorld {
protected:
    // The bundle below a program folder of that name (the console stand-in
    // of the resources in its SharedSupport, unless without it).
    void UseProgramFolder(const QString& name, bool withConsole = true) {
        esProgram = Native(name);
        const QString contents = esProgram + "/Pedavo Service.app/Contents";
        QDir().mkpath(contents + "/MacOS");
        QDir().mkpath(contents + "/SharedSupport/sv");
        TestSupport::WriteFile(contents + "/MacOS/Pedavo Service", {});
        if (withConsole) {
            QDir().mkpath(contents + "/SharedSupport/ServiceConsoleApp");
            esConsole = contents + "/SharedSupport/ServiceConsoleApp/Pedavo_Service";
            QFile::copy(TestSupport::SourceDir() + "/resources/SharedSupport/ServiceConsoleApp/Pedavo_Service",
                        esConsole);
            QFile::setPermissions(esConsole, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        modFiles::Internal::SetExecutablePath(contents + "/MacOS/Pedavo Service");
    }

    QString Tasks() const { return esMain + "/Aufgaben"; }
    void WriteTask(const QString& name, const QByteArray& type) {
        QDir().mkpath(Tasks());
        TestSupport::WriteFile(Tasks() + "/" + name,
                               type.isEmpty() ? QByteArray("[x]\r\n") : "[task]\r\nname=" + type + "\r\n");
    }
    static QStringList Keys(lstListBox* list) {
        QStringList keys;
        for (qint64 i = 0; i < list->Data_Count(); ++i) keys << list->Data_Key(i).StringValue();
        return keys;
    }
    static QStringList Keys(lstPopup* list) {
        QStringList keys;
        for (qint64 i = 0; i < list->Data_Count(); ++i) keys << list->Data_Key(i).StringValue();
        return keys;
    }
    std::vector<MessageDialogTesting::ShownMessage> Boxes() const { return MessageDialogTesting::Shown(); }

    QString esConsole;
};

}  // namespace

// ---- Folders page ---------------------------------------------------------------------------

TEST_F(PagesTest, RowsOfTheOverviewAndTheTasksPageStandOnTheLayoutsLines) {
    wndMainWindow* w = Open();
    const struct {
        const char* name;
        QRect place;
    } controls[] = {
        {"labLabel1", {20, 130, 180, 20}},
        {"lblConfigs", {20, 210, 180, 20}}, {"lstConfigs", {210, 210, 310, 24}},
        {"labLabel5", {20, 130, 100, 20}},  {"lstTasks", {132, 130, 220, 24}},
        {"btnAddTask", {390, 130, 130, 24}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const QWidget* control = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(control);
        // Places in window points, the page panel's offset included.
        const QWidget* window = w->advHeader()->parentWidget();
        EXPECT_EQ(QRect(control->mapTo(window, QPoint(0, 0)), control->size()), c.place);
    }
}

TEST_F(PagesTest, FolderRowsAndTheirAddresses) {
    wndMainWindow* w = Open();
    lstPopup* folders = w->lstFolder();
    ASSERT_EQ(folders->Data_Count(), 8);
    const char* captions[] = {"Archiv", "Aufgaben",   "Datensicherungen", "Eingang",
                              "Export", "Fehlerhaft", "Protokolle",       "Verarbeitung"};
    const char* keys[] = {"path=archiv=%main%\\Archiv",           "path=task=%main%\\Aufgaben",
                          "path=backup=%main%\\Datensicherungen", "path=input=%main%\\Eingang",
                          "path=export=%main%\\Export",           "path=failure=%main%\\Fehlerhaft",
                          "path=log=%main%\\Protokolle",          "path=process=%main%\\Verarbeitung"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(folders->Data_Caption(i), QString::fromUtf8(captions[i]));
        EXPECT_EQ(folders->Data_Key(i).StringValue(), QString::fromUtf8(keys[i]));
    }
    EXPECT_EQ(folders->Data_Caption(-1), "Eingang");
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien:");
    EXPECT_EQ(w->labFiles()->toolTip(), "");
}

TEST_F(PagesTest, ListingCountsAndCaptions) {
    wndMainWindow* w = Open();
    const QString export_ = esMain + "/Export";
    ASSERT_FALSE(QDir(export_).exists());
    w->lstFolder()->Sel_Key(QStringLiteral("path=export=%main%\\Export"), 0);
    // Chosen off the page: nothing listed, the file list has the focus.
    EXPECT_FALSE(QDir(export_).exists());
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien:");
    EXPECT_EQ(w->focusWidget(), w->lstFiles());

    // Showing the page lists the folder, creating it.
    w->advHeader()->Value(QStringLiteral("files"));
    EXPECT_TRUE(QDir(export_).exists());
    EXPECT_EQ(w->labFiles()->toolTip(), export_);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien vorhanden:");
    EXPECT_EQ(w->labFiles()->toolTip(), export_);

    const auto reload = [this, w] {
        w->Files_Load(w->lstFolder()->Data_Key(-1).StringValue());
        ASSERT_TRUE(Settle());
    };
    TestSupport::WriteFile(export_ + "/.nur-versteckt", {});
    reload();
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien vorhanden:");
    TestSupport::WriteFile(export_ + "/a.xml", {});
    reload();
    EXPECT_EQ(w->labFiles()->text(), "1 Datei:");
    QFile::remove(export_ + "/.nur-versteckt");
    for (int i = 2; i <= 7; ++i) TestSupport::WriteFile(export_ + QStringLiteral("/f%1.xml").arg(i), {});
    reload();
    EXPECT_EQ(w->labFiles()->text(), "7 Dateien:");
    TestSupport::WriteFile(export_ + "/.h", {});
    reload();
    EXPECT_EQ(w->labFiles()->text(), "7 (von 8) Dateien:");
    EXPECT_EQ(w->lstFiles()->Data_Count(), 7);
    QDir().mkpath(export_ + "/Unterordner");  // listed like a file
    reload();
    EXPECT_TRUE(Keys(w->lstFiles()).contains("Unterordner"));
}

// A settings file as Linux editors save it (UTF-8 without a byte order mark)
// names the working folder with an umlaut: the page lists the real folder,
// and no garbled twin ("Ein gang √§", its bytes read as Mac Roman) is made.
TEST_F(PagesTest, AWorkingFolderWithAnUmlautInAUtf8FileIsTheRealOne) {
    const QString real = esMain + QStringLiteral("/Ein gang \u00E4");
    ASSERT_TRUE(QDir().mkpath(real));
    TestSupport::WriteFile(real + "/brief.xml", "x");
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1\r\n[path]\r\ninput=%main%\\Ein gang \xC3\xA4");
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Keys(w->lstFiles()), QStringList{"brief.xml"});
    EXPECT_EQ(w->labFiles()->text(), "1 Datei:");
    EXPECT_EQ(w->labFiles()->toolTip(), real);
    EXPECT_EQ(w->labInputFiles()->text(), "1 Datei");
    EXPECT_FALSE(QDir(esMain + QStringLiteral("/Ein gang \u221A\u00A7")).exists());
}

// The same line beside a Mac Roman one: the file is no UTF-8 and is read as
// Mac Roman, so the path is a guess. Nothing is made from it, and the page
// and the hint line say why, naming the file.
TEST_F(PagesTest, AWorkingFolderReadByAGuessIsNotMade) {
    const QString real = esMain + QStringLiteral("/Ein gang \u00E4");
    ASSERT_TRUE(QDir().mkpath(real));
    wndMainWindow* w =
        Open("sv=Nordlicht\r\nenabled=1\r\nort=K\x9Aln\r\n[path]\r\ninput=%main%\\Ein gang \xC3\xA4");
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->lstFiles()->Data_Count(), 0);
    EXPECT_EQ(w->labFiles()->text(), "Ordner nicht angelegt:");
    const QString file = esProgram + "/Pedavo_Service.ini";
    const QString hint = w->labHint_Text()->toolTip().isEmpty() ? w->labHint_Text()->text() : w->labHint_Text()->toolTip();
    for (const QString& told : {w->labFiles()->toolTip(), hint}) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("Der Ordner „%main%\\Ein gang \u221A\u00A7“ wird nicht angelegt.")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(file)) << told.toStdString();
    }
    EXPECT_EQ(QDir(esMain).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QStringLiteral("Ein gang")),
              QStringList{QStringLiteral("Ein gang \u00E4")});
}

TEST_F(PagesTest, AtMostTheFirstHundredEntriesAreLookedAt) {
    wndMainWindow* w = Open();
    const QString input = esMain + "/Eingang";
    for (int i = 0; i < 150; ++i)
        TestSupport::WriteFile(input + QStringLiteral("/d%1.xml").arg(i, 3, 10, QLatin1Char('0')), {});
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->lstFiles()->Data_Count(), 100);
    EXPECT_EQ(w->labFiles()->text(), "100 (von 150) Dateien:");

    // Three hidden entries among the first hundred (they sort first).
    for (int i = 147; i < 150; ++i) QFile::remove(input + QStringLiteral("/d%1.xml").arg(i));
    for (const char* hidden : {".a", ".b", ".c"}) TestSupport::WriteFile(input + "/" + hidden, {});
    w->Files_Load(w->lstFolder()->Data_Key(-1).StringValue());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->lstFiles()->Data_Count(), 97);
    EXPECT_EQ(w->labFiles()->text(), "97 (von 150) Dateien:");
    EXPECT_EQ(w->lstFiles()->Data_Key(0).StringValue(), "d000.xml");
}

// The service writes into the folder while the page shows it: a refresh of
// the listed folder keeps its rows and caption until its pass has ended, then
// shows the new entry; a switch to another folder clears the rows at once.
TEST_F(PagesTest, ARefreshKeepsTheRowsUntilItsPassEndsAndAnotherFolderClearsThemAtOnce) {
    wndMainWindow* w = Open();
    const QString input = esMain + "/Eingang";
    TestSupport::WriteFile(input + "/a.xml", {});
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Keys(w->lstFiles()), QStringList{"a.xml"});

    FolderPassGate gate;
    gate.Shut();
    TestSupport::WriteFile(input + "/b.xml", {});
    w->Files_Load(w->lstFolder()->Data_Key(-1).StringValue());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    EXPECT_EQ(Keys(w->lstFiles()), QStringList{"a.xml"});
    EXPECT_EQ(w->labFiles()->text(), "1 Datei:");
    gate.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Keys(w->lstFiles()), (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(w->labFiles()->text(), "2 Dateien:");

    gate.Shut();
    w->lstFolder()->Sel_Key(QStringLiteral("path=export=%main%\\Export"), 0);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    EXPECT_EQ(w->lstFiles()->Data_Count(), 0);
    EXPECT_EQ(w->labFiles()->toolTip(), esMain + "/Export");
    gate.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien vorhanden:");
}

// Choosing another folder while the pass over the one before runs stops that
// pass: the gate holds every pass not asked to stop, yet the pass over the
// folder chosen next begins, and only its listing is shown.
TEST_F(PagesTest, AnotherFolderStopsThePassOverTheOneBefore) {
    wndMainWindow* w = Open();
    TestSupport::WriteFile(Make("main/Archiv") + "/alt.xml", {});
    const QString export_ = Make("main/Export");
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) TestSupport::WriteFile(export_ + "/" + name, {});
    w->lstFolder()->Sel_Key(QStringLiteral("path=archiv=%main%\\Archiv"), 0);
    FolderPassGate gate;
    gate.Shut();
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    w->lstFolder()->Sel_Key(QStringLiteral("path=export=%main%\\Export"), 0);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Passes() == 2 && gate.Held() == 1; }));
    gate.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate.Passes(), 2);
    EXPECT_EQ(Keys(w->lstFiles()), (QStringList{"a.xml", "b.xml", "c.xml"}));
    EXPECT_EQ(w->labFiles()->text(), "3 Dateien:");
}

TEST_F(PagesTest, OpeningEntriesOpensDocumentsAndOnlyRevealsWhatWouldRun) {
    wndMainWindow* w = Open();
    const QString input = esMain + "/Eingang";
    TestSupport::WriteFile(input + "/a:b.txt", "x");
    TestSupport::WriteFile(input + "/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(input + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TestSupport::WriteFile(input + "/start.desktop", "[Desktop Entry]\nExec=false\n");
    QStringList revealed;
    DesktopServices::SetProcessRunnerForTests([&](const QString&, const QStringList& arguments) {
        revealed << arguments.value(6);
        return 0;
    });
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(w->lstFiles()->Data_Count(), 3);

    // No row selected: nothing happens.
    w->lstFiles()->Sel_Key(QStringLiteral("nichts"), -1);
    eaOpenedUrls.clear();
    w->btnFileOpen()->click();
    EXPECT_TRUE(eaOpenedUrls.isEmpty());

    for (const char* name : {"a:b.txt", "run.sh", "start.desktop"}) {
        w->lstFiles()->Sel_Key(QString::fromUtf8(name), 0);
        w->btnFileOpen()->click();
    }
    DesktopServices::SetProcessRunnerForTests({});
    EXPECT_EQ(eaOpenedUrls, QList<QUrl>{QUrl::fromLocalFile(input + "/a:b.txt")});
    ASSERT_EQ(revealed.size(), 2);
    EXPECT_TRUE(revealed[0].endsWith("run.sh"));
    EXPECT_TRUE(revealed[1].endsWith("start.desktop"));

    // The folder button shows the listed folder.
    eaOpenedUrls.clear();
    w->btnFolderOpen()->click();
    EXPECT_EQ(eaOpenedUrls, QList<QUrl>{QUrl::fromLocalFile(input)});
}

// ---- Tasks page ----------------------------------------------------------------------------

TEST_F(PagesTest, TaskFilesAreTheIniFilesOfTheTaskFolder) {
    WriteTask("a.INI", "export");
    WriteTask("b.ini", "query");
    WriteTask("c.txt", "");
    QDir().mkpath(Tasks() + "/d.ini");
    wndMainWindow* w = Open();
    EXPECT_EQ(Keys(w->lstTasks()), (QStringList{"a.INI", "b.ini"}));
    EXPECT_TRUE(w->lstTasks()->isEnabled());
    EXPECT_TRUE(w->btnExecuteTask()->isEnabled());
    EXPECT_FALSE(w->btnTaskSettings()->isEnabled());

    // The first file was chosen and loaded, Windows-1252 with CR LF.
    auto store = std::dynamic_pointer_cast<CSettingsIni>(w->Settings_Task());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->WindowsANSI);
    EXPECT_EQ(store->File().Name(), "a.INI");
    // The editors save it as the service reads it: Windows-1252, CR LF.
    store->SetAsString("task=beschreibung", QString::fromUtf8("Klassenlisten für März"));
    EXPECT_GT(store->Save(), 0);
    const QByteArray bytes = TestSupport::ReadFile(Tasks() + "/a.INI");
    EXPECT_TRUE(bytes.contains("beschreibung=Klassenlisten f\xfcr M\xe4rz\r\n")) << bytes.toStdString();
    EXPECT_EQ(Keys(w->lstTaskSettings()), (QStringList{"setglobal", "task", "mail", "setscript", "script_before",
                                                       "script_after", "settask", "export"}));

    // A query task offers "Abfrage" with the key "export".
    w->lstTasks()->Sel_Key(QStringLiteral("b.ini"), 0);
    EXPECT_EQ(w->lstTaskSettings()->Data_Key(7).StringValue(), "export");
    EXPECT_TRUE(w->lstTaskSettings()->Data_Caption(7).endsWith("Abfrage"));
}

TEST_F(PagesTest, ChoosingTheSameTaskAgainDoesNotRereadIt) {
    WriteTask("a.ini", "export");
    WriteTask("b.ini", "monitor");
    wndMainWindow* w = Open();
    const auto first = w->Settings_Task();
    WriteTask("a.ini", "dbupdate");
    w->lstTasks()->Sel_Key(QStringLiteral("a.ini"), 0);
    w->Data_Load(true);  // a refill that finds the chosen file again
    EXPECT_EQ(w->Settings_Task(), first);
    EXPECT_EQ(w->Settings_Task()->AsString("task=name=tasks"), "export");
    w->lstTasks()->Sel_Key(QStringLiteral("b.ini"), 0);
    EXPECT_EQ(w->Settings_Task()->AsString("task=name=tasks"), "monitor");
    EXPECT_EQ(Keys(w->lstTaskSettings()).last(), "monitor");
}

TEST_F(PagesTest, AMissingTaskFileIsReportedAndLeavesNoRowsOfAnotherTask) {
    WriteTask("a.ini", "export");
    WriteTask("x.ini", "backup");
    wndMainWindow* w = Open();
    Key(w->lstTaskSettings(), Qt::Key_Down);  // makes the button usable
    ASSERT_TRUE(w->btnTaskSettings()->isEnabled());
    const qint64 errors = eoApp->Controller()->Error_Count();
    QFile::remove(Tasks() + "/x.ini");
    w->lstTasks()->Sel_Key(QStringLiteral("x.ini"), 0);
    EXPECT_EQ(eoApp->Controller()->Error_Count(), errors + 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(w->lstTaskSettings()->Data_Count(), 0);
    EXPECT_FALSE(w->btnTaskSettings()->isEnabled());
    ASSERT_NE(w->Settings_Task(), nullptr);
    EXPECT_FALSE(w->Settings_Task()->Exists("task=name"));

    // Once a task loads again the page is usable again.
    w->lstTasks()->Sel_Key(QStringLiteral("a.ini"), 0);
    EXPECT_EQ(w->lstTaskSettings()->Data_Count(), 8);
    EXPECT_TRUE(w->btnTaskSettings()->isEnabled());
}

TEST_F(PagesTest, TaskRowsOpenTheirRegisteredEditors) {
    WriteTask("a.ini", "export");
    wndMainWindow* w = Open();
    QStringList keysAsked;
    DialogRegistry::Tasks().Register("script_before", [&](const QString& key) {
        keysAsked << key;
        return nullptr;
    });
    lstGroupBox* list = w->lstTaskSettings();
    list->Sel_Key(QStringLiteral("script_before"), 0);
    Key(list, Qt::Key_Enter, Qt::KeypadModifier, "\x03");
    EXPECT_EQ(keysAsked, QStringList{"script_before"});

    // A confirmed editor that changes the type rebuilds the rows from the store.
    RegisterDialogs(DialogRegistry::Tasks(), {"task"}, 1,
                    [w] { w->Settings_Task()->SetAsString("task=name", "backup"); });
    list->Sel_Key(QStringLiteral("task"), 0);
    Key(list, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(eaOpenedDialogs, QStringList{"task"});
    EXPECT_EQ(list->Data_Count(), 9);
    EXPECT_EQ(list->Data_Key(-1).StringValue(), "task");
    EXPECT_EQ(w->focusWidget(), list);

    // A group row opens nothing.
    eaOpenedDialogs.clear();
    list->Sel_Key(QStringLiteral("setglobal"), 0);
    w->btnTaskSettings()->click();
    EXPECT_TRUE(eaOpenedDialogs.isEmpty());
}

TEST_F(PagesTest, WithoutTasksOnlyTheCreationOpens) {
    wndMainWindow* w = Open();
    EXPECT_EQ(w->lstTasks()->Data_Count(), 0);
    EXPECT_FALSE(w->lstTasks()->isEnabled());
    EXPECT_FALSE(w->btnExecuteTask()->isEnabled());
    RegisterDialogs(DialogRegistry::Tasks(), {"new", "task"}, 0);
    w->btnClose()->setFocus();
    w->Task_Settings_Call(QStringLiteral("task"));
    EXPECT_TRUE(eaOpenedDialogs.isEmpty());
    EXPECT_EQ(w->focusWidget(), w->btnClose());
    w->btnAddTask()->click();
    EXPECT_EQ(eaOpenedDialogs, QStringList{"new"});
    EXPECT_EQ(w->focusWidget(), w->lstTaskSettings());
}

// ---- Service start ---------------------------------------------------------------------------

TEST_F(PagesTest, ServiceStartMessages) {
    UseProgramFolder("Programm ohne Konsole", false);
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1");
    TerminalRecorder terminal;
    // No task: said before the program is looked for.
    w->btnExecuteTask()->click();  // disabled: nothing
    EXPECT_TRUE(Boxes().empty());
    w->btnExecuteTask()->setEnabled(true);
    w->btnExecuteTask()->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Dialog.Message, "Bitte zuerst gewünschte Aufgabe auswählen oder neue Aufgabe erstellen.");
    // No program.
    w->btnExecute()->click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].Dialog.Title, "Hinweis");
    EXPECT_EQ(Boxes()[1].Dialog.Message, "Die notwendige Konsolenanwendung 'Pedavo_Service' ist nicht vorhanden.");
    EXPECT_TRUE(terminal.Calls.isEmpty());
}

TEST_F(PagesTest, PedavoZusatzAsksBeforeASynchronisationOnly) {
    UseProgramFolder("Programme2");
    WriteTask("a.ini", "export");
    wndMainWindow* w = Open("sv=Pedavo Zusatz\r\nenabled=1");
    TerminalRecorder terminal;
    w->btnExecute()->click();  // the recorded question is cancelled
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Dialog.Message,
              "Sind Sie sicher, dass Sie nun einen Import ausführen wollen, obschon Sie 'Pedavo Zusatz' einsetzen?");
    EXPECT_TRUE(terminal.Calls.isEmpty());

    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    w->btnExecute()->click();
    ASSERT_EQ(terminal.Calls.size(), 1);
    EXPECT_EQ(terminal.Arguments(), QStringList{"/S:Pedavo_Service.ini"});
    EXPECT_EQ(TerminalRecorder::Command(terminal.Calls[0]).value(0), esConsole);

    w->btnExecuteTask()->click();
    EXPECT_EQ(Boxes().size(), 2u);  // no question for a task
    EXPECT_EQ(terminal.Arguments(), (QStringList{"/S:Pedavo_Service.ini", "/K:a.ini"}));
}

TEST_F(PagesTest, AFailedStartNamesTheConfigurationAndTheCause) {
    UseProgramFolder("Programme3");
    wndMainWindow* w = Open();
    EXPECT_EQ(w->btnExecute()->toolTip(), esConsole);
    TerminalRecorder terminal;
    terminal.Starts = false;
    w->lstConfigs()->Data_Clear(false);
    w->btnExecute()->click();
    ASSERT_FALSE(terminal.Calls.isEmpty());  // every terminal was tried
    EXPECT_EQ(terminal.Arguments(), QStringList{});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Dialog.Message, "Der Service mit der Konfigurationsdatei  konnte nicht gestartet werden.");
    EXPECT_EQ(Boxes()[0].Dialog.Explanation,
              "Mögliche Ursache: Kein Terminalprogramm gefunden (Umgebungsvariable TERMINAL, x-terminal-emulator "
              "oder xterm).");

    // A terminal that ended at once: its name and what it said.
    ScopedEnv chosen("TERMINAL", "sakura");
    ProcessStart::Outcome ended;
    ended.Result = ProcessStart::Outcome::Kind::Ended;
    ended.ExitCode = 1;
    ended.ErrorOutput = "Unknown option -c\n";
    terminal.Answer = ended;
    w->btnExecute()->click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].Dialog.Message, "Der Service mit der Konfigurationsdatei  konnte nicht gestartet werden.");
    EXPECT_EQ(Boxes()[1].Dialog.Explanation,
              "Das Terminalprogramm 'sakura' hat sich sofort mit dem Fehlercode 1 beendet und meldet:\n"
              "Unknown option -c");

    // A TERMINAL that cannot be split into words: named, and nothing started.
    const qsizetype calls = terminal.Calls.size();
    ScopedEnv unsplittable("TERMINAL", "sakura --title 'Pedavo");
    w->btnExecute()->click();
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].Dialog.Message, "Der Service mit der Konfigurationsdatei  konnte nicht gestartet werden.");
    EXPECT_EQ(Boxes()[2].Dialog.Explanation,
              "Die Umgebungsvariable TERMINAL lässt sich nicht in Wörter zerlegen (ein Anführungszeichen ohne "
              "Gegenstück oder ein Backslash am Ende):\nsakura --title 'Pedavo");
    EXPECT_EQ(terminal.Calls.size(), calls);
}

TEST_F(PagesTest, NamesReachTheServiceUnchangedThroughARealShell) {
    UseProgramFolder("it's \"quoted\"");
    const QString odd = QString::fromUtf8("a b 'c' \"d\" $HOME `id` \\x.ini");
    WriteIni(odd, "sv=Nordlicht\r\nenabled=1");
    WriteTask(odd, "export");
    wndMainWindow* w = Open();
    w->lstConfigs()->Sel_Key(odd, 0);  // switches the application to that file
    ASSERT_EQ(w->lstConfigs()->Data_Caption(-1), odd);
    ASSERT_EQ(w->lstTasks()->Data_Key(-1).StringValue(), odd);

    QTemporaryDir recordDir;
    const QString record = recordDir.path() + "/record.txt";
    const QString terminalPath = recordDir.path() + "/terminal";
    TestSupport::WriteFile(terminalPath,
                           "#!/bin/sh\n[ \"$1\" = \"-e\" ] && shift\n"
                           "\"$@\" </dev/null >\"$PV_RECORD.part\" 2>&1\n"
                           "mv \"$PV_RECORD.part\" \"$PV_RECORD\"\n");
    QFile::setPermissions(terminalPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv terminal("TERMINAL", terminalPath.toLocal8Bit());
    ScopedEnv recordEnv("PV_RECORD", record.toLocal8Bit());
    ScopedEnv shell("SHELL", "/bin/sh");
    w->btnExecuteTask()->click();
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(record); }));
    EXPECT_EQ(QString::fromUtf8(TestSupport::ReadFile(record)),
              "Pedavo_Service (Platzhalter): 2 Argument(e)\n/S:" + odd + "\n/K:" + odd + "\n");
    EXPECT_TRUE(Boxes().empty());
}

// The user presses the service start while the terminal's file lies on a
// file system that does not answer (its lookup hangs): the window answers
// within the start's bound, says nothing, and the terminal starts once the
// file system answers.
TEST_F(PagesTest, AStartWhoseTerminalLookupHangsKeepsTheWindowsBound) {
    UseProgramFolder("Programme5");
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1");
    QTemporaryDir recordDir;
    const QString calls = recordDir.path() + "/calls";
    const QString terminalPath = recordDir.path() + "/terminal";
    TestSupport::WriteFile(terminalPath, "#!/bin/sh\necho started >>\"" + calls.toLocal8Bit() + "\"\n");
    QFile::setPermissions(terminalPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv terminal("TERMINAL", terminalPath.toLocal8Bit());
    constexpr int kStallMs = modTerminal::kStartWatchMs + 2500;
    modTerminal::SetLookupStallForTests(terminalPath, kStallMs);
    QElapsedTimer took;
    took.start();
    Click(w->btnExecute(), w->btnExecute()->rect().center());
    EXPECT_LT(took.elapsed(), modTerminal::kStartWatchMs + 2000);
    EXPECT_TRUE(Boxes().empty());
    QDeadlineTimer deadline(kStallMs + 10000);
    while (!QFile::exists(calls) && !deadline.hasExpired()) QThread::msleep(20);
    QThread::msleep(500);  // time for a second start, were there one
    EXPECT_EQ(TestSupport::ReadFile(calls), "started\n");
}

TEST_F(PagesTest, TheConsoleProgramIsFoundInTheResources) {
    UseProgramFolder("Programme4", false);
    const QString resources = esProgram + "/Pedavo Service.app/Contents/SharedSupport";
    wndMainWindow* w = Open();
    EXPECT_TRUE(w->Get_ServiceProgram().IsNull());
    EXPECT_EQ(w->btnExecute()->toolTip(), "Datenabgleich gemäss Einstellungen nun ausführen.");
    // A folder without the program is no program either.
    QDir().mkpath(resources + "/ServiceConsoleApp");
    EXPECT_TRUE(w->Get_ServiceProgram().IsNull());
    QDir().mkpath(resources + "/ServiceConsoleApp/Pedavo_Service");
    EXPECT_TRUE(w->Get_ServiceProgram().IsNull());
    // A file "ServiceConsoleApp" is taken as the program itself.
    QDir(resources + "/ServiceConsoleApp").removeRecursively();
    TestSupport::WriteFile(resources + "/ServiceConsoleApp", "#!/bin/sh\n");
    EXPECT_EQ(w->Get_ServiceProgram().NativePath(), resources + "/ServiceConsoleApp");
    // The next start-up names it on the button.
    w->Init();
    EXPECT_EQ(w->btnExecute()->toolTip(), resources + "/ServiceConsoleApp");
}
