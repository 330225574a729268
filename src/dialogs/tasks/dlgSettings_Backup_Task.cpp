/*
 * Edits a task's backup overrides against the service-wide backup settings. Load fills the rows:
 * the server flag comes from whichever store holds it, and the three override rows come through
 * TaskFile::Override_Load. Save reverses this, drops an empty backup section and then writes the
 * task file. Rows_Enable is the one place that ties enabling to the boxes, and every box change
 * reruns it. Both stores must exist. Without them, loading changes nothing and saving writes
 * nothing.
 */
#include "dlgSettings_Backup_Task.h"

#include "TaskFile.h"
#include "core/text/modConvert.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"

dlgSettings_Backup_Task::dlgSettings_Backup_Task()
    : dlgSettingsFrame(QStringLiteral("Datensicherungen für Aufgaben"), 500, 250) {
    eoLabLabel1 = Place(new labLabel(QStringLiteral("Globale Einstellungen überschreiben:"), this), "labLabel1", 20,
                        15, 460, 20);
    TaskFile::Bold(eoLabLabel1);
    eoChkBackupServer = Place(new chkCheckBox(QStringLiteral("Datensicherung auf SQL-Server"), this),
                              "chkBackupServer", 20, 45, 460, 20);
    eoChkFilename =
        Place(new chkCheckBox(QStringLiteral("Name der Datensicherung:"), this), "chkFilename", 20, 80, 220, 20);
    eoEdtFilename = Place(new edtField(this), "edtFilename", 250, 79, 230, 22);
    eoChkOrder = Place(new chkCheckBox(QStringLiteral("Format des Dateinamens:"), this), "chkOrder", 20, 112, 220, 20);
    eoLstOrder = Place(new lstPopup(this), "lstOrder", 250, 111, 230, 22);
    eoLstOrder->HelpTagWithValue = true;
    eoChkMinsize =
        Place(new chkCheckBox(QStringLiteral("Mindestgrösse der Datenbank:"), this), "chkMinsize", 20, 144, 220, 20);
    eoEdtMinsize = Place(new edtField(this), "edtMinsize", 250, 143, 190, 22);
    eoLabLabel2 = Place(new labLabel(QStringLiteral("KB"), this), "labLabel2", 445, 143, 35, 22);
    eoLabLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // All four boxes rerun the same routine. The server box greys out the rows, and each override
    // box enables its own field, so one box's change can alter the others' fields.
    for (chkCheckBox* box : {eoChkBackupServer, eoChkFilename, eoChkOrder, eoChkMinsize}) {
        box->OnChange = [this] { Rows_Enable(); };
    }
    // Run once at construction so the fields match the still-unticked boxes before any settings
    // load.
    Rows_Enable();
}

void dlgSettings_Backup_Task::Rows_Enable() {
    // Traced: server ticked gives rows false, so all six row controls are disabled whatever their
    // boxes say; server unticked with chkFilename ticked enables edtFilename, while an unticked
    // chkOrder keeps lstOrder disabled.
    const bool rows = !eoChkBackupServer->isChecked();
    eoChkFilename->setEnabled(rows);
    eoEdtFilename->setEnabled(rows && eoChkFilename->isChecked());
    eoChkOrder->setEnabled(rows);
    eoLstOrder->setEnabled(rows && eoChkOrder->isChecked());
    eoChkMinsize->setEnabled(rows);
    eoEdtMinsize->setEnabled(rows && eoChkMinsize->isChecked());
}

void dlgSettings_Backup_Task::Load_Settings() {
    const CSettingsRef task = Settings_Task();
    const CSettingsRef service = Settings_Sys();
    // With either store missing, the controls keep whatever they showed before.
    if (!task || !service)
        return;
    using namespace SettingsAddress;
    // The server flag has no override box; its value is read from the task when the task holds it,
    // else from the service.
    eoChkBackupServer->setChecked(TaskFile::InEffect(*task, *service, kBackupServer).AsBoolean(kBackupServer));
    TaskFile::Override_Load(*task, *service, kBackupFilename, eoChkFilename,
                            [this](const QString& value) { eoEdtFilename->setText(value); });
    TaskFile::Override_Load(*task, *service, kBackupMinsize, eoChkMinsize,
                            [this](const QString& value) { eoEdtMinsize->setText(value); });
    const struct {
        const char* Key;
        const char* Caption;
    } orders[] = {{"%F%_%DB%_%D%", "Dateiname_Datenbank_Datum"}, {"%DB%_%F%_%D%", "Datenbank_Dateiname_Datum"},
                  {"%F%_%D%", "Dateiname_Datum"},                {"%D%_%F%_%DB%", "Datum_Dateiname_Datenbank"},
                  {"%D%_%DB%_%F%", "Datum_Datenbank_Dateiname"}, {"%D%_%F%", "Datum_Dateiname"}};
    // The list shows the caption and keeps the pattern as its key; the caption spells out the same
    // order as the pattern's tokens.
    for (const auto& order : orders)
        eoLstOrder->Data_Add(QString::fromUtf8(order.Caption), QString::fromLatin1(order.Key), -1, false);
    // This comes after the list is filled, because Sel_Key can only select a key that the list
    // already holds.
    TaskFile::Override_Load(*task, *service, kBackupOrder, eoChkOrder,
                            [this](const QString& value) { eoLstOrder->Sel_Key(value, 0); });
}

bool dlgSettings_Backup_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    const CSettingsRef service = Settings_Sys();
    // With a store missing, the answer is true and nothing is written.
    if (!task || !service)
        return true;
    using namespace SettingsAddress;
    const bool server = eoChkBackupServer->isChecked();
    // Traced: if the service has server=true, a ticked box deletes the task key, and an unticked
    // box writes false into the task.
    if (server == service->AsBoolean(kBackupServer))
        task->Delete(kBackupServer);
    else
        task->SetAsBoolean(kBackupServer, server);
    TaskFile::Override_SaveText(*task, kBackupFilename, eoChkFilename->isChecked(), eoEdtFilename->text());
    TaskFile::Override_SaveInteger(*task, kBackupMinsize, eoChkMinsize->isChecked(),
                                   modConvert::AlphaToInt(eoEdtMinsize->text()));
    // The stored value is the selected item's key pattern, not its caption.
    TaskFile::Override_SaveText(*task, kBackupOrder, eoChkOrder->isChecked(), eoLstOrder->Data_Key(-1).StringValue());
    // This runs after every row is saved, so the section goes when all three boxes are unticked
    // and the server flag matches the service.
    TaskFile::Section_DeleteWhenEmpty(*task, QStringLiteral("backup"));
    // The answer of the dialog is whatever Settings_Save reports for the task store.
    return Settings_Save(*task);
}

dlgSettings_Backup_Task* dlgSettings_Backup_Task_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Backup_Task>();
}
