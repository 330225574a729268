#include "SettingsDialogs.h"

#include "dlgSettings_Enable.h"
#include "windows/main/DialogRegistry.h"

void RegisterSettingsDialogs() {
    DialogRegistry& registry = DialogRegistry::Settings();
    registry.Register(QStringLiteral("enable"), [](const QString&) { return dlgSettings_Enable_Shared(); });
}
