#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "app/interfaces/AppInterfaces.h"
#include "system/FileHelpers.h"
#include "system/FolderItem.h"
#include "windows/main/MainWindowAccess.h"

class CData;
class CSettings;
class QAction;
class QFrame;
class QTimer;
class advPageHeader;
class advPagePanel;
class btnPushButton;
class labLabel;
class labLink;
class labSubtitle;
class lstGroupBox;
class lstListBox;
class lstPopup;
namespace modFiles {
struct FolderScan;
class FolderScanner;
}  // namespace modFiles

// The program's main window: the hint line above four pages ("Übersicht",
// "Einstellungen", "Ordner", "Eigenständige Aufgaben") and the Close button.
//
// One shared instance (Shared()); the application's start-up makes it before
// the window is shown, and showing it the first time runs Init, which reads
// the service settings through App::Controller(). Init runs again when
// another configuration file is chosen on the overview page.
//
// The client area is 540 x 580 below the menu bar, fixed in size, with close
// and minimise buttons only. Controls sit at their design positions, given
// from the top left of that area.
//
// Every 10 s (once Init has ended) the refresh timer counts the input files,
// rebuilds the task list when it is empty, and lists the chosen working
// folder while "Ordner" is the current page. The count and the listing come
// from passes on a worker thread (modFiles::FolderScanner) and are shown when
// they arrive.
//
// Settings and task dialogs are found by row key in DialogRegistry (the
// dialog libraries sit above this one) and shown modally; App::ModalResult
// above 0 after the dialog makes the window check the settings again.
//
// Main thread only, but for the folder passes. The window catches no failure:
// what a handler throws reaches the application's event-level catch.
class wndMainWindow final : public QMainWindow, public infWnd, public infMainWindow {
    Q_OBJECT
public:
    wndMainWindow();
    ~wndMainWindow() override;

    // The open main window, or a new one.
    static wndMainWindow* Shared();
    // The open main window; nullptr when none is open.
    static wndMainWindow* Existing();

    // Height and width of the client area below the menu bar.
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 580;
    static constexpr int kRefreshIntervalMs = 10000;

    // ---- infMainWindow ------------------------------------------------------------
    QWidget* Window() override { return this; }
    std::shared_ptr<CData> Data() const override { return eoData; }
    std::shared_ptr<CSettings> Settings_Task() const override { return eoSettings_Task; }
    lstPopup* lstTasks() const override { return Pages()->eoTasks; }
    void Data_Load(bool full) override;

    // ---- infWnd: both answer none -------------------------------------------------
    std::shared_ptr<infModule> Module_Current() override { return nullptr; }
    std::shared_ptr<CProgress> Progress() override { return nullptr; }

    // ---- Frame ----------------------------------------------------------------------
    // The start-up of the pages: header, title and stage label, settings list,
    // settings check, configuration list, folder list, full data refresh,
    // then the refresh timer. Does nothing while it runs already. The guard
    // is cleared however Init ends; a failure still reaches the caller.
    void Init();
    bool IsIniting() const { return ebIsIniting; }
    // Runs work that the first picture does not need after the window's
    // first paint, beside the pages built then; at once when that has passed.
    void Call_AfterFirstPaint(std::function<void()> work);
    // The current look's window background; redraws the page header.
    void Style_Init();
    // The key of the current page as text ("" when none).
    QString Page_Current() const;

    // ---- Overview page and hint line ----------------------------------------------
    void Hint_Reset();
    // Shows a hint of level 0 (no findings, green), 1 (hint, blue) or 2
    // (error, red); a lower level than the current one, or the same level 1
    // or above, changes nothing. A text longer than the line has room for
    // has its paths shortened in their middle ("…"), keeping each file's
    // name, as far as needed; where that is not enough it is also cut at a
    // blank and ended by "…". Such a text is the line's tooltip in whole,
    // followed by tip (a notice the hint keeps off the line) where given.
    void Hint_Show(qint64 level, const QString& text, const QString& tip = QString());
    qint64 Hint_TypeCurrent() const { return eiHint_TypeCurrent; }
    // Fills the configuration list once per window.
    void Load_Ini();
    FolderItem Folder_Input() const { return eoFolder_Input; }

    // ---- Settings check --------------------------------------------------------------
    void Settings_Load();

    // ---- Settings page ----------------------------------------------------------------
    void Settings_Editor_List();
    void Settings_Editor_Call(const QString& key);

    // ---- Service start -------------------------------------------------------------
    // The console service program; none when it is missing.
    FolderItem Get_ServiceProgram() const;

    // ---- Folders page -----------------------------------------------------------------
    void Files_Init();
    void Files_Load(const QString& address);

    // ---- Tasks page ---------------------------------------------------------------------
    void Task_Settings_Load();
    void Task_Settings_List();
    void Task_Settings_Call(const QString& key);

    // ---- Controls ---------------------------------------------------------------------
    labSubtitle* labHinweise() const { return eoHinweise; }
    labLabel* labHint_Text() const { return eoHint_Text; }
    btnPushButton* btnClose() const { return eoClose; }
    QTimer* advRefreshTimer() const { return eoRefreshTimer; }
    modFiles::FolderScanner* advFolderScanner() const { return eoScanner; }
    advPageHeader* advHeader() const { return eoHeader; }
    advPagePanel* advTabs() const { return eoTabs; }
    labLabel* labLabel1() const { return eoLabel1; }
    labLink* labSV() const { return eoSV; }
    labLabel* labLabel4() const { return eoLabel4; }
    labLabel* labInputFiles() const { return eoInputFiles; }
    labLabel* lblConfigs() const { return eoConfigsLabel; }
    lstPopup* lstConfigs() const { return eoConfigs; }
    labLabel* labWiki() const { return eoWiki; }
    btnPushButton* btnWiki() const { return eoWikiButton; }
    btnPushButton* btnUpdate() const { return eoUpdate; }
    lstGroupBox* lstSettings() const { return Pages()->eoSettings; }
    btnPushButton* btnExecute() const { return Pages()->eoExecute; }
    btnPushButton* btnSettings() const { return Pages()->eoSettingsButton; }
    btnPushButton* btnFileOpen() const { return Pages()->eoFileOpen; }
    lstListBox* lstFiles() const { return Pages()->eoFiles; }
    labLabel* labFiles() const { return Pages()->eoFilesLabel; }
    btnPushButton* btnFolderOpen() const { return Pages()->eoFolderOpen; }
    lstPopup* lstFolder() const { return Pages()->eoFolder; }
    labLabel* labLabel5() const { return Pages()->eoLabel5; }
    btnPushButton* btnAddTask() const { return Pages()->eoAddTask; }
    lstGroupBox* lstTaskSettings() const { return Pages()->eoTaskSettings; }
    btnPushButton* btnExecuteTask() const { return Pages()->eoExecuteTask; }
    btnPushButton* btnTaskSettings() const { return Pages()->eoTaskSettingsButton; }
    QFrame* sepEnd() const { return eoSepEnd; }
    labSubtitle* labBetaInfo() const { return eoBetaInfo; }

    // The item of that name in the window's menu bar; nullptr when none.
    QAction* MenuItem(const QString& name) const;
    QAction* mniFolder() const;
    QAction* mniFolder_Programm() const;
    QAction* mniFolder_Settings() const;

    // ---- Menu handlers (answer true: handled) --------------------------------------
    bool _mniFolder_Programm_Action();
    bool _mniFolder_Settings_Action();

    // The window's events.
    void Event_Open();
    void Event_Close();
    void Event_ScaleFactorChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    // The pages "Einstellungen", "Ordner" and "Eigenständige Aufgaben" are
    // built right after the window's first paint, or at their first use if
    // that comes earlier. Once Init has run, building them runs Init's steps
    // for them in Init's order: settings list, the settings check's row,
    // folder list, task list.
    void _CreatePages();
    void Pages_Ensure();
    bool Pages_Built() const { return eoSettings != nullptr; }
    // The pages, built if need be (for the accessors).
    wndMainWindow* Pages() const;
    void AddMenuHandlers();

    // Handlers of the controls.
    void btnClose_Action();
    void advRefreshTimer_Action();
    void advHeader_OnChanged(const QString& key);
    bool labSV_OnClick();
    void lstConfigs_OnKeyChanged();
    void btnWiki_Action();
    void btnUpdate_Action();
    void lstSettings_DoubleClick();
    bool lstSettings_OnKeyDown(const QString& key);
    void btnExecute_Action();
    void btnSettings_Action();
    void btnFileOpen_Action();
    void lstFiles_DoubleClick();
    void btnFolderOpen_Action();
    void lstFolder_OnKeyChanged();
    void lstTasks_OnKeyChanged();
    void btnAddTask_Action();
    void lstTaskSettings_DoubleClick();
    bool lstTaskSettings_OnKeyDown(const QString& key);
    bool lstTaskSettings_CellClick();
    void btnExecuteTask_Action();
    void btnTaskSettings_Action();
    // A click or key in the task settings list makes its button usable.
    void UseTaskSettings();

    // The pages' panels and the client area.
    QWidget* eoArea = nullptr;
    QWidget* Page(int index) const;

    std::shared_ptr<CData> eoData;
    bool ebIsIniting = false;
    bool ebOpened = false;
    bool ebAppearanceConnected = false;
    bool ebQuitting = false;
    qint64 eiHint_TypeCurrent = -1;
    FolderItem eoFolder_Input;
    std::shared_ptr<CSettings> eoSettings_Task;
    // The folder of the last listing on the page "Ordner".
    FolderItem eoFolder_Listed;
    // The passes over the input folder (its count) and over the folder of
    // the page "Ordner" run on the scanner's worker thread; both ask for the
    // first names the page lists, so the input folder's count and its
    // listing share one pass. The worker stops when the window closes.
    static constexpr qsizetype kMaxFolderNames = 100;
    static constexpr int kLaneInputCount = 0;
    static constexpr int kLaneFolderPage = 1;
    modFiles::FolderScanner* eoScanner = nullptr;
    // Fills the page "Ordner" from a pass over the listed folder.
    void Files_Show(const modFiles::FolderScan& scan);
    // The input count waits for the window's first paint: the first picture
    // shows "unbekannt", the count follows from the event loop.
    bool ebPainted = false;
    bool ebInputCountDue = false;
    bool ebAfterPaintDone = false;
    QList<std::function<void()>> eaAfterFirstPaint;
    void AfterFirstPaint();
    void InputFiles_Show();
    // The task list of the data refresh (full: also when it holds rows).
    void Tasks_Load(bool full);
    // What the start-up found for the page "Einstellungen": the settings
    // check's row, the settings file and the service program (tooltips).
    bool ebInitDone = false;
    QString esCheckRow;
    QString esSettingsFileTip;
    QString esServiceProgramTip;
    void Settings_Load_Page();
    // The chosen task file is missing; its button waits for a task that loads.
    bool ebTaskMissing = false;
    bool ebTaskSettingsUsed = false;

    labSubtitle* eoHinweise = nullptr;
    labLabel* eoHint_Text = nullptr;
    btnPushButton* eoClose = nullptr;
    QTimer* eoRefreshTimer = nullptr;
    advPageHeader* eoHeader = nullptr;
    advPagePanel* eoTabs = nullptr;
    labLabel* eoLabel1 = nullptr;
    labLink* eoSV = nullptr;
    labLabel* eoLabel4 = nullptr;
    labLabel* eoInputFiles = nullptr;
    labLabel* eoConfigsLabel = nullptr;
    lstPopup* eoConfigs = nullptr;
    labLabel* eoWiki = nullptr;
    btnPushButton* eoWikiButton = nullptr;
    btnPushButton* eoUpdate = nullptr;
    lstGroupBox* eoSettings = nullptr;
    btnPushButton* eoExecute = nullptr;
    btnPushButton* eoSettingsButton = nullptr;
    btnPushButton* eoFileOpen = nullptr;
    lstListBox* eoFiles = nullptr;
    labLabel* eoFilesLabel = nullptr;
    btnPushButton* eoFolderOpen = nullptr;
    lstPopup* eoFolder = nullptr;
    labLabel* eoLabel5 = nullptr;
    lstPopup* eoTasks = nullptr;
    btnPushButton* eoAddTask = nullptr;
    lstGroupBox* eoTaskSettings = nullptr;
    btnPushButton* eoExecuteTask = nullptr;
    btnPushButton* eoTaskSettingsButton = nullptr;
    QFrame* eoSepEnd = nullptr;
    labSubtitle* eoBetaInfo = nullptr;
};
