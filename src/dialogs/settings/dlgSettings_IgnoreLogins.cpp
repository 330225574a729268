/*
 * Configures a dlgSettings_NameList for the logins never locked automatically, stored in the
 * section excludelogins. The base class does all loading, adding and saving.
 */
#include "dlgSettings_IgnoreLogins.h"

namespace {

const dlgSettings_NameList::Texts kTexts{
    "Beständige Logins festlegen",
    "Folgende Logins nicht automatisch sperren:",
    "Benutzername",
    "edtLogin",
    "Benutzername hinzufügen",
    220,
    "Benutzername entfernen",
    252,
    220,
    "excludelogins",
};

}  // namespace

dlgSettings_IgnoreLogins::dlgSettings_IgnoreLogins() : dlgSettings_NameList(kTexts) {}

dlgSettings_IgnoreLogins* dlgSettings_IgnoreLogins_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_IgnoreLogins>();
}
