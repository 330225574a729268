/*
 * Keeps the group keys excluded from the import in the section excludegroups of the service
 * settings: loading fills the key list from the store, and OK writes it back and saves the file.
 */
#include "dlgSettings_ExcludeGroups.h"

dlgSettings_ExcludeGroups::dlgSettings_ExcludeGroups()
    : dlgSettingsFrame(QStringLiteral("Import von Gruppen"), 520, 500),
      eoKeys(this,
             {QStringLiteral("excludegroups"), QStringLiteral("Gruppenschlüssel"), QStringLiteral("Gruppenschlüssel:"),
              QStringLiteral("Folgende Gruppen vom Import ausschliessen:")},
             true, 15, 400) {}

void dlgSettings_ExcludeGroups::Load_Settings() { eoKeys.Load(*Settings_Sys()); }

bool dlgSettings_ExcludeGroups::Save_Settings() {
    CSettings& store = *Settings_Sys();
    eoKeys.Save(store);
    // The result of the file save is the result of OK.
    return Settings_Save(store);
}

dlgSettings_ExcludeGroups* dlgSettings_ExcludeGroups_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_ExcludeGroups>();
}
