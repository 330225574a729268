// The frame of the main window: construction, the controls of all four pages,
// the start-up Init, the refresh timer, page changes, closing, appearance and
// scale-factor changes, the window's two menu handlers and its shared instance.
#include "wndMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "app/App.h"
#include "app/CData.h"
#include "app/MenuBars.h"
#include "app/interfaces/AppAccess.h"
#include "app/modDivers.h"
#include "system/FileHelpers.h"
#include "system/FolderScan.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/advPageHeader.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"
#include "system/desktop/DesktopServices.h"

namespace {

QPointer<wndMainWindow> gShared;

// The page panel's top in the client area: page controls are given from the
// top left of the client area, like every other control of the window.
constexpr int kPageTop = 120;

// Opens a control (its defaults, the common font among them) and makes its
// font bold; the defaults would otherwise replace the bold font at the first show.
template <class Control>
void OpenBold(Control* control) {
    control->Open();
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
}

// Gives a control its object name.
template <class Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Puts a control at its design rectangle (client-area coordinates) inside
// its parent, the client area or a page of the panel.
template <class Control>
Control* Place(Control* control, bool onPage, int left, int top, int width, int height) {
    control->setGeometry(left, onPage ? top - kPageTop : top, width, height);
    return control;
}

}  // namespace

wndMainWindow::wndMainWindow() : QMainWindow(nullptr) {
    // Fonts and row heights of the control library follow the screen.
    if (qApp)
        modControls::GlobalScaleFactor(qApp->devicePixelRatio());
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            ebQuitting = true;
            eoScanner->Stop();
        });
    gShared = this;
}

wndMainWindow::~wndMainWindow() {
    // Nothing the worker finds reaches a control after this: the worker has
    // ended, or was let go with a pass stuck in the kernel.
    eoScanner->Stop();
    if (gShared == this)
        gShared = nullptr;
}

wndMainWindow* wndMainWindow::Shared() {
    if (!gShared)
        new wndMainWindow();
    return gShared;
}

wndMainWindow* wndMainWindow::Existing() {
    return gShared;
}

namespace MainWindowAccess {
infMainWindow* wndMainWindow() {
    return ::wndMainWindow::Shared();
}
infMainWindow* Existing() {
    return ::wndMainWindow::Existing();
}
}  // namespace MainWindowAccess

// ---- Construction -------------------------------------------------------------------

void wndMainWindow::Layout() {
    setMenuBar(mnuMainMenuBar());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Pedavo - Service"));
    eoArea = new QWidget(this);
    eoArea->setObjectName(QStringLiteral("wndMainWindow_Area"));
    eoArea->setFixedSize(kWidth, kHeight);
    setCentralWidget(eoArea);
    // The menu bar comes on top of the fixed client area; the window cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setAutoFillBackground(true);
}

void wndMainWindow::CreateControls() {
    _CreateControls0();
    _CreateControls1();
}

QWidget* wndMainWindow::Page(int index) const {
    return eoTabs->widget(index);
}

void wndMainWindow::_CreateControls0() {
    QWidget* area = eoArea;

    // Hint area.
    eoHinweise = Place(Named(new labSubtitle(area), "labHinweise"), false, 20, 14, 300, 20);
    eoHinweise->setText(QStringLiteral("Hinweise"));
    OpenBold(eoHinweise);
    eoHint_Text = Place(Named(new labLabel(area), "labHint_Text"), false, 20, 40, 500, 40);
    eoHint_Text->setText(QStringLiteral("Konfiguration wird geladen..."));
    eoHint_Text->setWordWrap(true);
    eoHint_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    eoHint_Text->TextColor(Color(128, 128, 128));

    eoClose = Place(Named(new btnPushButton(area), "btnClose"), false, 420, 540, 100, 24);
    eoClose->setText(QStringLiteral("S&chliessen"));
    eoClose->setDefault(true);
    eoClose->Action = [this] { btnClose_Action(); };

    eoRefreshTimer = new QTimer(this);
    eoRefreshTimer->setObjectName(QStringLiteral("advRefreshTimer"));
    eoRefreshTimer->setInterval(kRefreshIntervalMs);
    eoRefreshTimer->setSingleShot(false);
    connect(eoRefreshTimer, &QTimer::timeout, this, [this] { advRefreshTimer_Action(); });
    eoScanner = new modFiles::FolderScanner(this);

    eoHeader = Place(Named(new advPageHeader(area), "advHeader"), false, 0, 90, kWidth, 25);
    eoHeader->setFocusPolicy(Qt::NoFocus);
    eoHeader->setAttribute(Qt::WA_TranslucentBackground);
    eoHeader->OnChanged = [this](advPageHeader*, const Variant& key, qint64) {
        advHeader_OnChanged(key.StringValue());
    };

    eoTabs = Place(Named(new advPagePanel(area), "advTabs"), false, 0, kPageTop, kWidth, 410);
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("advTabs_Page%1").arg(i));
        eoTabs->addWidget(page);
    }
    eoTabs->setCurrentIndex(0);

    // "Übersicht".
    QWidget* overview = Page(0);
    eoLabel1 = Place(Named(new labLabel(overview), "labLabel1"), true, 20, 130, 180, 20);
    eoLabel1->setText(QStringLiteral("Schulverwaltungslösung:"));
    eoSV = Place(Named(new labLink(overview), "labSV"), true, 210, 130, 310, 20);
    eoSV->Text(QStringLiteral("unbekannt"));
    OpenBold(eoSV);
    eoSV->OnClick = [this] { return labSV_OnClick(); };
    eoLabel4 = Place(Named(new labLabel(overview), "labLabel4"), true, 20, 170, 180, 20);
    eoLabel4->setText(QStringLiteral("Dateien im Eingang:"));
    eoInputFiles = Place(Named(new labLabel(overview), "labInputFiles"), true, 210, 170, 310, 20);
    eoInputFiles->setText(QStringLiteral("unbekannt"));
    OpenBold(eoInputFiles);
    eoInputFiles->TextColor(Color(64, 128, 0));
    eoConfigsLabel = Place(Named(new labLabel(overview), "lblConfigs"), true, 20, 210, 180, 20);
    eoConfigsLabel->setText(QStringLiteral("Konfigurationsdatei:"));
    eoConfigsLabel->hide();
    eoConfigs = Place(Named(new lstPopup(overview), "lstConfigs"), true, 210, 210, 310, 24);
    eoConfigs->HelpTagWithValue = true;
    eoConfigs->hide();
    eoConfigs->OnKeyChanged = [this] { lstConfigs_OnKeyChanged(); };
    eoWiki = Place(Named(new labLabel(overview), "labWiki"), true, 20, 440, 500, 45);
    eoWiki->setText(QStringLiteral(
        "Ausführliche Anleitungen und Hilfestellungen zur Datenschnittstelle finden Sie auf unserem Wiki."));
    eoWiki->setToolTip(QStringLiteral("Das Wiki von Pedavo Service aufrufen.."));
    eoWiki->setWordWrap(true);
    eoWiki->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    eoWikiButton = Place(Named(new btnPushButton(overview), "btnWiki"), true, 20, 495, 180, 24);
    eoWikiButton->setText(QStringLiteral("&Anleitung öffnen"));
    eoWikiButton->setToolTip(QStringLiteral("Online-Anleitung (Wiki) auf unserer Website öffnen."));
    eoWikiButton->Action = [this] { btnWiki_Action(); };
    eoUpdate = Place(Named(new btnPushButton(overview), "btnUpdate"), true, 340, 495, 180, 24);
    eoUpdate->setText(QStringLiteral("&Update suchen...."));
    eoUpdate->setToolTip(
        QStringLiteral("Auf neues Update prüfen und allenfalls aktuelle Programmversion installieren."));
    eoUpdate->Action = [this] { btnUpdate_Action(); };

    eoSepEnd = Place(Named(new QFrame(area), "sepEnd"), false, 0, 530, kWidth, 4);
    eoSepEnd->setFrameShape(QFrame::HLine);
    eoSepEnd->setFrameShadow(QFrame::Sunken);
}

void wndMainWindow::_CreateControls1() {
    eoBetaInfo = Place(new labSubtitle(eoArea), false, 320, 14, 200, 20);
    eoBetaInfo->setObjectName(QStringLiteral("labBetaInfo"));
    eoBetaInfo->setText(QStringLiteral("Beta"));
    OpenBold(eoBetaInfo);
    eoBetaInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eoBetaInfo->hide();
}

void wndMainWindow::_CreatePages() {
    // "Einstellungen".
    QWidget* settings = Page(1);
    eoSettings = Place(Named(new lstGroupBox(settings), "lstSettings"), true, 20, 130, 500, 355);
    eoSettings->Ident = 16;
    eoSettings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    eoSettings->DoubleClick = [this] { lstSettings_DoubleClick(); };
    eoSettings->OnKeyDown = [this](const QString& key) { return lstSettings_OnKeyDown(key); };
    eoExecute = Place(Named(new btnPushButton(settings), "btnExecute"), true, 20, 495, 180, 24);
    eoExecute->setText(QStringLiteral("Abgleich einmalig &starten"));
    eoExecute->setToolTip(QStringLiteral("Datenabgleich gemäss Einstellungen nun ausführen."));
    eoExecute->Action = [this] { btnExecute_Action(); };
    eoSettingsButton = Place(Named(new btnPushButton(settings), "btnSettings"), true, 340, 495, 180, 24);
    eoSettingsButton->setText(QStringLiteral("&Einstellung ändern..."));
    eoSettingsButton->Action = [this] { btnSettings_Action(); };

    // "Ordner".
    QWidget* files = Page(2);
    eoFileOpen = Place(Named(new btnPushButton(files), "btnFileOpen"), true, 340, 495, 180, 24);
    eoFileOpen->setText(QStringLiteral("&Datei öffnen"));
    eoFileOpen->Action = [this] { btnFileOpen_Action(); };
    eoFiles = Place(Named(new lstListBox(files), "lstFiles"), true, 20, 195, 500, 290);
    eoFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    eoFiles->DoubleClick = [this] { lstFiles_DoubleClick(); };
    eoFilesLabel = Place(Named(new labLabel(files), "labFiles"), true, 20, 170, 500, 20);
    eoFilesLabel->setText(QStringLiteral("Keine Dateien:"));
    eoFolderOpen = Place(Named(new btnPushButton(files), "btnFolderOpen"), true, 390, 130, 130, 24);
    eoFolderOpen->setText(QStringLiteral("&Ordner öffnen"));
    eoFolderOpen->setToolTip(QStringLiteral("Ordnerinhalt öffnen."));
    eoFolderOpen->Action = [this] { btnFolderOpen_Action(); };
    eoFolder = Place(Named(new lstPopup(files), "lstFolder"), true, 20, 130, 240, 24);
    eoFolder->HelpTagWithValue = true;
    OpenBold(eoFolder);
    eoFolder->OnKeyChanged = [this] { lstFolder_OnKeyChanged(); };

    // "Eigenständige Aufgaben".
    QWidget* tasks = Page(3);
    eoLabel5 = Place(Named(new labLabel(tasks), "labLabel5"), true, 20, 130, 100, 20);
    eoLabel5->setText(QStringLiteral("Aufgaben-Datei:"));
    eoTasks = Place(Named(new lstPopup(tasks), "lstTasks"), true, 132, 130, 220, 24);
    eoTasks->HelpTagWithValue = true;
    eoTasks->setEnabled(false);
    eoTasks->OnKeyChanged = [this] { lstTasks_OnKeyChanged(); };
    eoAddTask = Place(Named(new btnPushButton(tasks), "btnAddTask"), true, 390, 130, 130, 24);
    eoAddTask->setText(QStringLiteral("Neue Aufgabe"));
    eoAddTask->Action = [this] { btnAddTask_Action(); };
    eoTaskSettings = Place(Named(new lstGroupBox(tasks), "lstTaskSettings"), true, 20, 175, 500, 310);
    eoTaskSettings->Ident = 16;
    eoTaskSettings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    eoTaskSettings->DoubleClick = [this] { lstTaskSettings_DoubleClick(); };
    eoTaskSettings->OnKeyDown = [this](const QString& key) { return lstTaskSettings_OnKeyDown(key); };
    eoTaskSettings->CellClick = [this](qint64, qint64, qint64, qint64) { return lstTaskSettings_CellClick(); };
    eoExecuteTask = Place(Named(new btnPushButton(tasks), "btnExecuteTask"), true, 20, 495, 180, 24);
    eoExecuteTask->setText(QStringLiteral("Aufgabe einmalig &starten"));
    eoExecuteTask->setToolTip(QStringLiteral("Ausgewählte Aufgabe nun ausführen."));
    eoExecuteTask->setEnabled(false);
    eoExecuteTask->Action = [this] { btnExecuteTask_Action(); };
    eoTaskSettingsButton = Place(Named(new btnPushButton(tasks), "btnTaskSettings"), true, 340, 495, 180, 24);
    eoTaskSettingsButton->setText(QStringLiteral("&Einstellung ändern..."));
    eoTaskSettingsButton->setEnabled(false);
    eoTaskSettingsButton->Action = [this] { btnTaskSettings_Action(); };

    // Controls made for a page on screen are shown with it.
    for (int i = 1; i < eoTabs->count(); ++i) {
        QWidget* page = Page(i);
        if (!page->isVisible())
            continue;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
    }
}

void wndMainWindow::Pages_Ensure() {
    if (Pages_Built())
        return;
    _CreatePages();
    if (!ebInitDone)
        return;
    // Init's steps for these pages, in Init's order.
    Settings_Editor_List();
    Settings_Load_Page();
    Files_Init();
    Tasks_Load(true);
}

wndMainWindow* wndMainWindow::Pages() const {
    auto* window = const_cast<wndMainWindow*>(this);
    window->Pages_Ensure();
    return window;
}

void wndMainWindow::AddMenuHandlers() {
    if (QAction* item = mniFolder_Programm())
        connect(item, &QAction::triggered, this, [this] { _mniFolder_Programm_Action(); });
    if (QAction* item = mniFolder_Settings())
        connect(item, &QAction::triggered, this, [this] { _mniFolder_Settings_Action(); });
}

QAction* wndMainWindow::MenuItem(const QString& name) const {
    auto* bar = qobject_cast<MainMenuBar*>(menuBar());
    return bar ? bar->Item(name) : nullptr;
}
QAction* wndMainWindow::mniFolder() const {
    return MenuItem(QStringLiteral("mniFolder"));
}
QAction* wndMainWindow::mniFolder_Programm() const {
    return MenuItem(QStringLiteral("mniFolder_Programm"));
}
QAction* wndMainWindow::mniFolder_Settings() const {
    return MenuItem(QStringLiteral("mniFolder_Settings"));
}

// ---- Events --------------------------------------------------------------------------

void wndMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (ebOpened)
        return;
    ebOpened = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this](QScreen*) { Event_ScaleFactorChanged(); });
    Event_Open();
}

void wndMainWindow::closeEvent(QCloseEvent* event) {
    Event_Close();
    QMainWindow::closeEvent(event);
}

bool wndMainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && !ebPainted) {
        ebPainted = true;
        // Behind the paint that is delivered now, so it reaches the screen
        // first: the input count; then, one turn of the event loop later so
        // that whatever came in meanwhile goes first, the pages the first
        // picture does not show.
        QTimer::singleShot(0, this, [this] {
            if (ebInputCountDue)
                InputFiles_Show();
            QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
        });
    }
    // A switch of the system appearance reaches the window as a change of
    // the application palette.
    if (event->type() == QEvent::ApplicationPaletteChange && ebAppearanceConnected)
        Style_Init();
    return handled;
}

void wndMainWindow::Call_AfterFirstPaint(std::function<void()> work) {
    if (!work)
        return;
    if (ebAfterPaintDone)
        work();
    else
        eaAfterFirstPaint.append(std::move(work));
}

void wndMainWindow::AfterFirstPaint() {
    Pages_Ensure();
    ebAfterPaintDone = true;
    const QList<std::function<void()>> due = std::exchange(eaAfterFirstPaint, {});
    for (const auto& work : due) work();
}

void wndMainWindow::Event_Open() {
    ebAppearanceConnected = true;
    Init();
}

void wndMainWindow::Event_Close() {
    ebAppearanceConnected = false;
    eoScanner->Stop();
}

void wndMainWindow::Event_ScaleFactorChanged() {
    modControls::GlobalScaleFactor(devicePixelRatioF());
}

// ---- Start-up ---------------------------------------------------------------------------

void wndMainWindow::Init() {
    if (ebIsIniting)
        return;
    ebIsIniting = true;
    // Cleared however Init ends, so one failing start-up does not block every
    // later configuration switch; the failure itself goes on to the caller.
    struct Guard {
        bool& Flag;
        ~Guard() { Flag = false; }
    } guard{ebIsIniting};

    // What the passes of another configuration would report is not shown;
    // a running pass stops at its next entry. The overview shows "unbekannt"
    // until this configuration's count arrives, as at start-up, never the
    // count of the configuration before under the new name.
    eoScanner->Cancel();
    eoInputFiles->setText(QStringLiteral("unbekannt"));
    eoData = std::make_shared<CData>();
    Style_Init();

    // Every start-up opens on "Übersicht": the header selects the page of
    // the panel's current one.
    eoTabs->setCurrentIndex(0);
    eoHeader->Update_Start(true);
    eoHeader->DeltaLeft = 20;
    eoHeader->Clear();
    eoHeader->Pages(eoTabs);
    eoHeader->Page_Add(QStringLiteral("overview"), QStringLiteral("Übersicht"), 0, true);
    eoHeader->Page_Add(QStringLiteral("settings"), QStringLiteral("Einstellungen"), 1, true);
    eoHeader->Page_Add(QStringLiteral("files"), QStringLiteral("Ordner"), 2, true);
    eoHeader->Page_Add(QStringLiteral("tasks"), QStringLiteral("Eigenständige Aufgaben"), 3, true);
    eoHeader->Update_Stop();

    Hint_Reset();
    setWindowTitle(modSystem::App_VLMTitle(false) + QLatin1Char(' ') + modSystem::App_Version(true, false));

    const infApp* app = AppAccess::App();
    const qint64 stage = app ? app->AppVersion().StageCode : VersionData::ThisBuild().StageCode;
    if (stage != VersionData::kStageFinal) {
        eoBetaInfo->setText(modSystem::App_StageCode(false, false));
        eoBetaInfo->TextColor(modColors::Color_GrayDark_Text());
        eoBetaInfo->show();
    } else {
        eoBetaInfo->setText(QString());
        eoBetaInfo->hide();
    }

    const FolderItem program = Get_ServiceProgram();
    // Shown on the page "Einstellungen" by the settings check's step.
    if (program)
        esServiceProgramTip = program.NativePath();

    // Before the first paint the steps of the pages not yet built wait for
    // them (Pages_Ensure); what the overview shows is done now.
    Settings_Editor_List();
    Settings_Load();
    Load_Ini();
    Files_Init();
    Data_Load(true);
    ebInitDone = true;

    eoRefreshTimer->setSingleShot(false);
    eoRefreshTimer->start();
}

void wndMainWindow::Style_Init() {
    QPalette colours = palette();
    const Color background = modControls::Style_Current_WindowBackgroundColor();
    colours.setColor(QPalette::Window, QColor(background.Red, background.Green, background.Blue));
    setPalette(colours);
    setAutoFillBackground(true);
    eoHeader->update();
}

QString wndMainWindow::Page_Current() const {
    return eoHeader->Value().StringValue();
}

// ---- Handlers of the frame -------------------------------------------------------------------

void wndMainWindow::btnClose_Action() {
    QCoreApplication::exit(0);
}

void wndMainWindow::advRefreshTimer_Action() {
    Data_Load(false);
    if (Page_Current() == QLatin1String("files") && Pages_Built())
        Files_Load(eoFolder->Data_Key(-1).StringValue());
}

void wndMainWindow::advHeader_OnChanged(const QString& key) {
    if (key != QLatin1String("overview"))
        Pages_Ensure();
    if (key == QLatin1String("files"))
        Files_Load(eoFolder->Data_Key(-1).StringValue());
}

bool wndMainWindow::_mniFolder_Programm_Action() {
    modFiles::ShowExplorer(modFiles::FolderItem_App());
    return true;
}

bool wndMainWindow::_mniFolder_Settings_Action() {
    QString name;
    modFiles::ShowExplorer(modDivers::FolderItem_INIFile(name));
    return true;
}
