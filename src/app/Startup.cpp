#include "Startup.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "app/App.h"
#include "app/MenuBars.h"
#include "app/QuitAfterStart.h"
#include "app/interfaces/VersionData.h"
#include "core/values/Exceptions.h"
#include "ui/messages/modMsgBoxes.h"
#include "ui/messages/modPVDialogs.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <csignal>
#include <cstring>

namespace Startup {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportUnhandled(std::current_exception());
    }
    return false;
}

void ReportUnhandled(const std::exception_ptr& error) {
    try {
        // The box names the kind of failure; the failure's own words go into
        // its text so the user can tell what happened.
        QString text = QStringLiteral("Unerwarteter Programmfehler");
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const RuntimeException& e) {
            if (!e.Message().isEmpty())
                text += QStringLiteral(": ") + e.Message();
        } catch (const std::exception& e) {
            if (*e.what())
                text += QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        modMsgBoxes::MsgBox_Exception(text, error, nullptr);
    } catch (...) {
        // Reporting must never throw back into the event loop.
    }
}

namespace {

// Qt's own texts (file and folder dialogs, calendar, standard buttons) in
// German, from the system's Qt translations. A missing file leaves them English.
void LoadQtTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// "--version": the exit code once the version line is written (1 when it
// could not be), -1 when the switch is not among the arguments.
int AnswerVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") != 0)
            continue;
        const QByteArray line = VersionData::ThisBuild().VersionText.toUtf8() + '\n';
        const bool written = std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size());
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    return -1;
}

}  // namespace

void _EarlyStartup(App& app) {
    // High-resolution display support is on by default in Qt 6; dark mode
    // follows the palette through the appearance layer.
    QApplication::setApplicationName(QStringLiteral("Pedavo Service Konfiguration"));
    QApplication::setOrganizationName(QStringLiteral("Pedavo"));
    QApplication::setApplicationVersion(app.AppVersion().VersionText);
    LoadQtTranslation();
    mnuMainMenuBar();
    app.Register();
    app.AddMenuHandler(QStringLiteral("mniExtrasUpdate"), [&app] { return app._mniExtrasUpdate_Action(); });
    app.AddMenuHandler(QStringLiteral("mniHelpAbout"), [&app] { return app._mniHelpAbout_Action(); });
    app.AddMenuHandler(QStringLiteral("mniHelpDownload"), [&app] { return app._mniHelpDownload_Action(); });
    app.AddMenuHandler(QStringLiteral("mniHelpHomepage"), [&app] { return app._mniHelpHomepage_Action(); });
    app.AddMenuHandler(QStringLiteral("mniHelpWiki"), [&app] { return app._mniHelpWiki_Action(); });
    // Dialogs shown modally get the editing commands of the dialogs' menu bar.
    modPVDialogs::SetModalMenuBarHook([](QWidget* dialog) { ModalDialogMenuBar::InstallShortcuts(dialog); });
    modMsgBoxes::InstallLookMessageHandler();
    modMsgBoxes::InstallControlMessageHandlers();
}

int Run(int& argc, char** argv, const std::function<QWidget*()>& mainWindow,
        const std::function<qint64(bool)>& updateRunner) {
    // The installer runs a new version with the switch to see that it starts.
    if (const int code = AnswerVersion(argc, argv); code >= 0)
        return code;
#ifdef SIGXFSZ
    // A write beyond the file size limit then fails with an error the saver
    // can answer (giving the file its old bytes back) instead of killing the
    // process in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    Application application(argc, argv);
    if (QuitAfterStart::Requested(application.arguments()))
        QuitAfterStart::Install(application);
    App app;
    _EarlyStartup(app);
    app.SetMainWindowAccessor(mainWindow);
    app.SetUpdateRunner(updateRunner);

    // Late start-up makes the default window; the opening event binds the
    // settings before the window initialises itself when it is shown.
    QWidget* window = app.ActiveWindow();
    app.Event_Open();
    if (window)
        window->show();
    QObject::connect(&application, &QApplication::aboutToQuit, &app, [&app] { app.Event_Close(); });
    app.ListenForQuit();
    return application.exec();
}

}  // namespace Startup
