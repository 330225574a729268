#pragma once

#include <QString>

class CSettings;
class chkCheckBox;

// Options that only make sense when the chosen school-administration solution
// delivers their data: its description says so with a Boolean of the section
// delivery ("delivery=<key>=0"; a missing key or description: not delivered).
namespace SettingsGate {

// What a box of data that is not delivered adds to its caption.
inline const QString kNotPossible = QStringLiteral(" (mit ausgewählter SV nicht möglich)");

// Whether the solution delivers the data of `deliveryKey`. When it does not,
// the box's caption gets kNotPossible, the box is unticked and then
// disabled; the dialog then stores what the box shows. A null description
// counts as an empty one.
bool Gate(chkCheckBox& box, CSettings* description, const QString& deliveryKey);

}  // namespace SettingsGate
