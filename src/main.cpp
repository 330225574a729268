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
    // Download folders of an update that a killed run left behind.
    dlgMainUpdateService::RemoveStaleSetupFolders();
    return Startup::Run(
        argc, argv, [] { return static_cast<QWidget*>(wndMainWindow::Shared()); },
        [](bool byUser) { return dlgMainUpdateService::Update_Execute(byUser); });
}
