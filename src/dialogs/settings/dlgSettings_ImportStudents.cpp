/*
 * Builds the student import dialog from two row tables, kSupport and kFurther. Each row names a
 * box, its caption, its key in the section import, its default and, optionally, a SettingsGate
 * key. The constructor creates one box per row, in table order, into eaBoxes. Load_Settings and
 * Save_Settings walk eaBoxes, find each box's row again by object name through RowOf, and build
 * its address with Address. The subjects and only-niveau boxes are also kept as members, so that
 * the first can enable the second.
 */
#include "dlgSettings_ImportStudents.h"

#include "SettingsGate.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/labLabel.h"

namespace {

const QString kDazVm = QStringLiteral("import=dazvm=0");

struct BoxRow {
    const char* name;
    const char* caption;
    const char* key;       // of the section import
    bool defaultValue;
    const char* delivery;  // gate key of the solution, or nullptr
};

// Förderangebote, then Weiteres, in tab order.
const BoxRow kSupport[] = {
    {"chkImportDaz", "Deutsch als Zweitsprache (DaZ) importieren, falls möglich", "daz", false, nullptr},
    {"chkImportVM", "Verstärkte Massnahmen (VM) importieren, falls möglich", "vm", false, nullptr},
    {"chkImportIF", "Integrierte Heilpädagogik (IHP/IF) importieren, falls möglich", "if", false, nullptr},
    {"chkImportIS", "Integrierte Sonderschulung (IS) importieren, falls möglich", "is", false, nullptr},
    {"chkImportBega", "Begabtenförderung (Bega) importieren, falls möglich", "bega", false, nullptr},
    {"chkImportLega", "Legasthenie (Lega) importieren, falls möglich", "lega", false, nullptr},
    {"chkImportLogo", "Logopädie (Logo) importieren, falls möglich", "logo", false, nullptr},
    {"chkImportPsymo", "Psychomotorik (Psymo) importieren, falls möglich", "psymo", false, nullptr},
    {"chkImportDysk", "Dyskalkulie (Dysk) importieren, falls möglich", "dysk", false, nullptr},
};
// Only chkContactGender defaults to ticked. The constructor finds chkImportSubjects and
// chkOnlyNiveau by name and then dereferences both members, so both names must stay in this table.
const BoxRow kFurther[] = {
    {"chkImportDoctor", "Schularzt importieren", "doctor", false, "doctor"},
    {"chkImportDentist", "Zahnarzt importieren", "dentist", false, "dentist"},
    {"chkImportSchoolyears", "Schuljahre importieren", "schoolyears", false, "schoolyears"},
    {"chkContactGender", "Geschlecht der Kontakte importieren", "contactgender", true, nullptr},
    {"chkGuardianAsParent", "Erziehungsberechtigte Kontakte als Eltern importieren", "guardianasparent", false,
     nullptr},
    {"chkImportSubjects", "Wahl-, Niveaufächer und ILZ-Zuteilung importieren, falls möglich", "subjects", false,
     nullptr},
    {"chkOnlyNiveau", "Nur Zuteilungen übernehmen (keine Wahlfächer entfernen)", "onlyniveau", false, nullptr},
    {"chkImportSemesterDetailImPensum", "Zuteilung 'im Pensum von' importieren", "semesterdetail_impensum", false,
     nullptr},
    {"chkImportAbsences", "Absenzen importieren, falls möglich", "absences", false, nullptr},
};

// For example, the row dysk gives import=dysk=0, and the row contactgender gives
// import=contactgender=1.
QString Address(const BoxRow& row) {
    return QStringLiteral("import=") + QString::fromLatin1(row.key) + (row.defaultValue ? u"=1" : u"=0");
}

// A linear search by object name over both tables that answers nullptr for an unknown name. Load
// and Save use the result without a check, so every box in eaBoxes must come from a row.
const BoxRow* RowOf(const QString& name) {
    for (const BoxRow& row : kSupport)
        if (name == QLatin1String(row.name))
            return &row;
    for (const BoxRow& row : kFurther)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

}  // namespace

dlgSettings_ImportStudents::dlgSettings_ImportStudents()
    : dlgSettingsFrame(QStringLiteral("Import von Lernenden"), 520, 600) {
    auto subtitle = [this](const char* name, const QString& text, int top) {
        auto* label = Place(new labSubtitle(text, this), name, 20, top, 480, 20);
        SetBold(label);
    };
    // A width of 520 - 18 - left keeps each right edge at 502 whatever the indent: 482 at left 20,
    // 462 at left 40.
    auto box = [this](const BoxRow& row, int left, int top) {
        auto* control =
            Place(new chkCheckBox(QString::fromUtf8(row.caption), this), row.name, left, top, 520 - 18 - left, 20);
        eaBoxes.append(control);
        return control;
    };
    subtitle("labSubtitle1", QStringLiteral("Förderangebote"), 14);
    int top = 38;
    for (const BoxRow& row : kSupport) {
        box(row, 20, top);
        top += 24;
    }
    // Layout trace: the nine support rows start at top 38 in steps of 24 and leave top at 254. The
    // separator sits at 260, the subtitle at 272, and the further rows start at 296.
    PlaceSeparator(this, "sepWeiteres", top + 6, 520);
    subtitle("labSubtitle2", QStringLiteral("Weiteres"), top + 18);
    top += 42;
    for (const BoxRow& row : kFurther) {
        const bool indented = QLatin1String(row.name) == QLatin1String("chkOnlyNiveau");
        chkCheckBox* control = box(row, indented ? 40 : 20, top);
        top += 24;
        if (QLatin1String(row.name) == QLatin1String("chkImportSubjects"))
            eoChkImportSubjects = control;
        else if (indented)
            eoChkOnlyNiveau = control;
    }
    // Starts disabled and is enabled through chkImportSubjects_OnChange.
    eoChkOnlyNiveau->setEnabled(false);
    eoChkImportSubjects->OnChange = [this] { chkImportSubjects_OnChange(); };
}

// Answers nullptr for a name that no box carries.
chkCheckBox* dlgSettings_ImportStudents::Box(const QString& name) const {
    for (chkCheckBox* box : eaBoxes)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

void dlgSettings_ImportStudents::chkImportSubjects_OnChange() {
    // Follows the subjects tick. The only-niveau tick itself is left as it is.
    eoChkOnlyNiveau->setEnabled(eoChkImportSubjects->isChecked());
}

void dlgSettings_ImportStudents::Load_Settings() {
    CSettings& store = *Settings_Sys();
    CSettings* description = Settings_SV().get();
    for (chkCheckBox* box : eaBoxes) {
        const BoxRow* row = RowOf(box->objectName());
        const QString name = box->objectName();
        // A gated row whose gate refuses is skipped and keeps its current tick.
        if (row->delivery && !SettingsGate::Gate(*box, description, QString::fromLatin1(row->delivery)))
            continue;
        // The older combined key ticks DaZ and VM whatever their own keys hold.
        if ((name == u"chkImportDaz" || name == u"chkImportVM") && store.AsBoolean(kDazVm)) {
            box->setChecked(true);
            continue;
        }
        // Otherwise the box reads its own key, with the row's default taken from Address.
        box->setChecked(store.AsBoolean(Address(*row)));
    }
}

bool dlgSettings_ImportStudents::Save_Settings() {
    CSettings& store = *Settings_Sys();
    for (chkCheckBox* box : eaBoxes) {
        // Every box writes its own key, DaZ and VM included. At VM, which follows DaZ in kSupport,
        // dazvm is recomputed: DaZ and VM both ticked give 1, and any other pair gives 0.
        store.SetAsBoolean(Address(*RowOf(box->objectName())), box->isChecked());
        if (box->objectName() == u"chkImportVM")
            store.SetAsBoolean(kDazVm, Box(QStringLiteral("chkImportDaz"))->isChecked() && box->isChecked());
    }
    // The result of the file save is the result of OK.
    return Settings_Save(store);
}

dlgSettings_ImportStudents* dlgSettings_ImportStudents_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_ImportStudents>();
}
