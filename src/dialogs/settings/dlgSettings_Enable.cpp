/*
 * Edits the system on/off switch with two radio buttons; on save only radEnabled is read.
 */
#include "dlgSettings_Enable.h"

#include "settings/SettingsAddresses.h"
#include "ui/controls/radRadioButton.h"

dlgSettings_Enable::dlgSettings_Enable() : dlgSettingsFrame(QStringLiteral("System ein- oder ausschalten"), 500, 135) {
    eoRadEnabled = Place(new radRadioButton(
                             QStringLiteral("System einschalten, damit die Verarbeitung ausgeführt werden kann."), this),
                         "radEnabled", 20, 20, 460, 20);
    eoRadDisabled = Place(new radRadioButton(QStringLiteral("System vorübergehend ausschalten."), this),
                          "radDisabled", 20, 50, 460, 20);
}

void dlgSettings_Enable::Load_Settings() {
    const bool enabled = Settings_Sys()->AsBoolean(SettingsAddress::kSystemEnabled);
    // Both buttons are set, so exactly one ends up checked whatever state the dialog had.
    eoRadEnabled->setChecked(enabled);
    eoRadDisabled->setChecked(!enabled);
}

bool dlgSettings_Enable::Save_Settings() {
    CSettings& store = *Settings_Sys();
    // radDisabled is not read: whenever radEnabled is unticked the switch is stored as off.
    store.SetAsBoolean(SettingsAddress::kSystemEnabled, eoRadEnabled->isChecked());
    return Settings_Save(store);
}

dlgSettings_Enable* dlgSettings_Enable_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Enable>(); }
