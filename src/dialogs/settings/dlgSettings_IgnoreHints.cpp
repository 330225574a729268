/*
 * Defines the hint-ignoring dialog purely as data: a dlgSettings_CheckList table with title,
 * subtitle, the section ignorehints, two column headings and thirteen rows of key, caption and
 * default.
 */
#include "dlgSettings_IgnoreHints.h"

namespace {

// Each row's key is its entry in the section ignorehints, and false is the value used when nothing
// is stored. Adding a hint means adding a row here.
const dlgSettings_CheckList::Table kTable{
    "Hinweise ignorieren",
    "Zu ignorierende Hinweise auswählen:",
    400,
    "ignorehints",
    " Ignorieren?",
    "Hinweis",
    {
        {"nosemester", "Semester nicht vorhanden", false},
        {"semesterhidden", "Semester ist ausgeblendet", false},
        {"noclass", "Schulklasse nicht gefunden", false},
        {"noclassform", "Schulklasse ohne Schulart", false},
        {"noclassyear", "Schulklasse ohne Schuljahr", false},
        {"bur", "Postleitzahl wird nicht geliefert", false},
        {"noexports", "Keine Exportdateien im Eingangsordner", false},
        {"nostudents", "Keine Schüler/innen in der Exportdatei", false},
        {"differentstudents", "Unterschiedliche Schüler/innen", false},
        {"cleanup", "Nicht alle alten Dateien entfernt", false},
        {"niveau", "Niveau konnte nicht zugeteilt werden", false},
        {"nosubject", "Fach wird nicht unterrichtet", false},
        {"nostudent", "Schüler nicht vorhanden", false},
    },
};

}  // namespace

dlgSettings_IgnoreHints::dlgSettings_IgnoreHints() : dlgSettings_CheckList(kTable) {}

dlgSettings_IgnoreHints* dlgSettings_IgnoreHints_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_IgnoreHints>();
}
