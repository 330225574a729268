// Process entry of the configuration program.
#include <QMainWindow>
#include <QPointer>

#include "app/MenuBars.h"
#include "app/Startup.h"
#include "update/dlgMainUpdateService.h"

namespace {

// The default window until the main window takes its place.
QWidget* defaultWindow() {
    static QPointer<QMainWindow> window;
    if (!window) {
        window = new QMainWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Pedavo - Service"));
        window->setMenuBar(mnuMainMenuBar());
        window->resize(800, 560);
    }
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    return Startup::Run(argc, argv, defaultWindow,
                        [](bool byUser) { return dlgMainUpdateService::Update_Execute(byUser); });
}
