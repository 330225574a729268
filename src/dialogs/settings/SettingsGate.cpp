/*
 * Reads one delivery flag from the solution's description and, when it is off, turns the check box
 * into a disabled, unticked notice.
 */
#include "SettingsGate.h"

#include "settings/CSettings.h"
#include "ui/controls/chkCheckBox.h"

namespace SettingsGate {

bool Gate(chkCheckBox& box, CSettings* description, const QString& deliveryKey) {
    if (description && description->AsBoolean(QStringLiteral("delivery=") + deliveryKey + QStringLiteral("=0")))
        return true;
    box.Caption(box.Caption() + kNotPossible);
    box.setChecked(false);
    box.setEnabled(false);
    return false;
}

}  // namespace SettingsGate
