#include "SettingsDialogs.h"

#include "dlgSettings_Backup.h"
#include "dlgSettings_Enable.h"
#include "dlgSettings_SV.h"
#include "dlgSettings_Smtp.h"
#include "dlgSettings_Transfer.h"
#include "windows/main/DialogRegistry.h"

void RegisterSettingsDialogs() {
    DialogRegistry& registry = DialogRegistry::Settings();
    registry.Register(QStringLiteral("enable"), [](const QString&) { return dlgSettings_Enable_Shared(); });
    registry.Register(QStringLiteral("sv"), [](const QString&) { return dlgSettings_SV_Shared(); });
    registry.Register(QStringLiteral("transfer"), [](const QString&) { return dlgSettings_Transfer_Shared(); });
    registry.Register(QStringLiteral("mail"), [](const QString&) { return dlgSettings_Smtp_Shared(); });
    registry.Register(QStringLiteral("backup"), [](const QString&) { return dlgSettings_Backup_Shared(); });
}
