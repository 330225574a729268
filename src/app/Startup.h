#pragma once

#include <QApplication>
#include <functional>

class App;
class QWidget;

// The program's start-up, in the order the program relies on: early start-up
// (display options, the application object with its version data and menu
// bar, the five menu handlers), late start-up (the default window), the
// opening event (App::Init) and the event loop.
namespace Startup {

// The platform's application: every event passes through notify(), which
// catches what a handler throws and reports it instead of letting it cross
// the event loop.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates and registers App, gives it the main menu bar and registers the
// five menu handlers: "mniExtrasUpdate", "mniHelpAbout", "mniHelpDownload",
// "mniHelpHomepage", "mniHelpWiki".
void _EarlyStartup(App& app);

// Reports an exception that reached the event loop (a message box).
void ReportUnhandled(const std::exception_ptr& error);

// Runs the whole program. "--version" among the arguments is answered first:
// the version text ("2024.1.1") in one line on standard output and exit code
// 0 (1 when the line cannot be written), with no application object, so
// without a display and without touching the settings or the logs. Else
// mainWindow answers the main window's shared instance (made at its first
// call); updateRunner shows the self-update wizard (App::SetUpdateRunner).
// Returns the exit code.
int Run(int& argc, char** argv, const std::function<QWidget*()>& mainWindow,
        const std::function<qint64(bool)>& updateRunner = {});

}  // namespace Startup
