// The page "Eigenständige Aufgaben": the chosen task file in Settings_Task,
// its settings by type, and the task editors.
#include "app/App.h"
#include "app/CController.h"
#include "settings/CSettingsIni.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/modControls.h"
#include "ui/messages/modPVDialogs.h"
#include "windows/main/DialogRegistry.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"

void wndMainWindow::lstTasks_OnKeyChanged() {
    Task_Settings_Load();
}

// Each call starts from a fresh store for the chosen row's file in the task folder. A missing file
// clears the rows and disables the button; a found one is loaded and listed.
void wndMainWindow::Task_Settings_Load() {
    Pages_Ensure();
    // Cleared first, so an empty task list leaves no store and Task_Settings_List shows no rows.
    eoSettings_Task = nullptr;
    if (eoTasks->Data_Count() == 0) {
        Task_Settings_List();
        return;
    }
    const QString name = eoTasks->Data_Key(-1).StringValue();
    auto store = std::make_shared<CSettingsIni>();
    // Set before SetFile and Load, so the file is read with this flag.
    store->WindowsANSI = true;
    // Kept even if the file turns out missing: eoSettings_Task then holds a store with no file
    // loaded.
    eoSettings_Task = store;

    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    const CSettingsRef settings = controller ? controller->Settings_Sys() : nullptr;
    const FolderItem folder =
        settings ? settings->Folder_Path(SettingsAddress::kPathTask) : FolderItem();
    // Without a task folder no file is set, so the check below takes the missing branch.
    if (!folder.IsNull())
        store->SetFile(modFiles::FolderItem_File(modExtends::Data_AbsolutePath(folder), name));

    if (store->File().IsNull() || !store->File().Exists()) {
        if (controller)
            controller->Error(QStringLiteral("Taskdatei '") + name + QStringLiteral("' nicht gefunden!"),
                              QStringLiteral("wndMainWindow.Task_Settings_Load"), false, nullptr);
        // The rows of the task shown before must not stand under this name:
        // opening one would write a new file of the other task's type.
        ebTaskMissing = true;
        eoTaskSettings->Data_Clear(false);
        eoTaskSettingsButton->setEnabled(false);
        return;
    }
    store->Load(FolderItem());
    // The missing state ends only when a task file is found. The button comes back only if the
    // task settings list has been used before.
    if (ebTaskMissing) {
        ebTaskMissing = false;
        eoTaskSettingsButton->setEnabled(ebTaskSettingsUsed);
    }
    Task_Settings_List();
}

// The kTaskName value of the loaded store picks the rows. Groups left without rows are removed
// afterwards.
void wndMainWindow::Task_Settings_List() {
    Pages_Ensure();
    eoTaskSettings->Data_Clear(false);
    if (eoTasks->Data_Count() == 0 || !eoSettings_Task)
        return;
    const QString type = eoSettings_Task->AsString(SettingsAddress::kTaskName);
    for (const MainWindowRules::ListRow& row : MainWindowRules::Task_Rows(type)) {
        if (row.Group)
            eoTaskSettings->Data_AddGroup(row.Caption, row.Key, -1);
        else
            eoTaskSettings->Data_Add(row.Caption, row.Key, -1, false);
    }
    eoTaskSettings->Data_DeleteEmptyGroups();
}

void wndMainWindow::Task_Settings_Call(const QString& key) {
    Pages_Ensure();
    // "new" works without a chosen task; any other key needs a non-blank task key.
    const bool creating = key == QLatin1String("new");
    if (eoTasks->Data_Key(-1).StringValue().trimmed().isEmpty() && !creating)
        return;
    App* app = App::Instance();
    if (app)
        app->ModalResult = 0;
    if (QWidget* dialog = DialogRegistry::Tasks().Dialog(key))
        modPVDialogs::Dialog_Show(dialog, 0, nullptr);
    // A confirmed dialog may have changed the task's type, so the rows are rebuilt from the store.
    if (app && app->ModalResult >= 1)
        Task_Settings_List();
    eoTaskSettings->setFocus();
}

void wndMainWindow::btnAddTask_Action() {
    Task_Settings_Call(QStringLiteral("new"));
}

// The first click or key in the list marks the settings as used; the button stays disabled while
// the chosen task's file is missing.
void wndMainWindow::UseTaskSettings() {
    ebTaskSettingsUsed = true;
    if (!ebTaskMissing)
        eoTaskSettingsButton->setEnabled(true);
}

bool wndMainWindow::lstTaskSettings_CellClick() {
    UseTaskSettings();
    // Always false, after only marking the list as used.
    return false;
}

bool wndMainWindow::lstTaskSettings_OnKeyDown(const QString& key) {
    UseTaskSettings();
    if (modControls::KeyDown_IsEnter(eoTaskSettings, key))
        eoTaskSettingsButton->click();
    // Always false; Enter opens the row's dialog through the button, so the missing-task disabling
    // applies.
    return false;
}

void wndMainWindow::lstTaskSettings_DoubleClick() {
    eoTaskSettingsButton->click();
}

void wndMainWindow::btnTaskSettings_Action() {
    Task_Settings_Call(eoTaskSettings->Data_Key(-1).StringValue());
}
