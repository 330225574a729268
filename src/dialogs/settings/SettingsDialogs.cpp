#include "SettingsDialogs.h"

#include "dlgSettings_Enable.h"
#include "dlgSettings_SV.h"
#include "windows/main/DialogRegistry.h"

void RegisterSettingsDialogs() {
    DialogRegistry& registry = DialogRegistry::Settings();
    registry.Register(QStringLiteral("enable"), [](const QString&) { return dlgSettings_Enable_Shared(); });
    registry.Register(QStringLiteral("sv"), [](const QString&) { return dlgSettings_SV_Shared(); });
}
