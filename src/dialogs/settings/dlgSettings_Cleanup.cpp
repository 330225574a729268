/*
 * Lays out the cleanup page and moves its values between the controls and the system settings. The
 * constructor places a checkbox, three day rows 28 points apart (label at 40, number field at 175,
 * "Tage" 7 points right of the field), a prefix field and a wrapped note. Load_Settings greys out
 * the backup row when kBackupServer reads true and then fills every control; Save_Settings writes
 * each control back and returns what Settings_Save returns. PlaceDays and PlaceNote are static and
 * take their window, so another dialog can place the same field and note.
 */
#include "dlgSettings_Cleanup.h"

#include "settings/SettingsAddresses.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"

dlgSettings_Cleanup::dlgSettings_Cleanup() : dlgSettingsFrame(QStringLiteral("Aufräumarbeiten"), 380, 385) {
    eoChkCleanup = Place(new chkCheckBox(QStringLiteral("Automatische Bereinigung durchführen"), this), "chkCleanup",
                         20, 20, 340, 20);
    eoLabSubtitle1 = PlaceSubtitle(this, QStringLiteral("Vorhaltezeiten"), "labSubtitle1", 20, 52, 340);
    eoEdtArchiv = DaysRow("labLabel4", QStringLiteral("Archivdateien:"), "edtArchiv", "labLabel5", 80);
    // Only the backup row keeps its label and "Tage" label, because Load_Settings has to disable
    // them; the other rows pass no out-pointers, and those two fields start as nullptr.
    eoEdtBackup = DaysRow("labBackup", QStringLiteral("Sicherungsdateien:"), "edtBackup", "labBackupDays", 108,
                          &eoLabBackup, &eoLabBackupDays);
    eoEdtLog = DaysRow("labLabel7", QStringLiteral("Protokolldateien:"), "edtLog", "labLabel10", 136);
    eoLabLabel11 = Place(new labLabel(QStringLiteral("Dateien mit folgendem Präfix nicht löschen:"), this),
                         "labLabel11", 40, 170, 320, 20);
    eoEdtExclude = Place(new edtField(this), "edtExclude", 40, 192, 320, 22);
    eoLabDescription1 = PlaceNote(this, 20, 228, 340, 95);
}

// Places the number field at left, top and its "Tage" label at left + width + 7 on the same line;
// DaysRow passes left 175 and width 60, so "Tage" runs from 242 to 302.
edtNumber* dlgSettings_Cleanup::PlaceDays(QWidget* window, const char* fieldName, const char* daysName, int left,
                                          int top, int width, labLabel** days) {
    auto* field = Place(new edtNumber(window), fieldName, left, top, width, 22);
    field->Digits = -2;
    // The field may be left blank.
    field->EmptyAllowed = true;
    field->StepValue = 1;
    labLabel* label = Place(new labLabel(QStringLiteral("Tage"), window), daysName, left + width + 7, top, 60, 22);
    // days is optional: a null pointer just drops the label handle.
    if (days)
        *days = label;
    return field;
}

labDescription* dlgSettings_Cleanup::PlaceNote(QWidget* window, int left, int top, int width, int height) {
    auto* note = Place(new labDescription(QStringLiteral("Wenn die Datensicherungen über den SQL-Server laufen, muss "
                                                         "das Cleanup dafür im Pedavo konfiguriert werden.\nEine "
                                                         "Angabe von 0 Tagen deaktiviert die automatische Entfernung "
                                                         "der Dateien."),
                                          window),
                       "labDescription1", left, top, width, height);
    // Wrapping lets the note, which holds its own line break, fill the given box, 340 by 95 in
    // this dialog.
    note->setWordWrap(true);
    return note;
}

edtNumber* dlgSettings_Cleanup::DaysRow(const char* labelName, const QString& caption, const char* fieldName,
                                        const char* daysName, int top, labLabel** label, labLabel** days) {
    // The caption column runs from 40 to 170, 5 points short of the field column 175 that is
    // handed to PlaceDays.
    labLabel* rowLabel = Place(new labLabel(caption, this), labelName, 40, top, 130, 22);
    if (label)
        *label = rowLabel;
    return PlaceDays(this, fieldName, daysName, 175, top, 60, days);
}

void dlgSettings_Cleanup::Load_Settings() {
    CSettings& store = *Settings_Sys();
    // Only the enabled state changes here; the backup count is still loaded below and written on
    // save.
    if (store.AsBoolean(SettingsAddress::kBackupServer)) {
        eoEdtBackup->setEnabled(false);
        eoLabBackup->setEnabled(false);
        eoLabBackupDays->setEnabled(false);
    }
    eoChkCleanup->setChecked(store.AsBoolean(SettingsAddress::kCleanupEnabled));
    eoEdtArchiv->setText(store.AsString(SettingsAddress::kCleanupArchivDays));
    eoEdtBackup->setText(store.AsString(SettingsAddress::kCleanupBackupDays));
    eoEdtExclude->setText(store.AsString(SettingsAddress::kCleanupExcludePrefix));
    eoEdtLog->setText(store.AsString(SettingsAddress::kCleanupLogDays));
}

bool dlgSettings_Cleanup::Save_Settings() {
    CSettings& store = *Settings_Sys();
    // Every value is written on each save, changed or not; the days fields go through
    // Data_AsInteger, the prefix as its raw text.
    store.SetAsBoolean(SettingsAddress::kCleanupEnabled, eoChkCleanup->isChecked());
    store.SetAsInteger(SettingsAddress::kCleanupArchivDays, eoEdtArchiv->Data_AsInteger());
    store.SetAsInteger(SettingsAddress::kCleanupBackupDays, eoEdtBackup->Data_AsInteger());
    store.SetAsString(SettingsAddress::kCleanupExcludePrefix, eoEdtExclude->text());
    store.SetAsInteger(SettingsAddress::kCleanupLogDays, eoEdtLog->Data_AsInteger());
    return Settings_Save(store);
}

// Returns the shared instance through dlgSettingsFrame::Shared.
dlgSettings_Cleanup* dlgSettings_Cleanup_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Cleanup>(); }
