/*
 * Hands the captions, widths and section name for the excluded XML paths to dlgSettings_NameList;
 * nothing else is added here.
 */
#include "dlgSettings_Exclude.h"

namespace {

const dlgSettings_NameList::Texts kTexts{
    "XML-Pfade ausschliessen",
    "Folgende Pfade beim Import ignorieren:",
    "Pfad",
    "edtPath",
    "Pfad hinzufügen",
    140,
    "Pfad entfernen",
    172,
    140,
    "exclude",
};

}  // namespace

dlgSettings_Exclude::dlgSettings_Exclude() : dlgSettings_NameList(kTexts) {}

dlgSettings_Exclude* dlgSettings_Exclude_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Exclude>(); }
