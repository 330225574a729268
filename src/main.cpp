// Process entry of the configuration program.
#include "app/App.h"
#include "app/Startup.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/tasks/TaskDialogs.h"
#include "update/dlgMainUpdateService.h"
#include "windows/main/wndMainWindow.h"

int main(int argc, char** argv) {
    RegisterSettingsDialogs();
    RegisterTaskDialogs();
    return Startup::Run(
        argc, argv,
        [] {
            if (wndMainWindow* window = wndMainWindow::Existing())
                return static_cast<QWidget*>(window);
            wndMainWindow* window = wndMainWindow::Shared();
            // Download folders of an update that a killed run left behind,
            // once the window is on screen.
            window->Call_AfterFirstPaint([] { dlgMainUpdateService::RemoveStaleSetupFolders(); });
            return static_cast<QWidget*>(window);
        },
        [](bool byUser) { return dlgMainUpdateService::Update_Execute(byUser); });
}
