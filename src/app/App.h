#pragma once

#include "app/interfaces/AppObjectBase.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CController;
class CSettingsIni;
class QAction;

// The application object: binds the service's settings file and the controller
// that every window reaches through Controller(), answers infApp for shared
// code, and carries the result channel ModalResult of the settings and task
// dialogs. Exactly one instance exists while the program runs (Instance()).
//
// The main window and the self-update wizard sit above this library; the
// program's entry plugs them in through SetMainWindowAccessor and
// SetUpdateRunner.
class App final : public QObject, public AppObjectBase {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The registered application object (AppAccess::App() when that is an
    // App); nullptr before start-up registers it.
    static App* Instance();
    // Registers this object with AppAccess; the destructor unregisters it.
    void Register();

    // Result of the last settings or task dialog: 0 not confirmed, 1 OK.
    qint64 ModalResult = 0;

    // Binds the settings file of that name in the program folder ("" means
    // "Pedavo_Service.ini") to a new store, makes and opens a new controller,
    // and warns once per run when the file cannot be written.
    void Init(const QString& name);
    // Opens the controller again with the application's store.
    void Settings_Open();
    std::shared_ptr<CController> Controller() const { return eoController; }
    std::shared_ptr<CSettings> Settings_App() override;
    QString Settings_AppFolder() override;

    // Shows the self-update wizard, started by the user; its result.
    qint64 App_Update();

    // The main window (its shared instance, made at first use).
    QWidget* ActiveWindow() override;
    QWidget* AppWindow() override;
    QWidget* Wnd();

    // No application log file is ever set, so nothing is written; the line
    // goes to the log sink of AppObjectBase (tests).
    void Log(const QString& text, bool reserved) override;

    // The application's opening and closing events.
    void Event_Open();
    void Event_Close();

    // The user's quit: the menu item "&Beenden" (Ctrl+Q), and Ctrl+Q or a
    // close of the mail dialog while its test mail goes out. A test mail
    // under way is given up (CEmailSenderSMTP::AbandonRunning); once its
    // Send has returned, every window is closed as by the user (from the
    // event loop, after the handler that asked has returned), so the program
    // quits with its last window. Quitting() is true from the first call on.
    void Quit();
    bool Quitting() const { return ebQuitting; }
    // Makes the other requests to quit a Quit: the window manager's close of
    // a window that the mail dialog blocks while its test mail goes out
    // (the main window's close box; at other times such a close is dropped,
    // as for every modal dialog), and SIGTERM (a logout, the end of the
    // session), which then ends the event loop even when a window refused
    // to close; a second SIGTERM ends the process at once. The start-up
    // calls it once per process.
    void ListenForQuit();

    // Menu handlers; each answers true (handled).
    bool _mniExtrasUpdate_Action();
    bool _mniHelpAbout_Action();
    bool _mniHelpDownload_Action();
    bool _mniHelpHomepage_Action();
    bool _mniHelpWiki_Action();

    // Registers a handler for the menu item of that name in the main menu bar.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    // The names of the registered handlers, in order of registration.
    QStringList MenuHandlerNames() const { return eaMenuHandlerNames; }

    // Seams for the windows above this library.
    using WindowAccessor = std::function<QWidget*()>;
    using UpdateRunner = std::function<qint64(bool startedByUser)>;
    void SetMainWindowAccessor(WindowAccessor accessor) { eoMainWindow = std::move(accessor); }
    void SetUpdateRunner(UpdateRunner runner) { eoUpdateRunner = std::move(runner); }

    // The addresses opened by the Help menu.
    static QString HomepageAddress();
    static QString DownloadAddress();
    static QString WikiPageId();

    // Whether the read-only warning has been shown in this run.
    bool NotWriteableWarned() const { return ebNotWriteable; }

private:
    std::shared_ptr<CController> Run_GetController();

    // Closes every window once no Send waits any more; `force` ends the
    // event loop afterwards whatever the windows said.
    void CloseAllWhenMailEnded(bool force);
    void Terminate();

    bool ebNotWriteable = false;
    bool ebQuitting = false;
    std::shared_ptr<CController> eoController;
    std::shared_ptr<CSettingsIni> eoSettings_App;
    QStringList eaMenuHandlerNames;
    WindowAccessor eoMainWindow;
    UpdateRunner eoUpdateRunner;
};
