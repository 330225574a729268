/*
 * Supplies the fixed table of three switches to dlgSettings_CheckList, which does all loading and
 * saving.
 */
#include "dlgSettings_EmptyValues.h"

namespace {

// Namespace-scope storage matters: dlgSettings_CheckList keeps only a reference to this table.
const dlgSettings_CheckList::Table kTable{
    "Leere Werte ignorieren",
    "Feldnamen festlegen",
    160,
    "ignoreemptyvalues",
    " ",
    "Feldname (XML)",
    {
        {"personalData", "Adressdaten", true},
        {"studentData", "Schülerdaten", true},
        {"contactData", "Kontaktdaten", true},
    },
};

}  // namespace

dlgSettings_EmptyValues::dlgSettings_EmptyValues() : dlgSettings_CheckList(kTable) {}

dlgSettings_EmptyValues* dlgSettings_EmptyValues_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_EmptyValues>();
}
