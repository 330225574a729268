/*
 * Implements the application object. Register and the destructor tie it to AppAccess. Init builds
 * the settings store and controller and warns about a file that cannot be written. Quit, Terminate
 * and SIGTERM all lead to CloseAllWhenMailEnded, which closes windows from the event loop once no
 * mail send is running. The main window and the updater come from injected callbacks.
 */
#include "App.h"

#include "app/CController.h"
#include "app/CEmailSenderSMTP.h"
#include "app/MenuBars.h"
#include "app/interfaces/AppAccess.h"
#include "app/modDivers.h"
#include "settings/CSettingsIni.h"
#include "system/FileHelpers.h"
#include "system/PlatformCompat.h"
#include "system/desktop/BlockedWindowClose.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/look/modControls.h"
#include "ui/messages/dlgHelpAbout.h"
#include "ui/messages/modMsgBoxes.h"
#include "ui/messages/modPVDialogs.h"

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

App::App() = default;

App::~App() {
    // Unregisters only if still the registered object, so destroying an older App cannot clear a
    // newer registration.
    if (AppAccess::App() == this)
        AppAccess::Register(nullptr);
}

// nullptr when nothing is registered or the registered object is not an App.
App* App::Instance() { return dynamic_cast<App*>(AppAccess::App()); }

void App::Register() { AppAccess::Register(this); }

QString App::HomepageAddress() { return QStringLiteral("https://www.pedavo.de/"); }
QString App::DownloadAddress() { return QStringLiteral("https://www.pedavo.de/download/"); }
QString App::WikiPageId() { return QStringLiteral("pedavo:zusatzprogramme:service-schnittstelle:service-schnittstelle"); }

std::shared_ptr<CSettings> App::Settings_App() { return eoSettings_App; }

QString App::Settings_AppFolder() {
    // Empty when there is no store, no file, or the file has no parent folder.
    if (!eoSettings_App || !eoSettings_App->File())
        return {};
    const FolderItem folder = eoSettings_App->File().Parent();
    return folder ? folder.NativePath() : QString();
}

std::shared_ptr<CController> App::Run_GetController() { return std::make_shared<CController>(); }

void App::Init(const QString& name) {
    if (qApp)
        QApplication::setQuitOnLastWindowClosed(true);
    modControls::GTK3_GlobalStyleCSS();
    modControls::Windows_D2D_SoftwareRendering();

    eoSettings_App = std::make_shared<CSettingsIni>();
    QString fileName = name;
    eoSettings_App->SetFile(modDivers::FolderItem_INIFile(fileName));

    // The controller must exist before Settings_Open, which does nothing without one; Open also
    // stores eoSettings_App as the controller's Settings_Sys, read just below.
    eoController = Run_GetController();
    Settings_Open();

    const bool writable = eoController->Settings_Sys()->IsWritable();
    const QString problem = eoSettings_App->LoadProblemText();
    // ebNotWriteable limits the read-only warning to one per object even when Init runs again;
    // once warned, later unwritable loads show nothing, not even their load problem.
    if (!ebNotWriteable && !writable) {
        ebNotWriteable = true;
        // Why the load went wrong, if it did, comes first: it may be the reason.
        QString explanation = QStringLiteral("Bitte prüfen Sie die Benutzerrechte der Datei '") +
                              eoSettings_App->File().NativePath() + QLatin1Char('\'');
        if (!problem.isEmpty())
            explanation = problem + QStringLiteral("\n\n") + explanation;
        modMsgBoxes::MsgBox_OK_Warning(
            QStringLiteral("Einstellungsdatei schreibgeschützt"),
            QStringLiteral("Es können keine Änderungen in den Einstellungen gespeichert werden."), explanation,
            nullptr);
    } else if (writable && !problem.isEmpty()) {
        // Why the settings file could not be read, or an entry beside it that
        // shows it half-written (a file that cannot be written is warned
        // about above); the controller has logged it in "Fehler".
        modMsgBoxes::MsgBox_OK_Warning(QStringLiteral("Einstellungsdatei"), problem, QString(), nullptr);
    }
}

void App::Settings_Open() {
    if (eoController)
        eoController->Open(eoSettings_App);
}

// Returns 0 when no update runner has been plugged in.
qint64 App::App_Update() { return eoUpdateRunner ? eoUpdateRunner(true) : 0; }

QWidget* App::ActiveWindow() { return eoMainWindow ? eoMainWindow() : nullptr; }
QWidget* App::AppWindow() { return ActiveWindow(); }
QWidget* App::Wnd() { return ActiveWindow(); }

void App::Log(const QString& text, bool flag) { AppObjectBase::Log(text, flag); }

void App::Event_Open() { Init(QString()); }

void App::Event_Close() { Log(Title() + QStringLiteral(" beendet"), false); }

void App::Quit() { CloseAllWhenMailEnded(false); }

void App::Terminate() { CloseAllWhenMailEnded(true); }

void App::CloseAllWhenMailEnded(bool force) {
    // Set first, so Quitting() is already true while the close waits for the mail to end.
    ebQuitting = true;
    // The windows are closed from the event loop, after the handler that
    // asked has returned; a Send given up here returns first, and its dialog
    // lets go of its close lock before the loop runs again.
    CEmailSenderSMTP::AbandonRunning();
    // A 0 ms timer runs only after the current handler has returned to the event loop.
    QTimer::singleShot(0, this, [this, force] {
        // While a send still runs, this checks again every 10 ms, re-entering this method, which
        // abandons it again.
        if (CEmailSenderSMTP::Running()) {
            QTimer::singleShot(10, this, [this, force] { CloseAllWhenMailEnded(force); });
            return;
        }
        // Windows may refuse to close; only with force does the loop end anyway.
        QApplication::closeAllWindows();
        if (force)
            QCoreApplication::exit(0);
    });
}

namespace {
// Read end [0] and write end [1] of the self-pipe; -1 means not created yet.
int gTerminationPipe[2] = {-1, -1};

void onTermination(int) {
    // The handler can interrupt any code, so errno is restored; write is one of the calls allowed
    // in a signal handler.
    const int saved = errno;
    const char byte = 1;
    // The result is ignored: if the non-blocking pipe is full, a byte is already pending and the
    // notifier will still fire.
    [[maybe_unused]] const ssize_t written = ::write(gTerminationPipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

void App::ListenForQuit() {
    BlockedWindowClose::SetHandler([this](QWindow*) {
        if (CEmailSenderSMTP::Running())
            Quit();
    });
    // An existing pipe makes a second call return here without installing the signal handler
    // twice; if pipe2 fails, SIGTERM keeps its default action.
    if (gTerminationPipe[0] >= 0 || ::pipe2(gTerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The handler only writes a byte; the quit itself runs in the event loop.
    auto* notifier = new QSocketNotifier(gTerminationPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // Drains every pending byte (the read end is non-blocking, so the loop stops when empty);
        // several signals thus give one Terminate and the notifier does not fire again at once.
        while (::read(gTerminationPipe[0], &byte, 1) > 0) {
        }
        Terminate();
    });
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Once: a second SIGTERM finds the default action and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
}

bool App::_mniExtrasUpdate_Action() {
    // The updater's result is dropped; the menu item counts as handled.
    App_Update();
    return true;
}

bool App::_mniHelpAbout_Action() {
    modSystem::WaitCursor_Start();
    modPVDialogs::Dialog_Show(dlgHelpAbout::Instance(), 0, nullptr);
    return true;
}

bool App::_mniHelpDownload_Action() {
    modSystem::Call_Homepage(DownloadAddress());
    return true;
}

bool App::_mniHelpHomepage_Action() {
    modSystem::Call_Homepage(HomepageAddress());
    return true;
}

bool App::_mniHelpWiki_Action() {
    modSystem::Call_Wiki(WikiPageId());
    return true;
}

void App::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    // The name is recorded even when the bar has no such item, and the handler's bool result is
    // discarded.
    eaMenuHandlerNames << itemName;
    if (QAction* item = mnuMainMenuBar()->Item(itemName))
        connect(item, &QAction::triggered, this, [handler] { handler(); });
}
