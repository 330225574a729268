/*
 * Builds a task's cleanup page: a master checkbox, three day rows (archive, backup, log) and an
 * exclude-prefix row, with each row's box bound to its field through TaskFile::Override_Bind.
 * Load_Settings reads values through TaskFile from the task store and the service store together.
 * Save_Settings writes to the task store alone and then saves it. The day rows come from DaysRow
 * at tops 80, 110 and 140, and the note below them from the general cleanup page's PlaceNote.
 */
#include "dlgSettings_Cleanup_Task.h"

#include "TaskFile.h"
#include "dialogs/settings/dlgSettings_Cleanup.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"

dlgSettings_Cleanup_Task::dlgSettings_Cleanup_Task()
    : dlgSettingsFrame(QStringLiteral("Aufräumarbeiten für Aufgaben"), 400, 400) {
    eoLabLabel1 = Place(new labLabel(QStringLiteral("Globale Einstellungen überschreiben:"), this), "labLabel1", 20,
                        15, 360, 20);
    TaskFile::Bold(eoLabLabel1);
    eoChkCleanup = Place(new chkCheckBox(QStringLiteral("Automatische Bereinigung durchführen"), this), "chkCleanup",
                         20, 45, 360, 20);
    // Rows sit 30 points apart; DaysRow returns the number field and hands out the box and the
    // days label through the two out-pointers.
    eoEdtArchiv = DaysRow("chkArchiv", QStringLiteral("Archivdateien:"), "edtArchiv", "labLabel5", 80, &eoChkArchiv,
                          &eoLabLabel5);
    eoEdtBackup = DaysRow("chkBackup", QStringLiteral("Sicherungsdateien:"), "edtBackup", "labBackupDays", 110,
                          &eoChkBackup, &eoLabBackupDays);
    eoEdtLog = DaysRow("chkLog", QStringLiteral("Protokolldateien:"), "edtLog", "labLabel10", 140, &eoChkLog,
                       &eoLabLabel10);
    eoChkExclude = Place(new chkCheckBox(QStringLiteral("Dateien mit diesem Präfix nicht löschen:"), this),
                         "chkExclude", 20, 175, 360, 20);
    eoEdtExclude = Place(new edtField(this), "edtExclude", 20, 198, 360, 22);
    eoLabDescription1 = dlgSettings_Cleanup::PlaceNote(this, 20, 232, 360, 100);
    // Binding comes after all rows are placed because each call needs both the box and its field.
    TaskFile::Override_Bind(eoChkArchiv, {eoEdtArchiv});
    TaskFile::Override_Bind(eoChkBackup, {eoEdtBackup});
    TaskFile::Override_Bind(eoChkLog, {eoEdtLog});
    TaskFile::Override_Bind(eoChkExclude, {eoEdtExclude});
}

// Places the box at left 20, then lets the general page's PlaceDays put the field at left 195 one
// point higher; for top 110 the box sits at 110 and the field at 109.
edtNumber* dlgSettings_Cleanup_Task::DaysRow(const char* boxName, const QString& caption, const char* fieldName,
                                             const char* daysName, int top, chkCheckBox** box, labLabel** days) {
    *box = Place(new chkCheckBox(caption, this), boxName, 20, top, 170, 20);
    return dlgSettings_Cleanup::PlaceDays(this, fieldName, daysName, 195, top - 1, 70, days);
}

void dlgSettings_Cleanup_Task::Load_Settings() {
    const CSettingsRef task = Settings_Task();
    const CSettingsRef service = Settings_Sys();
    // Both stores are required, since the shown values are the ones in effect across task and
    // service; without either, the controls keep their initial state.
    if (!task || !service)
        return;
    using namespace SettingsAddress;
    // When kBackupServer is in effect as true, the whole backup row is greyed out, but its box is
    // still loaded and saved below.
    if (TaskFile::InEffect(*task, *service, kBackupServer).AsBoolean(kBackupServer)) {
        eoEdtBackup->setEnabled(false);
        eoChkBackup->setEnabled(false);
        eoLabBackupDays->setEnabled(false);
        // Ticking the box below must not enable the field again.
        eoChkBackup->OnChange = nullptr;
    }
    // The master box is no override: it shows the value in effect, and Save_Settings writes it to
    // the task every time.
    eoChkCleanup->setChecked(TaskFile::InEffect(*task, *service, kCleanupEnabled).AsBoolean(kCleanupEnabled));
    // Override_Load gets the box and a setter for the field, so the one helper serves number
    // fields and the text field alike.
    TaskFile::Override_Load(*task, *service, kCleanupArchivDays, eoChkArchiv,
                            [this](const QString& value) { eoEdtArchiv->setText(value); });
    TaskFile::Override_Load(*task, *service, kCleanupBackupDays, eoChkBackup,
                            [this](const QString& value) { eoEdtBackup->setText(value); });
    TaskFile::Override_Load(*task, *service, kCleanupExcludePrefix, eoChkExclude,
                            [this](const QString& value) { eoEdtExclude->setText(value); });
    TaskFile::Override_Load(*task, *service, kCleanupLogDays, eoChkLog,
                            [this](const QString& value) { eoEdtLog->setText(value); });
}

bool dlgSettings_Cleanup_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    // With no task store it reports success without writing, so OK still closes.
    if (!task)
        return true;
    using namespace SettingsAddress;
    task->SetAsBoolean(kCleanupEnabled, eoChkCleanup->isChecked());
    // Each override goes to the task with its box state; the field's number is passed whether the
    // box is ticked or not.
    TaskFile::Override_SaveInteger(*task, kCleanupArchivDays, eoChkArchiv->isChecked(), eoEdtArchiv->Data_AsInteger());
    TaskFile::Override_SaveInteger(*task, kCleanupBackupDays, eoChkBackup->isChecked(), eoEdtBackup->Data_AsInteger());
    TaskFile::Override_SaveInteger(*task, kCleanupLogDays, eoChkLog->isChecked(), eoEdtLog->Data_AsInteger());
    TaskFile::Override_SaveText(*task, kCleanupExcludePrefix, eoChkExclude->isChecked(), eoEdtExclude->text());
    return Settings_Save(*task);
}

dlgSettings_Cleanup_Task* dlgSettings_Cleanup_Task_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Cleanup_Task>();
}
