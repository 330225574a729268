// The frame, the overview page with the hint line, the settings check and the
// settings page of the main window.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QScrollBar>
#include <cerrno>
#include <sys/stat.h>

#include "MainWindowWorld.h"
#include "support/FolderPassGate.h"
#include "app/MenuBars.h"
#include "core/values/Exceptions.h"
#include "settings/store/modSettingsFile.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/Appearance.h"
#include "ui/look/advPageHeader.h"
#include "ui/look/modControls.h"
#include "windows/main/MainWindowRules.h"

namespace {

const QColor kGreen(71, 172, 52);
const QColor kBlue(0, 119, 215);
const QColor kRed(220, 32, 31);

const QString kNoSolution =
    QStringLiteral("Bitte entsprechende Schulverwaltungslösung unter 'Einstellungen' auswählen.");
const QString kSwitchedOff = QStringLiteral(
    "System ist vorübergehend ausgeschaltet. Das System kann über die 'Einstellungen' eingeschaltet werden.");
const QString kNoHints = QStringLiteral("Keine Hinweise und Warnungen vorhanden.");

// A store that fails once when armed: the next read throws.
class FailingSettings final : public CSettings {
public:
    bool Armed = false;
    QString AsString(const QString& address) override {
        if (Armed) {
            Armed = false;
            throw RuntimeException(QStringLiteral("Lesefehler"));
        }
        return CSettings::AsString(address);
    }
};

// A build of another release stage.
class StagedApp final : public AppObjectBase {
public:
    explicit StagedApp(qint64 stage) : AppObjectBase(Staged(stage)) {}

private:
    static VersionData Staged(qint64 stage) {
        VersionData version = VersionData::ThisBuild();
        version.StageCode = stage;
        return version;
    }
};

class MainWindowTest : public MainWindowWorld {
protected:
    QString Selected(lstGroupBox* list) const { return list->Data_Key(-1).StringValue(); }
    // The hint as given: the tooltip of a hint cut to the line, else the line.
    static QString WholeHint(wndMainWindow* w) {
        const QString tip = w->labHint_Text()->toolTip();
        return tip.isEmpty() ? w->labHint_Text()->text() : tip;
    }
    // Whether the label's text, word-wrapped as it draws it, fits its lines.
    static bool FitsItsRoom(const labLabel* line) {
        const QRect room = line->contentsRect();
        return line->fontMetrics()
                   .boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)),
                                 int(line->alignment()) | Qt::TextWordWrap, line->text())
                   .height() <= room.height();
    }
};

}  // namespace

// ---- Frame -------------------------------------------------------------------------------

TEST_F(MainWindowTest, FrameBeforeAndAfterInit) {
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht\r\nenabled=1");
    eoApp->Init(QString());
    eoWindow = wndMainWindow::Shared();
    wndMainWindow* w = eoWindow;
    EXPECT_EQ(wndMainWindow::Shared(), w);  // the open window, nothing new
    EXPECT_EQ(w->windowTitle(), "Pedavo - Service");
    EXPECT_EQ(w->labHint_Text()->text(), "Konfiguration wird geladen...");
    EXPECT_EQ(TextColour(w->labHint_Text()), QColor(128, 128, 128));
    EXPECT_EQ(w->advRefreshTimer()->interval(), 10000);
    EXPECT_FALSE(w->advRefreshTimer()->isActive());
    EXPECT_EQ(w->menuBar(), mnuMainMenuBar());
    ASSERT_NE(w->mniFolder_Settings(), nullptr);
    ASSERT_NE(w->mniFolder_Programm(), nullptr);

    w->show();
    EXPECT_EQ(w->windowTitle(), "VLM Pedavo Service 2024.1.1");
    EXPECT_TRUE(w->advRefreshTimer()->isActive());
    EXPECT_FALSE(w->advRefreshTimer()->isSingleShot());
    EXPECT_FALSE(w->IsIniting());

    // The four pages, opening on the overview.
    ASSERT_EQ(w->advHeader()->Page_Count(), 4);
    const char* keys[] = {"overview", "settings", "files", "tasks"};
    const char* captions[] = {"Übersicht", "Einstellungen", "Ordner", "Eigenständige Aufgaben"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->advHeader()->Page_KeyOfPageIndex(i).StringValue(), keys[i]);
        EXPECT_EQ(w->advHeader()->Page_Caption(QString::fromUtf8(keys[i])), QString::fromUtf8(captions[i]));
    }
    EXPECT_EQ(w->Page_Current(), "overview");
    EXPECT_EQ(w->advTabs()->currentIndex(), 0);

    // A final build: no stage label.
    EXPECT_EQ(w->labBetaInfo()->text(), "");
    EXPECT_TRUE(w->labBetaInfo()->isHidden());

    // Fixed client area below the menu bar; close and minimise buttons only.
    EXPECT_EQ(w->centralWidget()->size(), QSize(540, 580));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);

    // Design positions, given from the client area's top left.
    const auto at = [w](QWidget* control) { return control->mapTo(w->centralWidget(), QPoint(0, 0)); };
    EXPECT_EQ(at(w->labBetaInfo()), QPoint(320, 14));
    EXPECT_EQ(at(w->labHint_Text()), QPoint(20, 40));
    EXPECT_EQ(at(w->advHeader()), QPoint(0, 90));
    EXPECT_EQ(at(w->advTabs()), QPoint(0, 120));
    EXPECT_EQ(at(w->lstSettings()), QPoint(20, 130));
    EXPECT_EQ(at(w->btnClose()), QPoint(420, 540));
    EXPECT_EQ(at(w->btnUpdate()), QPoint(340, 495));
    EXPECT_EQ(at(w->sepEnd()), QPoint(0, 530));
}

TEST_F(MainWindowTest, ABetaBuildShowsItsStage) {
    StagedApp beta(VersionData::kStageBeta);
    AppAccess::Register(&beta);
    wndMainWindow* w = Open();
    AppAccess::Register(eoApp.get());
    EXPECT_EQ(w->labBetaInfo()->text(), "Beta");
    EXPECT_FALSE(w->labBetaInfo()->isHidden());
    EXPECT_EQ(TextColour(w->labBetaInfo()), QColor(60, 60, 60));
    EXPECT_EQ(w->labBetaInfo()->mapTo(w->centralWidget(), QPoint(0, 0)), QPoint(320, 14));
}

TEST_F(MainWindowTest, AFailingInitBlocksNeitherTheNextInitNorTheTimer) {
    wndMainWindow* w = Open();
    auto failing = std::make_shared<FailingSettings>();
    failing->SetAsString("path=main", Text(esMain));
    failing->SetAsString("system=sv", "Nordlicht");
    failing->SetAsString("system=enabled", "1");
    eoApp->Controller()->Open(failing);
    w->advRefreshTimer()->stop();

    failing->Armed = true;
    EXPECT_THROW(w->Init(), RuntimeException);
    EXPECT_FALSE(w->IsIniting());
    EXPECT_FALSE(w->advRefreshTimer()->isActive());

    w->Init();
    EXPECT_FALSE(w->IsIniting());
    EXPECT_TRUE(w->advRefreshTimer()->isActive());
    EXPECT_EQ(w->labHint_Text()->text(), kNoHints);
}

TEST_F(MainWindowTest, PageChangesAndMenuItems) {
    wndMainWindow* w = Open();
    w->advHeader()->Value(QStringLiteral("settings"));
    EXPECT_EQ(w->Page_Current(), "settings");
    EXPECT_EQ(w->advTabs()->currentIndex(), 1);
    w->advHeader()->Value(QStringLiteral("tasks"));
    EXPECT_EQ(w->advTabs()->currentIndex(), 3);

    // Both folder items show the program folder here (the settings file lies in it).
    eaOpenedUrls.clear();
    w->mniFolder_Settings()->trigger();
    w->mniFolder_Programm()->trigger();
    ASSERT_EQ(eaOpenedUrls.size(), 2);
    EXPECT_EQ(eaOpenedUrls[0], QUrl::fromLocalFile(esProgram));
    EXPECT_EQ(eaOpenedUrls[1], QUrl::fromLocalFile(esProgram));
}

TEST_F(MainWindowTest, AppearanceChangesRestyleTheWindowUntilItCloses) {
    wndMainWindow* w = Open();
    const QPalette original = QApplication::palette();
    // What Qt does when the system switches its appearance: a new application
    // palette, then ApplicationPaletteChange to every top-level window.
    const auto switchTo = [w](const QPalette& palette) {
        QApplication::setPalette(palette);
        QEvent change(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(w, &change);
    };
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(Qt::white));
    switchTo(dark);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(30, 30, 30));
    switchTo(original);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));

    // After closing, the window no longer follows.
    w->Event_Close();
    switchTo(dark);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    QApplication::setPalette(original);
}

// ---- Hint line and overview ---------------------------------------------------------------

TEST_F(MainWindowTest, HintLineLevelsAndColours) {
    wndMainWindow* w = Open();
    w->Hint_Reset();
    w->Hint_Show(1, "a");
    w->Hint_Show(1, "b");
    EXPECT_EQ(w->labHint_Text()->text(), "a");
    EXPECT_EQ(TextColour(w->labHint_Text()), kBlue);
    w->Hint_Show(2, "Fehler");
    EXPECT_EQ(w->labHint_Text()->text(), "Fehler");
    EXPECT_EQ(TextColour(w->labHint_Text()), kRed);
    w->Hint_Show(1, "später");
    EXPECT_EQ(w->labHint_Text()->text(), "Fehler");

    w->Hint_Reset();
    EXPECT_EQ(w->labHint_Text()->text(), "Fehler");  // the text stays until the next hint
    w->Hint_Show(0, "");
    EXPECT_EQ(w->labHint_Text()->text(), kNoHints);
    EXPECT_EQ(TextColour(w->labHint_Text()), kGreen);
}

// A hint longer than the line's room even with its paths as short as they go
// is cut at a blank, whole in the tooltip; the next short hint is shown whole
// and without one.
TEST_F(MainWindowTest, ALongHintIsCutToTheLineAndWholeInItsTooltip) {
    wndMainWindow* w = Open();
    labLabel* line = w->labHint_Text();
    const QString hint =
        "Die Einstellungsdatei „/Users/Verwaltung/Programme/Pedavo Service/Pedavo_Service.ini“ ist offenbar nur zum "
        "Teil geschrieben: „/Users/Verwaltung/Programme/Pedavo Service/.Pedavo_Service.ini.neu“ würde sie "
        "vervollständigen, zählt aber nicht. Die Datei wird gelesen, wie sie ist; bitte prüfen Sie beide.";
    w->Hint_Reset();
    w->Hint_Show(1, hint);
    const QString shown = line->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(MainWindowRules::Hint_PathsShortened(hint, 0).startsWith(shown.chopped(1) + ' '))
        << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Die Einstellungsdatei „/…/Pedavo_Service.ini“ ist offenbar")))
        << shown.toStdString();
    EXPECT_GT(shown.size(), 60);  // the room is used
    EXPECT_TRUE(FitsItsRoom(line)) << shown.toStdString();
    EXPECT_EQ(line->toolTip(), hint);
    EXPECT_EQ(TextColour(line), kBlue);

    w->Hint_Show(2, "Fehler");
    EXPECT_EQ(line->text(), "Fehler");
    EXPECT_EQ(line->toolTip(), "");
}

// A hint with a path too long for the line (224 characters, no blank in it)
// keeps its meaning: the path is shortened in its middle, so the message's
// start and the file's name are shown; the tooltip holds the hint whole.
TEST_F(MainWindowTest, ALongPathInAHintIsShortenedInItsMiddle) {
    wndMainWindow* w = Open();
    labLabel* line = w->labHint_Text();
    QString path = QStringLiteral("/srv/pedavo");
    while (path.size() < 224 - 19) path += QStringLiteral("/Verwaltung_Schulhaus_Nord");
    path = path.left(224 - 19) + QStringLiteral("/Pedavo_Service.ini");
    ASSERT_EQ(path.size(), 224);
    const QString hint =
        QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: Keine Berechtigung").arg(path);
    w->Hint_Reset();
    w->Hint_Show(1, hint);
    const QString shown = line->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Die Einstellungsdatei „/srv/pedavo"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…/Pedavo_Service.ini“"))) << shown.toStdString();
    EXPECT_TRUE(FitsItsRoom(line)) << shown.toStdString();
    EXPECT_EQ(line->toolTip(), hint);
}

TEST_F(MainWindowTest, InputFileCount) {
    wndMainWindow* w = Open();
    const QString input = esMain + "/Eingang";
    EXPECT_TRUE(QDir(input).exists());  // the check created it
    EXPECT_EQ(w->labInputFiles()->text(), "0 Dateien");
    EXPECT_EQ(TextColour(w->labInputFiles()), QColor(64, 128, 0));
    TestSupport::WriteFile(input + "/a.xml", "x");
    w->Data_Load(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labInputFiles()->text(), "1 Datei");
    TestSupport::WriteFile(input + "/.versteckt", "x");
    QDir().mkpath(input + "/Unterordner");
    w->Data_Load(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labInputFiles()->text(), "2 Dateien");

    // An input path that cannot be had, not even created (below a file).
    TestSupport::WriteFile(esMain + "/datei", "x");
    Store()->SetAsString("path=input", Text(esMain + "/datei") + ":unter");
    w->Settings_Load();
    w->Data_Load(false);
    EXPECT_EQ(w->labInputFiles()->text(), "Ordner nicht gefunden");

    // A missing folder is created and counted.
    Store()->SetAsString("path=input", Text(esMain) + "Neu");
    w->Settings_Load();
    w->Data_Load(false);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(QDir(esMain + "/Neu").exists());
    EXPECT_EQ(w->labInputFiles()->text(), "0 Dateien");
}

TEST_F(MainWindowTest, InputCountFollowsTheFirstPaint) {
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht\r\nenabled=1");
    eoApp->Init(QString());
    eoWindow = wndMainWindow::Shared();
    eoWindow->show();
    // Init has run (the check wrote its hint), the folder is not counted yet.
    EXPECT_NE(eoWindow->labHint_Text()->text(), "Konfiguration wird geladen...");
    EXPECT_EQ(eoWindow->labInputFiles()->text(), "unbekannt");
    TestSupport::WriteFile(esMain + "/Eingang/a.xml", "x");
    EXPECT_TRUE(WaitFor([this] { return eoWindow->labInputFiles()->text() == "1 Datei"; }));
    // After the first paint every refresh counts, the count showing when it arrives.
    TestSupport::WriteFile(esMain + "/Eingang/b.xml", "x");
    eoWindow->Data_Load(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(eoWindow->labInputFiles()->text(), "2 Dateien");
}

// The count of 100,000 files must not stop the window: the passes run on a
// worker. A refresh while a pass runs piles up no second pass, and what a
// pass of the configuration before a switch reports is never shown.
TEST_F(MainWindowTest, ARefreshWhileAPassRunsStartsNoSecondPassAndASwitchDropsTheResult) {
    WriteIni("Zweigstelle.ini", "sv=Zweigstelle\r\nenabled=1");
    wndMainWindow* w = Open();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(w->labInputFiles()->text(), "0 Dateien");
    const QString input = esMain + "/Eingang";
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) TestSupport::WriteFile(input + "/" + name, "x");

    FolderPassGate gate;
    gate.Shut();
    w->Data_Load(false);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    // Refreshes and the folder page's listing of the same folder meanwhile.
    w->Data_Load(false);
    w->advHeader()->Value(QStringLiteral("files"));
    w->Data_Load(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.Passes(), 1);
    gate.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate.Passes(), 2);
    EXPECT_EQ(w->labInputFiles()->text(), "3 Dateien");
    EXPECT_EQ(w->labFiles()->text(), "3 Dateien:");

    // A pass that has ended, its result still on its way, when another
    // configuration (with the same input folder) is chosen.
    w->advHeader()->Value(QStringLiteral("overview"));
    gate.Shut();
    TestSupport::WriteFile(input + "/d.xml", "x");
    w->Data_Load(false);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    gate.Open();
    ASSERT_TRUE(FolderPassGate::WaitQuietly([&] { return !w->advFolderScanner()->PassRunning(); }));
    gate.Shut();
    TestSupport::WriteFile(input + "/e.xml", "x");
    w->lstConfigs()->Sel_Key(QStringLiteral("Zweigstelle.ini"), 0);
    ASSERT_EQ(w->labSV()->text(), "Zweigstelle");
    // The new configuration's pass is held: the old result has been handled
    // meanwhile, and it was not shown.
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    EXPECT_EQ(w->labInputFiles()->text(), "unbekannt");
    gate.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labInputFiles()->text(), "5 Dateien");
}

TEST_F(MainWindowTest, TheWindowClosesWhileAPassRunsAndItsWorkerEndsWithIt) {
    wndMainWindow* w = Open();
    ASSERT_TRUE(Settle());
    FolderPassGate gate;
    gate.Shut();  // held until the pass is asked to stop
    TestSupport::WriteFile(esMain + "/Eingang/a.xml", "x");
    w->Data_Load(false);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(gate.WorkersEnded());
    EXPECT_TRUE(WaitFor([this] { return eoWindow.isNull(); }));  // deleted on close
    EXPECT_EQ(gate.Held(), 0);
}

// A pass stuck in the kernel (a share that no longer answers) does not hold
// the window's closing: the worker is let go and ends after the window.
TEST_F(MainWindowTest, TheWindowClosesWithinABoundWhileAPassIsStuck) {
    wndMainWindow* w = Open();
    ASSERT_TRUE(Settle());
    FolderPassGate gate;
    gate.Stick();
    TestSupport::WriteFile(esMain + "/Eingang/a.xml", "x");
    w->Data_Load(false);
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(w->close());
    EXPECT_LT(clock.elapsed(), modFiles::FolderScanner::kStopWaitMs + 800);
    EXPECT_TRUE(WaitFor([this] { return eoWindow.isNull(); }));
    EXPECT_FALSE(gate.WorkersEnded());
    gate.Open();
    EXPECT_TRUE(FolderPassGate::WaitQuietly([&] { return gate.WorkersEnded(); }));
}

// The pages the first picture does not show wait for it; once built they
// hold what Init's steps give them (settings list on the check's row,
// tooltips, folder list on "Eingang").
TEST_F(MainWindowTest, ThePagesNotShownFirstAreBuiltRightAfterTheFirstPaint) {
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht");
    eoApp->Init(QString());
    eoWindow = wndMainWindow::Shared();
    QStringList done;
    eoWindow->Call_AfterFirstPaint([&] {
        done << (eoWindow->findChild<lstGroupBox*>("lstSettings") ? "pages built" : "no pages");
    });
    eoWindow->show();
    EXPECT_NE(eoWindow->labHint_Text()->text(), "Konfiguration wird geladen...");
    EXPECT_EQ(eoWindow->findChild<lstGroupBox*>("lstSettings"), nullptr);
    EXPECT_EQ(eoWindow->findChild<lstPopup*>("lstFolder"), nullptr);
    EXPECT_EQ(eoWindow->findChild<lstPopup*>("lstTasks"), nullptr);
    EXPECT_TRUE(done.isEmpty());

    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }));
    EXPECT_EQ(done, QStringList{"pages built"});
    auto* settings = eoWindow->findChild<lstGroupBox*>("lstSettings");
    auto* folder = eoWindow->findChild<lstPopup*>("lstFolder");
    ASSERT_TRUE(settings && folder);
    EXPECT_EQ(settings->Data_Count(), 22);
    EXPECT_EQ(Selected(settings), "enable");
    EXPECT_EQ(eoWindow->findChild<btnPushButton*>("btnSettings")->toolTip(), esProgram + "/Pedavo_Service.ini");
    EXPECT_EQ(folder->Data_Count(), 8);
    EXPECT_EQ(folder->Data_Key(-1).StringValue(), "path=input=%main%\\Eingang");
    // Built once; work asked for later runs at once.
    EXPECT_EQ(eoWindow->findChildren<lstGroupBox*>().size(), 2);
    eoWindow->Call_AfterFirstPaint([&] { done << "later"; });
    EXPECT_EQ(done.last(), "later");
}

// Asked for before the first paint, a page's control is built at once, with
// the steps Init has already run for it; the paint builds nothing twice.
TEST_F(MainWindowTest, APageControlAskedForBeforeTheFirstPaintIsBuiltThen) {
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht");
    eoApp->Init(QString());
    eoWindow = wndMainWindow::Shared();
    eoWindow->show();
    ASSERT_EQ(eoWindow->findChild<lstPopup*>("lstFolder"), nullptr);
    lstPopup* folder = eoWindow->lstFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Data_Count(), 8);
    EXPECT_EQ(Selected(eoWindow->lstSettings()), "enable");
    lstGroupBox* settings = eoWindow->lstSettings();
    ASSERT_TRUE(WaitFor([this] { return eoWindow->labInputFiles()->text() != QLatin1String("unbekannt"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(eoWindow->lstSettings(), settings);
    EXPECT_EQ(eoWindow->findChildren<lstGroupBox*>().size(), 2);
    EXPECT_EQ(eoWindow->findChildren<lstPopup*>().size(), 3);
}

TEST_F(MainWindowTest, ConfigurationListOfTheProgramFolder) {
    wndMainWindow* w = Open();
    EXPECT_EQ(w->lstConfigs()->Data_Count(), 1);
    EXPECT_EQ(w->lstConfigs()->Data_Key(-1).StringValue(), "Pedavo_Service.ini");
    EXPECT_TRUE(w->lstConfigs()->isHidden());
    EXPECT_TRUE(w->lblConfigs()->isHidden());
}

TEST_F(MainWindowTest, ChoosingAnotherConfigurationSwitchesTheApplicationAndRunsInitOnce) {
    WriteIni("b.INI", "sv=Zweigstelle\r\nenabled=1");
    WriteIni("x.ini.bak", "");
    QDir().mkpath(esProgram + "/d.ini");
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht\r\nenabled=1");
    eoApp->Init(QString());
    const auto controller = eoApp->Controller();
    eoWindow = wndMainWindow::Shared();
    wndMainWindow* w = eoWindow;
    w->show();
    // Filling the list during Init (which selects a row) switched nothing.
    EXPECT_EQ(eoApp->Controller(), controller);
    ASSERT_EQ(w->lstConfigs()->Data_Count(), 2);
    // In the system layer's name order.
    EXPECT_EQ(w->lstConfigs()->Data_Key(0).StringValue(), "Pedavo_Service.ini");
    EXPECT_EQ(w->lstConfigs()->Data_Key(1).StringValue(), "b.INI");
    EXPECT_EQ(w->lstConfigs()->Data_Key(-1).StringValue(), "Pedavo_Service.ini");
    EXPECT_FALSE(w->lstConfigs()->isHidden());
    EXPECT_FALSE(w->lblConfigs()->isHidden());

    const auto data = w->Data();
    w->advHeader()->Value(QStringLiteral("settings"));
    w->lstConfigs()->Sel_Key(QStringLiteral("b.INI"), 0);
    EXPECT_NE(eoApp->Controller(), controller);
    EXPECT_EQ(std::dynamic_pointer_cast<CSettingsIni>(Store())->File().Name(), "b.INI");
    EXPECT_NE(w->Data(), data);
    EXPECT_EQ(w->labSV()->text(), "Zweigstelle");
    EXPECT_EQ(w->Page_Current(), "overview");
    // The list keeps its rows and the new choice.
    EXPECT_EQ(w->lstConfigs()->Data_Count(), 2);
    EXPECT_EQ(w->lstConfigs()->Data_Key(-1).StringValue(), "b.INI");
}

// From a switch until the chosen configuration's count arrives the overview
// shows "unbekannt", as at start-up, never the count of the configuration
// before under the new name; switching back is no different.
TEST_F(MainWindowTest, AConfigurationSwitchShowsUnknownUntilItsOwnCount) {
    const QString branch = Make("Zweigstelle");
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) TestSupport::WriteFile(branch + "/" + name, "x");
    TestSupport::WriteFile(esProgram + "/Zweigstelle.ini", "[system]\r\nlogging=0\r\nsv=Zweigstelle\r\nenabled=1\r\n"
                                                           "[path]\r\nmain=" + Text(esMain).toUtf8() +
                                                               "\r\ninput=" + Text(branch).toUtf8() + "\r\n");
    wndMainWindow* w = Open();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(w->labInputFiles()->text(), "0 Dateien");
    // Every pass reads the folder (none is taken from the cache), so the gate
    // holds the count of each switch.
    modFiles::Internal::SetScanClockForTests([] { return qint64(0); });
    FolderPassGate gate;
    const struct {
        const char* Configuration;
        const char* Count;
    } switches[] = {{"Zweigstelle.ini", "3 Dateien"}, {"Pedavo_Service.ini", "0 Dateien"}};
    for (const auto& to : switches) {
        SCOPED_TRACE(to.Configuration);
        gate.Shut();
        w->lstConfigs()->Sel_Key(QString::fromLatin1(to.Configuration), 0);
        EXPECT_EQ(w->labInputFiles()->text(), "unbekannt");
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
        EXPECT_EQ(w->labInputFiles()->text(), "unbekannt");
        gate.Open();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(w->labInputFiles()->text(), to.Count);
    }
}

TEST_F(MainWindowTest, UpdateWizardLeavesTheTimerRunning) {
    wndMainWindow* w = Open();
    for (const qint64 answer : {qint64(-9), qint64(1), qint64(0)}) {
        bool timerOffMeanwhile = false;
        eoApp->SetUpdateRunner([&](bool byUser) {
            timerOffMeanwhile = byUser && !w->advRefreshTimer()->isActive();
            return answer;
        });
        w->btnUpdate()->click();
        EXPECT_TRUE(timerOffMeanwhile) << answer;
        EXPECT_TRUE(w->advRefreshTimer()->isActive()) << answer;
    }
}

TEST_F(MainWindowTest, EachTickCountsTheInputAndListsTheFolderPageWhileItIsCurrent) {
    wndMainWindow* w = Open();
    w->advHeader()->Value(QStringLiteral("files"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->labFiles()->text(), "Keine Dateien vorhanden:");
    TestSupport::WriteFile(esMain + "/Eingang/neu.xml", "x");
    w->advRefreshTimer()->setInterval(1);
    EXPECT_TRUE(WaitFor([w] { return w->labFiles()->text() == "1 Datei:"; }));
    EXPECT_EQ(w->labInputFiles()->text(), "1 Datei");

    // Off the page only the count follows (once a listing asked for while
    // the page was current has arrived).
    w->advHeader()->Value(QStringLiteral("overview"));
    ASSERT_TRUE(Settle());
    TestSupport::WriteFile(esMain + "/Eingang/zwei.xml", "x");
    EXPECT_TRUE(WaitFor([w] { return w->labInputFiles()->text() == "2 Dateien"; }));
    EXPECT_EQ(w->labFiles()->text(), "1 Datei:");
}

TEST_F(MainWindowTest, AnUnusableTaskFolderIsReportedOnAFullRefreshOnly) {
    wndMainWindow* w = Open();
    ASSERT_TRUE(MessageDialogTesting::Shown().empty());
    TestSupport::WriteFile(esMain + "/datei", "x");
    Store()->SetAsString("path=task", Text(esMain + "/datei") + ":x");
    w->Data_Load(true);
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog box = MessageDialogTesting::Shown()[0].Dialog;
    EXPECT_EQ(box.Message, "Keine ausreichende Berechtigung!");
    EXPECT_EQ(box.Explanation, "Bitte Schreibrechte für den Programmdatenordner (" + modFiles::Path_Full(Text(esMain)) +
                                   ") überprüfen!");
    w->Data_Load(false);
    EXPECT_EQ(MessageDialogTesting::Shown().size(), 1u);
    EXPECT_EQ(w->lstTasks()->Data_Count(), 0);
}

// ---- Settings check ----------------------------------------------------------------------------

TEST_F(MainWindowTest, SettingsCheckFindings) {
    TestSupport::WriteFile(esSV + "/Nordlicht.ini", "[company]\r\nsupport=Hilfe Nordlicht\r\n");
    wndMainWindow* w = Open();
    const struct {
        const char* Sv;       // nullptr: not stored
        const char* Enabled;  // nullptr: not stored
        const char* Caption;
        QString Hint;
        QColor Colour;
        const char* Row;
    } cases[] = {
        {nullptr, nullptr, "unbekannt", kNoSolution, kBlue, "sv"},
        {"Nordlicht", nullptr, "Nordlicht", kSwitchedOff, kBlue, "enable"},
        {"Nordlicht", "nein", "Nordlicht", kSwitchedOff, kBlue, "enable"},
        {"Nordlicht", "2", "Nordlicht", kSwitchedOff, kBlue, "enable"},
        {"Nordlicht", " Ja ", "Nordlicht", kNoHints, kGreen, "db"},
        {"Nordlicht", "wahr", "Nordlicht", kNoHints, kGreen, "db"},
        {"   ", "0", "   ", kSwitchedOff, kBlue, "enable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sv ? c.Sv : "(kein sv)");
        auto store = std::make_shared<CSettings>();
        store->SetAsString("path=main", Text(esMain));
        if (c.Sv)
            store->SetAsString("system=sv", c.Sv);
        if (c.Enabled)
            store->SetAsString("system=enabled", c.Enabled);
        eoApp->Controller()->Open(store);
        w->lstSettings()->Sel_Key(QStringLiteral("db"), 0);
        w->Hint_Reset();
        w->Settings_Load();
        EXPECT_EQ(w->labSV()->text(), c.Caption);
        EXPECT_EQ(w->labHint_Text()->text(), c.Hint);
        EXPECT_EQ(TextColour(w->labHint_Text()), c.Colour);
        EXPECT_EQ(Selected(w->lstSettings()), c.Row);
    }
    // The solution's support contact and the settings file's path as tooltips.
    EXPECT_EQ(w->labSV()->toolTip(), "");
    eoApp->Settings_Open();
    w->Settings_Load();
    EXPECT_EQ(w->labSV()->toolTip(), "Hilfe Nordlicht");
    EXPECT_EQ(w->btnSettings()->toolTip(), esProgram + "/Pedavo_Service.ini");
}

// What the load of the settings file found wrong is the hint, before what it
// left missing and in place of "no hints"; a file that cannot be written
// (warned about in its own box) shows its load's problem too. The next clean
// load brings the usual findings back.
TEST_F(MainWindowTest, TheSettingsFilesLoadProblemIsTheHint) {
    WriteIni("Pedavo_Service.ini", "sv=Nordlicht\r\nenabled=1");
    SettingsFileTesting::SetReadError(EIO);
    eoApp->Init(QString());
    SettingsFileTesting::SetReadError(0);
    const QString problem = Store()->LoadProblemText();
    ASSERT_TRUE(problem.contains(esProgram + "/Pedavo_Service.ini")) << problem.toStdString();
    eoWindow = wndMainWindow::Shared();
    wndMainWindow* w = eoWindow;
    w->show();
    ASSERT_TRUE(WaitFor([w] { return w->labInputFiles()->text() != QLatin1String("unbekannt"); }));
    EXPECT_EQ(WholeHint(w), problem);
    EXPECT_EQ(TextColour(w->labHint_Text()), kBlue);
    EXPECT_EQ(w->labSV()->text(), "unbekannt");

    // Nothing else to find: still the load's problem.
    Store()->SetAsString("system=sv", "Nordlicht");
    Store()->SetAsString("system=enabled", "1");
    w->Hint_Reset();
    w->Settings_Load();
    EXPECT_EQ(WholeHint(w), problem);

    // A "file" that is a folder cannot be written, not even by root.
    QDir().mkpath(esProgram + "/Ordner.ini");
    eoApp->Init("Ordner.ini");
    ASSERT_TRUE(eoApp->NotWriteableWarned());
    ASSERT_FALSE(Store()->LoadProblemText().isEmpty());
    w->Hint_Reset();
    w->Settings_Load();
    EXPECT_EQ(WholeHint(w), Store()->LoadProblemText());
    EXPECT_EQ(TextColour(w->labHint_Text()), kBlue);

    eoApp->Init(QString());
    w->Hint_Reset();
    w->Settings_Load();
    EXPECT_EQ(w->labHint_Text()->text(), kNoHints);
}

// A settings folder that others could have put at its name (its parent is
// the group's to change, without the sticky bit) is the hint, named by the
// load; in a sticky parent the same folder is not named, and the usual
// findings come back.
TEST_F(MainWindowTest, ASettingsFolderOthersCouldHavePutThereIsTheHint) {
    const QByteArray parent = QFile::encodeName(QFileInfo(esProgram).path());
    ASSERT_EQ(::chmod(parent.constData(), 02775), 0);
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1");
    const QString notice = Store()->LoadFolderText();
    ASSERT_TRUE(notice.contains("„" + esProgram + "“")) << notice.toStdString();
    EXPECT_EQ(Store()->LoadProblemText(), "");
    EXPECT_EQ(WholeHint(w), notice);
    EXPECT_EQ(TextColour(w->labHint_Text()), kBlue);
    EXPECT_EQ(w->labSV()->text(), "Nordlicht");

    // What the user is asked to set keeps the line and its row; the notice
    // is the line's tooltip then.
    const struct {
        const char* Sv;
        const char* Enabled;
        const char* Hint;
        const char* Row;
    } asked[] = {
        {"", "1", "Bitte entsprechende Schulverwaltungslösung unter 'Einstellungen' auswählen.", "sv"},
        {"Nordlicht", "0",
         "System ist vorübergehend ausgeschaltet. Das System kann über die 'Einstellungen' eingeschaltet werden.",
         "enable"},
    };
    for (const auto& a : asked) {
        SCOPED_TRACE(a.Row);
        Store()->SetAsString("system=sv", a.Sv);
        Store()->SetAsString("system=enabled", a.Enabled);
        w->Hint_Reset();
        w->Settings_Load();
        EXPECT_EQ(w->labHint_Text()->text(), QString::fromUtf8(a.Hint));
        EXPECT_EQ(w->labHint_Text()->toolTip(), notice);
        EXPECT_EQ(Selected(w->lstSettings()), a.Row);
    }
    Store()->SetAsString("system=sv", "Nordlicht");
    Store()->SetAsString("system=enabled", "1");

    ASSERT_EQ(::chmod(parent.constData(), 03775), 0);
    eoApp->Init(QString());
    w->Hint_Reset();
    w->Settings_Load();
    EXPECT_EQ(Store()->LoadFolderText(), "");
    EXPECT_EQ(w->labHint_Text()->text(), kNoHints);
    ASSERT_EQ(::chmod(parent.constData(), 0700), 0);
}

TEST_F(MainWindowTest, SettingsCheckWithoutController) {
    auto* w = new wndMainWindow();
    eoWindow = w;
    w->Settings_Load();
    EXPECT_EQ(w->labHint_Text()->text(), "Anwendung ist nicht korrekt initialisiert.");
    EXPECT_EQ(TextColour(w->labHint_Text()), kRed);
    EXPECT_EQ(w->labSV()->text(), "unbekannt");
}

// ---- Settings page ----------------------------------------------------------------------------

TEST_F(MainWindowTest, SettingsListRowsAndFirstSelection) {
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1");
    lstGroupBox* list = w->lstSettings();
    const QList<MainWindowRules::ListRow> rows = MainWindowRules::Settings_Rows(true);
    ASSERT_EQ(list->Data_Count(), 22);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(list->Data_Key(i).StringValue(), rows[i].Key) << i;
    EXPECT_EQ(Selected(list), "db");
    EXPECT_TRUE(list->Data_Caption(1).endsWith("System vorübergehend ausschalten"));

    Store()->SetAsString("system=enabled", "0");
    w->Settings_Editor_List();
    EXPECT_TRUE(list->Data_Caption(1).endsWith("System einschalten"));
    EXPECT_EQ(Selected(list), "db");  // kept by key
}

TEST_F(MainWindowTest, TheRebuiltSettingsListKeepsItsScrollPosition) {
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=1");
    w->show();
    lstGroupBox* list = w->lstSettings();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    w->Settings_Editor_List();
    EXPECT_EQ(Selected(list), "db");
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(MainWindowTest, EveryItemKeyOpensItsOwnDialog) {
    wndMainWindow* w = Open();
    RegisterDialogs(DialogRegistry::Settings(), MainWindowRules::Settings_ItemKeys(), 0);
    for (const QString& key : MainWindowRules::Settings_ItemKeys()) {
        eaOpenedDialogs.clear();
        w->lstSettings()->Sel_Key(key, 0);
        w->btnSettings()->click();
        EXPECT_EQ(eaOpenedDialogs, QStringList{key});
    }
    // Group rows and no row open nothing, and the list gets the focus.
    for (const QString& key : {QStringLiteral("system"), QStringLiteral("xch"), QStringLiteral("others")}) {
        eaOpenedDialogs.clear();
        w->btnClose()->setFocus();
        w->lstSettings()->Sel_Key(key, 0);
        w->btnSettings()->click();
        EXPECT_TRUE(eaOpenedDialogs.isEmpty()) << key.toStdString();
        EXPECT_EQ(w->focusWidget(), w->lstSettings());
        EXPECT_EQ(Selected(w->lstSettings()), key);
    }
    eaOpenedDialogs.clear();
    w->btnClose()->setFocus();
    w->Settings_Editor_Call(QString());
    EXPECT_TRUE(eaOpenedDialogs.isEmpty());
    EXPECT_EQ(w->focusWidget(), w->lstSettings());

    // The solution link opens the solution dialog.
    eaOpenedDialogs.clear();
    Click(w->labSV(), QPoint(5, 5));
    EXPECT_EQ(eaOpenedDialogs, QStringList{"sv"});
}

TEST_F(MainWindowTest, ReturnEnterAndDoubleClickOpenTheSelectedRow) {
    wndMainWindow* w = Open();
    RegisterDialogs(DialogRegistry::Settings(), MainWindowRules::Settings_ItemKeys(), 0);
    lstGroupBox* list = w->lstSettings();
    w->advHeader()->Value(QStringLiteral("settings"));
    list->Sel_Key(QStringLiteral("mail"), 0);
    Key(list, Qt::Key_Return, Qt::NoModifier, "\r");
    list->Sel_Key(QStringLiteral("path"), 0);
    Key(list, Qt::Key_Enter, Qt::KeypadModifier, "\x03");
    EXPECT_EQ(eaOpenedDialogs, (QStringList{"mail", "path"}));

    list->Sel_Key(QStringLiteral("debug"), 0);
    const QRect cell = list->visualItemRect(list->currentItem());
    DoubleClick(list->viewport(), cell.center());
    EXPECT_TRUE(WaitFor([this] { return eaOpenedDialogs.size() == 3; }));
    EXPECT_EQ(eaOpenedDialogs.value(2), "debug");
}

TEST_F(MainWindowTest, ADialogConfirmedWithOKReloadsTheWindowAndCancelDoesNot) {
    wndMainWindow* w = Open("sv=Nordlicht\r\nenabled=0");
    EXPECT_EQ(w->labHint_Text()->text(), kSwitchedOff);
    EXPECT_EQ(Selected(w->lstSettings()), "enable");

    // Cancel: the dialog changed the store, but nothing is reloaded.
    RegisterDialogs(DialogRegistry::Settings(), {"enable"}, 0, [this] { Store()->SetAsString("system=enabled", "1"); });
    w->btnSettings()->click();
    EXPECT_EQ(eaOpenedDialogs, QStringList{"enable"});
    EXPECT_EQ(w->labHint_Text()->text(), kSwitchedOff);
    EXPECT_TRUE(w->lstSettings()->Data_Caption(1).endsWith("System einschalten"));

    // OK: hints reset, settings checked again, list rebuilt with the row kept.
    RegisterDialogs(DialogRegistry::Settings(), {"enable"}, 1, [this] { Store()->SetAsString("system=enabled", "1"); });
    w->btnSettings()->click();
    EXPECT_EQ(w->labHint_Text()->text(), kNoHints);
    EXPECT_EQ(TextColour(w->labHint_Text()), kGreen);
    EXPECT_TRUE(w->lstSettings()->Data_Caption(1).endsWith("System vorübergehend ausschalten"));
    EXPECT_EQ(Selected(w->lstSettings()), "enable");
    EXPECT_EQ(w->focusWidget(), w->lstSettings());
}
