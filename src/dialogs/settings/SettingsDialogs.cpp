/*
 * Fills the settings dialog registry with nineteen row keys. Each key is bound to a lambda that
 * ignores its text argument and returns the result of that dialog's _Shared function. Nothing here
 * opens a dialog; a factory runs only when the registry calls it. The lambdas capture nothing, so
 * they stay valid after this function returns.
 */
#include "SettingsDialogs.h"

#include "dlgSettings_Backup.h"
#include "dlgSettings_Cleanup.h"
#include "dlgSettings_DB.h"
#include "dlgSettings_Debug.h"
#include "dlgSettings_EmptyValues.h"
#include "dlgSettings_Enable.h"
#include "dlgSettings_Exclude.h"
#include "dlgSettings_ExcludeClasses.h"
#include "dlgSettings_ExcludeGroups.h"
#include "dlgSettings_ExcludeTeachers.h"
#include "dlgSettings_Hosting.h"
#include "dlgSettings_Path.h"
#include "dlgSettings_IgnoreHints.h"
#include "dlgSettings_IgnoreLogins.h"
#include "dlgSettings_Import.h"
#include "dlgSettings_ImportStudents.h"
#include "dlgSettings_SV.h"
#include "dlgSettings_Smtp.h"
#include "dlgSettings_Transfer.h"
#include "windows/main/DialogRegistry.h"

void RegisterSettingsDialogs() {
    // The registry reference is fetched once, so every Register call below goes to the same
    // object.
    DialogRegistry& registry = DialogRegistry::Settings();
    registry.Register(QStringLiteral("enable"), [](const QString&) { return dlgSettings_Enable_Shared(); });
    registry.Register(QStringLiteral("sv"), [](const QString&) { return dlgSettings_SV_Shared(); });
    registry.Register(QStringLiteral("db"), [](const QString&) { return dlgSettings_DB_Shared(); });
    registry.Register(QStringLiteral("hosting"), [](const QString&) { return dlgSettings_Hosting_Shared(); });
    registry.Register(QStringLiteral("path"), [](const QString&) { return dlgSettings_Path_Shared(); });
    registry.Register(QStringLiteral("debug"), [](const QString&) { return dlgSettings_Debug_Shared(); });
    registry.Register(QStringLiteral("cleanup"), [](const QString&) { return dlgSettings_Cleanup_Shared(); });
    registry.Register(QStringLiteral("emptyvalues"), [](const QString&) { return dlgSettings_EmptyValues_Shared(); });
    registry.Register(QStringLiteral("ignorehints"), [](const QString&) { return dlgSettings_IgnoreHints_Shared(); });
    registry.Register(QStringLiteral("exclude"), [](const QString&) { return dlgSettings_Exclude_Shared(); });
    // Row keys do not follow the class names: "excludelogins" opens dlgSettings_IgnoreLogins and
    // "mail" opens dlgSettings_Smtp. Renaming a dialog class therefore leaves its key unchanged,
    // and the key is what a lookup uses.
    registry.Register(QStringLiteral("excludelogins"),
                      [](const QString&) { return dlgSettings_IgnoreLogins_Shared(); });
    registry.Register(QStringLiteral("excludeteachers"),
                      [](const QString&) { return dlgSettings_ExcludeTeachers_Shared(); });
    registry.Register(QStringLiteral("excludegroups"),
                      [](const QString&) { return dlgSettings_ExcludeGroups_Shared(); });
    registry.Register(QStringLiteral("excludeclasses"),
                      [](const QString&) { return dlgSettings_ExcludeClasses_Shared(); });
    // "importstudents" and "import" are separate keys bound to different dialogs.
    registry.Register(QStringLiteral("importstudents"),
                      [](const QString&) { return dlgSettings_ImportStudents_Shared(); });
    registry.Register(QStringLiteral("import"), [](const QString&) { return dlgSettings_Import_Shared(); });
    registry.Register(QStringLiteral("transfer"), [](const QString&) { return dlgSettings_Transfer_Shared(); });
    registry.Register(QStringLiteral("mail"), [](const QString&) { return dlgSettings_Smtp_Shared(); });
    registry.Register(QStringLiteral("backup"), [](const QString&) { return dlgSettings_Backup_Shared(); });
}
