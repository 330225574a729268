/*
 * Edits how the service imports teachers: four check boxes, a fallback school-unit key, a minimum
 * percentage, two free texts and an excluded key list, all kept in the service settings. Each
 * constant is a settings address of section and key, with the remembered default after the second
 * equals sign where one is given. Load_Settings fills every control from the store, and
 * Save_Settings writes them back before the single file save. The function and login boxes are
 * loaded only when SettingsGate::Gate answers true for the solution's description store.
 */
#include "dlgSettings_ExcludeTeachers.h"

#include "SettingsGate.h"
#include "core/text/modKeys.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/look/modControls.h"

#include <QLineEdit>

namespace {

// Stored inverted: the box means "import functions" and the key means "ignore them", so both Load
// and Save negate it.
const QString kIgnoreFunction = QStringLiteral("import=ignorefunction=1");
const QString kCreateLogins = QStringLiteral("import=createlogins=0");
const QString kCommunityViaSchool = QStringLiteral("import=communityviaschool=0");
const QString kSearch = QStringLiteral("import=search=1");
const QString kCommunityKey = QStringLiteral("import=communitykey=XCH");
const QString kMinPercent = QStringLiteral("db=minpercent=75");
const QString kExcludeFunctions = QStringLiteral("import=excludefunctions");
const QString kExcludeSchools = QStringLiteral("import=excludeschoolnames");

// Every box sits at the left margin with the full content width of 482 and a height of 20.
chkCheckBox* Box(QWidget* window, const char* name, const QString& caption, int top) {
    return dlgSettingsFrame::Place(new chkCheckBox(caption, window), name, 20, top, 482, 20);
}

// The width varies: 340 for a subtitle with a field to its right, 482 for one that spans the row.
labSubtitle* Subtitle(QWidget* window, const char* name, const QString& text, int top, int width) {
    return dlgSettingsFrame::Place(new labSubtitle(text, window), name, 20, top, width, 20);
}

// Plain QLineEdit rather than edtField, given the common control look through
// modControls::InitControl.
QLineEdit* PlainField(QWidget* window, const char* name, int top) {
    auto* field = dlgSettingsFrame::Place(new QLineEdit(window), name, 20, top, 482, 22);
    modControls::InitControl(field);
    return field;
}

}  // namespace

// Members are initialized in declaration order, which this list follows, so the controls are
// created top to bottom. The key list starts at 318, below the last free text at 274.
dlgSettings_ExcludeTeachers::dlgSettings_ExcludeTeachers()
    : dlgSettingsFrame(QStringLiteral("Import von Lehrpersonen"), 520, 640),
      eoChkUseSearch(Box(this, "chkUseSearch",
                         QStringLiteral("Erweiterte Suche verwenden (Vorname, Name und/oder Geburtsdatum)"), 14)),
      eoChkCommunityViaSchool(
          Box(this, "chkCommunityViaSchool", QStringLiteral("Schuleinheit über Name der Schule zuweisen"), 38)),
      eoChkImportFunctions(Box(this, "chkImportFunctions", QStringLiteral("Funktionen importieren"), 62)),
      eoChkCreateLogins(Box(this, "chkCreateLogins", QStringLiteral("Logins automatisch anlegen"), 86)),
      eoLabSubtitle2(Subtitle(this, "labSubtitle2",
                              QStringLiteral("Schlüssel der Schuleinheit, falls keiner angegeben:"), 126, 340)),
      eoEdtCommunityKey(Place(new edtField(this), "edtCommunityKey", 370, 125, 132, 22)),
      eoLabSubtitle3(Subtitle(this, "labSubtitle3", QStringLiteral("Mindestprozentsatz der Lehrpersonen:"), 158, 340)),
      eoEdtMinPercent(Place(new edtNumber(this), "edtMinPercent", 422, 157, 80, 22)),
      eoLabSubtitle4(Subtitle(this, "labSubtitle4",
                              QStringLiteral("Lehrpersonen mit folgenden Funktionen nicht importieren:"), 196, 482)),
      eoEdtExcludeFunctions(PlainField(this, "edtExcludeFunctions", 218)),
      eoLabSubtitle5(Subtitle(this, "labSubtitle5",
                              QStringLiteral("Lehrpersonen von folgenden Schulen nicht importieren:"), 252, 482)),
      eoEdtExcludeSchools(PlainField(this, "edtExcludeSchools", 274)),
      eoKeys(this,
             {QStringLiteral("excludeteachers"), QStringLiteral("Schlüssel"), QStringLiteral("Schlüssel:"),
              QStringLiteral("Folgende Lehrpersonen vom Import ausschliessen:")},
             true, 318, 211) {
    // With a blank value allowed, Save_Settings reads the blank as no usable percentage and keeps
    // the stored one.
    eoEdtMinPercent->Digits = -2;
    eoEdtMinPercent->EmptyAllowed = true;
    eoEdtMinPercent->StepValue = 1;
}

void dlgSettings_ExcludeTeachers::Load_Settings() {
    CSettings& store = *Settings_Sys();
    // The description store of the chosen solution, passed as a pointer to the gate. A box the
    // gate refuses is not set here and keeps its current tick.
    CSettings* description = Settings_SV().get();
    if (SettingsGate::Gate(*eoChkImportFunctions, description, QStringLiteral("functions")))
        eoChkImportFunctions->setChecked(!store.AsBoolean(kIgnoreFunction));
    if (SettingsGate::Gate(*eoChkCreateLogins, description, QStringLiteral("logins")))
        eoChkCreateLogins->setChecked(store.AsBoolean(kCreateLogins));
    // The remaining boxes and fields are loaded without any gate.
    eoChkCommunityViaSchool->setChecked(store.AsBoolean(kCommunityViaSchool));
    eoChkUseSearch->setChecked(store.AsBoolean(kSearch));
    eoEdtCommunityKey->setText(store.AsString(kCommunityKey));
    // Shown as stored; the field formats it when it loses the focus.
    eoEdtMinPercent->setText(store.AsString(kMinPercent));
    eoEdtExcludeFunctions->setText(store.AsString(kExcludeFunctions));
    eoEdtExcludeSchools->setText(store.AsString(kExcludeSchools));
    eoKeys.Load(store);
}

bool dlgSettings_ExcludeTeachers::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsBoolean(kIgnoreFunction, !eoChkImportFunctions->isChecked());
    store.SetAsBoolean(kCreateLogins, eoChkCreateLogins->isChecked());
    store.SetAsBoolean(kCommunityViaSchool, eoChkCommunityViaSchool->isChecked());
    store.SetAsBoolean(kSearch, eoChkUseSearch->isChecked());
    // Only the community key goes through modKeys::Key_Trim. The two free texts below are stored
    // as typed.
    store.SetAsString(kCommunityKey, modKeys::Key_Trim(eoEdtCommunityKey->text(), false));
    // An empty, zero or negative percentage leaves the stored one.
    const qint64 percent = eoEdtMinPercent->Data_AsInteger();
    // For example, 80 is stored, while 0, a negative number or a blank field leave the stored
    // value (default 75) in place.
    if (percent >= 1)
        store.SetAsInteger(kMinPercent, percent);
    store.SetAsString(kExcludeFunctions, eoEdtExcludeFunctions->text());
    store.SetAsString(kExcludeSchools, eoEdtExcludeSchools->text());
    // The excluded keys are written into the same store before the one file save.
    eoKeys.Save(store);
    return Settings_Save(store);
}

dlgSettings_ExcludeTeachers* dlgSettings_ExcludeTeachers_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_ExcludeTeachers>();
}
