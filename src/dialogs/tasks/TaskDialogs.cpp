/*
 * Fills the task registry with one factory per row key. Each factory returns the shared editor for
 * its key. The nine plain editors ignore the key they are handed, so the registry key alone picks
 * the editor. The three script keys differ: they share one editor and pass their key on as the
 * section to load.
 */
#include "TaskDialogs.h"

#include "dlgSettings_Backup_Task.h"
#include "dlgSettings_Cleanup_Task.h"
#include "dlgSettings_DBUpdate_Task.h"
#include "dlgSettings_ExecuteScript.h"
#include "dlgSettings_Export_Task.h"
#include "dlgSettings_Monitor_Task.h"
#include "dlgSettings_Name_Task.h"
#include "dlgSettings_New_Task.h"
#include "dlgSettings_Path_Task.h"
#include "dlgSettings_Smtp_Task.h"
#include "windows/main/DialogRegistry.h"

void RegisterTaskDialogs() {
    DialogRegistry& registry = DialogRegistry::Tasks();
    // The key argument is unused here; which dialog comes back is fixed by the key this factory
    // was registered under.
    registry.Register(QStringLiteral("new"), [](const QString&) { return dlgSettings_New_Task_Shared(); });
    registry.Register(QStringLiteral("task"), [](const QString&) { return dlgSettings_Name_Task_Shared(); });
    registry.Register(QStringLiteral("path"), [](const QString&) { return dlgSettings_Path_Task_Shared(); });
    registry.Register(QStringLiteral("backup"), [](const QString&) { return dlgSettings_Backup_Task_Shared(); });
    registry.Register(QStringLiteral("mail"), [](const QString&) { return dlgSettings_Smtp_Task_Shared(); });
    registry.Register(QStringLiteral("export"), [](const QString&) { return dlgSettings_Export_Task_Shared(); });
    registry.Register(QStringLiteral("monitor"), [](const QString&) { return dlgSettings_Monitor_Task_Shared(); });
    registry.Register(QStringLiteral("cleanup"), [](const QString&) { return dlgSettings_Cleanup_Task_Shared(); });
    registry.Register(QStringLiteral("dbupdate"), [](const QString&) { return dlgSettings_DBUpdate_Task_Shared(); });
    // One dialog for the three script sections: the key names the section
    // and is set before the dialog is fetched, which loads that section.
    for (const char* script : {"script", "script_before", "script_after"})
        registry.Register(QString::fromLatin1(script), [](const QString& key) {
            // The static section name is stored in lower case, so a key arriving as
            // "Script_Before" still loads section script_before.
            dlgSettings_ExecuteScript::esScriptName = key.toLower();
            return dlgSettings_ExecuteScript_Shared();
        });
}
