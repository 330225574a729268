/*
 * Edits three Boolean switches of the section import in the service settings, each a check box
 * placed by Box. Load_Settings and Save_Settings map the boxes to the keys one to one, with the
 * backup box inverted, and OK then saves the file.
 */
#include "dlgSettings_Import.h"

#include "ui/controls/chkCheckBox.h"

namespace {

// Each address ends in its default: locking fields and the school-year check are off, and backups
// are on.
const QString kLockFields = QStringLiteral("import=lockfields=0");
const QString kBackup = QStringLiteral("import=backup=1");
const QString kCheckSchoolyear = QStringLiteral("import=checkschoolyear=0");

// Every box spans 440 of the 480-wide window, starting at the left margin of 20.
chkCheckBox* Box(QWidget* window, const char* name, const QString& caption, int top) {
    return dlgSettingsFrame::Place(new chkCheckBox(caption, window), name, 20, top, 440, 20);
}

}  // namespace

dlgSettings_Import::dlgSettings_Import()
    : dlgSettingsFrame(QStringLiteral("Weitere Importeinstellungen"), 480, 170),
      eoChkImportLockFields(
          Box(this, "chkImportLockFields", QStringLiteral("Importierte Felder im Pedavo sperren"), 20)),
      eoChkNoBackup(
          Box(this, "chkNoBackup", QStringLiteral("Keine automatische Datensicherung vor und nach Import"), 50)),
      eoChkCheckSchoolyear(Box(this, "chkCheckSchoolyear",
                               QStringLiteral("Schuljahr selektieren, falls Semester nicht vorhanden"), 80)) {}

void dlgSettings_Import::Load_Settings() {
    CSettings& store = *Settings_Sys();
    eoChkImportLockFields->setChecked(store.AsBoolean(kLockFields));
    // An empty stored value reads as missing: backups stay on.
    eoChkNoBackup->setChecked(!store.AsBoolean(kBackup));
    eoChkCheckSchoolyear->setChecked(store.AsBoolean(kCheckSchoolyear));
}

bool dlgSettings_Import::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsBoolean(kLockFields, eoChkImportLockFields->isChecked());
    // Inverted on saving too: a ticked no-backup box writes 0 to import=backup.
    store.SetAsBoolean(kBackup, !eoChkNoBackup->isChecked());
    store.SetAsBoolean(kCheckSchoolyear, eoChkCheckSchoolyear->isChecked());
    // The result of the file save is the result of OK.
    return Settings_Save(store);
}

dlgSettings_Import* dlgSettings_Import_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Import>(); }
