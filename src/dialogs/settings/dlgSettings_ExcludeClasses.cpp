/*
 * Edits how classes and class teachers are imported. The constructor places every control in its
 * member initializer list and then sets the start state, with creation's four dependants disabled.
 * Load_Settings reads the system settings, re-runs both change handlers so the enabled state
 * matches the loaded boxes, lets SettingsGate decide which staff boxes take their stored value,
 * and calls LoadMaxima to fill and select the two maxima popups. Save_Settings writes every
 * control back, skips a minimum below 1, removes the older class-teacher keys and lets eoKeys save
 * the excluded class keys before one Settings_Save.
 */
#include "dlgSettings_ExcludeClasses.h"

#include "SettingsGate.h"
#include "core/text/modConvert.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/modColors.h"

namespace {

const QString kCreateClasses = QStringLiteral("import=createclasses=0");
const QString kFKey = QStringLiteral("soap=fkey=1");
const QString kInPreparation = QStringLiteral("import=newclassinpreparation=0");
const QString kMinClasses = QStringLiteral("db=minclasses=5");
const QString kKLP = QStringLiteral("import=klp=1");
const QString kExcludeGrades = QStringLiteral("import=classexcludegrades");
const QString kExcludeClassForm = QStringLiteral("import=classexcludeclassform");
const QString kOnlySchoolhouse = QStringLiteral("import=classonlyschoolhouse");
const QString kMaxKLP = QStringLiteral("import=classteachers_max_klp=");
const QString kMaxWLP = QStringLiteral("import=classteachers_max_wlp=");
const QString kClassTeachers = QStringLiteral("import=classteachers=3");
const QString kOnlyFirstTeacher = QStringLiteral("import=onlyfirstteacher=0");

// Every checkbox on the page is 20 high; only position, width and caption vary.
chkCheckBox* Box(QWidget* window, const char* name, const QString& caption, int left, int top, int width) {
    return dlgSettingsFrame::Place(new chkCheckBox(caption, window), name, left, top, width, 20);
}

// Separators span the full dialog width of 520.
void Separator(QWidget* window, const char* name, int top) { dlgSettingsFrame::PlaceSeparator(window, name, top, 520); }

// Subtitles sit at left 20, 250 wide, and are made bold here.
labSubtitle* BoldSubtitle(QWidget* window, const char* name, const QString& text, int top) {
    auto* label = dlgSettingsFrame::Place(new labSubtitle(text, window), name, 20, top, 250, 20);
    dlgSettingsFrame::SetBold(label);
    return label;
}

labLabel* Label(QWidget* window, const char* name, const QString& text, int left, int top, int width) {
    return dlgSettingsFrame::Place(new labLabel(text, window), name, left, top, width, 20);
}

// Keeps a maximum inside the popup keys 0 to 3; anything outside gives 3, e.g. -1 gives 3, 6 gives
// 3, 2 stays 2.
qint64 Clamped(qint64 value) { return value < 0 || value > 3 ? 3 : value; }

}  // namespace

// Members are initialized in declaration order, which follows the page top to bottom. Where a row
// has no member of its own, a comma expression places the separator or caption first, drops its
// result and keeps the control after it, e.g. the "Unterricht" separator before eoLabSubtitle3.
dlgSettings_ExcludeClasses::dlgSettings_ExcludeClasses()
    : dlgSettingsFrame(QStringLiteral("Import von Schulklassen"), 520, 740),
      eoChkCreateClasses(
          Box(this, "chkCreateClasses", QStringLiteral("Klassen automatisch erstellen, falls möglich"), 20, 14, 482)),
      eoChkNewClassesUseFKey(Box(this, "chkNewClassesUseFKey",
                                 QStringLiteral("Pro Schuljahr neue Klassen anlegen, Fremdschlüssel berücksichtigen"),
                                 40, 38, 462)),
      eoChkNewClassesInPreparation(Box(this, "chkNewClassesInPreparation",
                                       QStringLiteral("Neue Klassen auf \"In Vorbereitung\" setzen"), 40, 62, 462)),
      eoLblMinClasses(Label(this, "lblMinClasses", QStringLiteral("Mindestanzahl der Klassen:"), 58, 86, 212)),
      eoEdtMinClasses(Place(new edtNumber(this), "edtMinClasses", 420, 86, 80, 22)),
      eoLabSubtitle3((Separator(this, "sepUnterricht", 115),
                      BoldSubtitle(this, "labSubtitle3", QStringLiteral("Unterricht"), 125))),
      eoLabMaxKLP(Label(this, "labClassTeachersMaxKLP", QStringLiteral("KL"), 330, 133, 80)),
      eoLabMaxWLP(Label(this, "labClassTeachersMaxWLP", QStringLiteral("WKL"), 420, 133, 80)),
      eoChkImportKLP(
          Box(this, "chkImportKLP", QStringLiteral("Klassenlehrpersonen importieren  -  Maximal:"), 20, 153, 300)),
      eoLstMaxKLP(Place(new lstPopup(this), "lstClassTeachersMaxKLP", 330, 153, 80, 20)),
      eoLstMaxWLP(Place(new lstPopup(this), "lstClassTeachersMaxWLP", 420, 153, 80, 20)),
      eoChkImportProxy(
          Box(this, "chkImportProxy", QStringLiteral("Stellvertretung/Vikariat importieren"), 20, 178, 488)),
      eoChkImportSHP(Box(this, "chkImportSHP", QStringLiteral("Heilpädagogen importieren"), 20, 203, 488)),
      eoChkImportSSA(Box(this, "chkImportSSA", QStringLiteral("Schulsozialarbeiter importieren"), 20, 228, 488)),
      eoChkImportFLP(Box(this, "chkImportFLP", QStringLiteral("Förderlehrpersonen importieren"), 20, 253, 488)),
      eoLabSubtitle2((Separator(this, "sepAusschluss", 280),
                      BoldSubtitle(this, "labSubtitle2", QStringLiteral("Ausschluss"), 292))),
      eoEdtExcludeGrades((Label(this, "labLabel4", QStringLiteral("Schulstufen ausschliessen:"), 20, 322, 250),
                          Place(new edtField(this), "edtExcludeGrades", 282, 322, 220, 22))),
      eoEdtExcludeClassForm((Label(this, "labLabel5", QStringLiteral("Schulformen ausschliessen:"), 20, 354, 250),
                             Place(new edtField(this), "edtExcludeClassForm", 282, 354, 220, 22))),
      eoEdtOnlySchoolhouse(
          (Label(this, "labLabel6", QStringLiteral("Nur folgende Schulhäuser importieren:"), 20, 388, 482),
           Place(new edtField(this), "edtOnlySchoolhouse", 20, 412, 482, 22))),
      eoKeys(this,
             {QStringLiteral("excludeclasses"), QStringLiteral("Klassenschlüssel"), QStringLiteral("Klassenschlüssel:"),
              QStringLiteral("Folgende Klassen vom Import ausschliessen:")},
             false, 451, 205) {
    // The key list's subtitle stays plain, unlike the bold section headings.
    SetBold(eoKeys.labSubtitle1, false);
    eoEdtMinClasses->Digits = -2;
    // The minimum field may stay blank.
    eoEdtMinClasses->EmptyAllowed = true;
    eoEdtMinClasses->StepValue = 1;
    // KL and WKL are centred over their popups, which share the columns 330 and 420 and the width
    // 80.
    for (labLabel* label : {eoLabMaxKLP, eoLabMaxWLP}) label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    eoLabMaxKLP->setToolTip(QStringLiteral("Klassenlehrpersonen"));
    eoLabMaxWLP->setToolTip(QStringLiteral("Weitere Klassenlehrpersonen"));
    // The design state: creation's dependants disabled until the box is ticked.
    for (QWidget* control : std::initializer_list<QWidget*>{eoChkNewClassesUseFKey, eoChkNewClassesInPreparation,
                                                            eoLblMinClasses, eoEdtMinClasses})
        control->setEnabled(false);
    // Each change of a box re-runs its handler, which enables or disables that box's dependants.
    eoChkCreateClasses->OnChange = [this] { chkCreateClasses_OnChange(); };
    eoChkImportKLP->OnChange = [this] { chkImportKLP_OnChange(); };
}

// Dependants follow the box both ways, so unticking disables all four again.
void dlgSettings_ExcludeClasses::chkCreateClasses_OnChange() {
    const bool on = eoChkCreateClasses->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{eoChkNewClassesInPreparation, eoChkNewClassesUseFKey,
                                                            eoEdtMinClasses, eoLblMinClasses})
        control->setEnabled(on);
}

// The two maxima popups and their KL and WKL headings follow the class-teacher box.
void dlgSettings_ExcludeClasses::chkImportKLP_OnChange() {
    const bool on = eoChkImportKLP->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{eoLstMaxKLP, eoLstMaxWLP, eoLabMaxKLP, eoLabMaxWLP})
        control->setEnabled(on);
}

void dlgSettings_ExcludeClasses::Load_Settings() {
    CSettings& store = *Settings_Sys();
    // The second store is passed only to SettingsGate::Gate to decide which staff boxes are
    // offered.
    CSettings* description = Settings_SV().get();
    eoChkCreateClasses->setChecked(store.AsBoolean(kCreateClasses));
    eoChkNewClassesUseFKey->setChecked(store.AsBoolean(kFKey));
    eoChkNewClassesInPreparation->setChecked(store.AsBoolean(kInPreparation));
    eoEdtMinClasses->setText(store.AsString(kMinClasses));
    eoChkImportKLP->setChecked(store.AsBoolean(kKLP));
    // A box that starts unticked raises no change: the enabling holds either way.
    chkCreateClasses_OnChange();
    chkImportKLP_OnChange();
    // Each key names both the gate entry and the address import=<key>=0 that Save_Settings writes
    // for the same box.
    const struct {
        chkCheckBox* box;
        const char* key;
    } gated[] = {{eoChkImportProxy, "proxy"}, {eoChkImportSHP, "shp"}, {eoChkImportSSA, "ssa"}, {eoChkImportFLP, "flp"}};
    for (const auto& g : gated) {
        const QString key = QString::fromLatin1(g.key);
        // When Gate returns false the stored value is not read into that box.
        if (SettingsGate::Gate(*g.box, description, key))
            g.box->setChecked(store.AsBoolean(QStringLiteral("import=") + key + QStringLiteral("=0")));
    }
    eoEdtExcludeGrades->setText(store.AsString(kExcludeGrades));
    eoEdtExcludeClassForm->setText(store.AsString(kExcludeClassForm));
    eoEdtOnlySchoolhouse->setText(store.AsString(kOnlySchoolhouse));
    // LoadMaxima rebuilds the popups before selecting, so repeated loads add no duplicate entries.
    LoadMaxima(store);
    eoKeys.Load(store);
}

// Fills both popups with "Keine" (key 0) and 1 to 3, then chooses their keys from the new maxima
// or, when both are empty, from the older class-teacher keys.
void dlgSettings_ExcludeClasses::LoadMaxima(CSettings& store) {
    eoLstMaxKLP->Data_Clear(false);
    eoLstMaxKLP->Data_Add(QStringLiteral("Keine"), 0, -1, false);
    for (qint64 n = 1; n <= 3; ++n) eoLstMaxKLP->Data_Add(modConvert::IntToAlpha(n), n, -1, false);
    eoLstMaxWLP->Data_Clear(false);
    // The WKL popup takes a copy of the KL entries, so both offer the same four keys.
    eoLstMaxWLP->Data_Copy(eoLstMaxKLP);

    qint64 klp = 0;
    qint64 wlp = 0;
    // Either maximum holding text selects the new form; both are then read, even if only one was
    // set.
    if (!store.AsString(kMaxKLP).isEmpty() || !store.AsString(kMaxWLP).isEmpty()) {
        klp = store.AsInteger(kMaxKLP);
        wlp = store.AsInteger(kMaxWLP);
    } else {
        // The older form: one count for all class teachers, or only the first.
        qint64 n = store.AsInteger(kClassTeachers);
        // onlyfirstteacher takes precedence over the count and forces one class teacher; a count
        // outside 0 to 6 becomes 6.
        if (store.AsBoolean(kOnlyFirstTeacher))
            n = 1;
        else if (n < 0 || n > 6)
            n = 6;
        // Bold maroon headings mark maxima that came from the older form and are not yet stored as
        // maxima.
        for (labLabel* label : {eoLabMaxKLP, eoLabMaxWLP}) SetBold(label);
        for (labLabel* label : {eoLabMaxKLP, eoLabMaxWLP}) label->TextColor(modColors::Color_Maroon());
        // The first three go to KL, the rest to WKL: n = 5 gives KL 5, clamped to 3, and WKL 2; n
        // = 2 gives KL 2 and WKL 0; n = 6 gives 3 and 3.
        klp = n;
        wlp = n >= 4 ? n - 3 : 0;
    }
    // Clamped keeps the requested key within the four entries just added.
    eoLstMaxKLP->Sel_Key(Clamped(klp), 0);
    eoLstMaxWLP->Sel_Key(Clamped(wlp), 0);
}

// Writes every control back; the staff boxes go to the same addresses Load_Settings built from the
// gated keys.
bool dlgSettings_ExcludeClasses::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsBoolean(kCreateClasses, eoChkCreateClasses->isChecked());
    store.SetAsBoolean(kFKey, eoChkNewClassesUseFKey->isChecked());
    store.SetAsBoolean(kInPreparation, eoChkNewClassesInPreparation->isChecked());
    // An empty, zero or negative minimum leaves the stored one.
    const qint64 minimum = eoEdtMinClasses->Data_AsInteger();
    if (minimum >= 1)
        store.SetAsInteger(kMinClasses, minimum);
    store.SetAsBoolean(kKLP, eoChkImportKLP->isChecked());
    store.SetAsBoolean(QStringLiteral("import=proxy=0"), eoChkImportProxy->isChecked());
    store.SetAsBoolean(QStringLiteral("import=shp=0"), eoChkImportSHP->isChecked());
    store.SetAsBoolean(QStringLiteral("import=ssa=0"), eoChkImportSSA->isChecked());
    store.SetAsBoolean(QStringLiteral("import=flp=0"), eoChkImportFLP->isChecked());
    // With the older keys gone and both maxima written below, the next load takes the new form and
    // shows no maroon marking.
    store.Delete(kOnlyFirstTeacher);
    store.Delete(kClassTeachers);
    // Stores the key of the selected popup entry, 0 to 3.
    store.SetAsInteger(kMaxKLP, eoLstMaxKLP->Data_Key(-1).Int64Value());
    store.SetAsInteger(kMaxWLP, eoLstMaxWLP->Data_Key(-1).Int64Value());
    store.SetAsString(kExcludeGrades, eoEdtExcludeGrades->text());
    store.SetAsString(kExcludeClassForm, eoEdtExcludeClassForm->text());
    store.SetAsString(kOnlySchoolhouse, eoEdtOnlySchoolhouse->text());
    // The class keys join the same store before the one Settings_Save call, so its result covers
    // them too.
    eoKeys.Save(store);
    return Settings_Save(store);
}

// Returns the shared instance through dlgSettingsFrame::Shared.
dlgSettings_ExcludeClasses* dlgSettings_ExcludeClasses_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_ExcludeClasses>();
}
