/*
 * Backs the backup dialog. The constructor lays out the server switch and the file-backup fields,
 * and the switch's OnChange enables those fields only while it is unticked. Load_Settings fills
 * the fields from the service settings, fills the pattern list from a fixed table and selects the
 * stored pattern. Save_Settings writes all four values back and saves through the frame.
 */
#include "dlgSettings_Backup.h"

#include "core/text/modConvert.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"

dlgSettings_Backup::dlgSettings_Backup() : dlgSettingsFrame(QStringLiteral("Datensicherungen"), 500, 200) {
    eoChkBackupServer = Place(new chkCheckBox(QStringLiteral("Datensicherung auf SQL-Server"), this), "chkBackupServer",
                              20, 14, 460, 20);
    eoLabName = Place(new labLabel(QStringLiteral("Name der Datensicherung:"), this), "labName", 20, 55, 200, 20);
    eoEdtFilename = Place(new edtField(this), "edtFilename", 227, 53, 248, 22);
    eoLabOrder = Place(new labLabel(QStringLiteral("Format des Dateinamens:"), this), "labOrder", 20, 85, 200, 20);
    eoLabOrder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    eoLstOrder = Place(new lstPopup(this), "lstOrder", 227, 83, 248, 20);
    eoLstOrder->HelpTagWithValue = true;
    eoLstOrder->EnterStop = false;
    eoLabMinsize =
        Place(new labLabel(QStringLiteral("Mindestgrösse der Datenbank:"), this), "labMinsize", 20, 115, 200, 20);
    eoEdtMinsize = Place(new edtField(this), "edtMinsize", 227, 113, 225, 22);
    eoEdtMinsize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The size field ends at 452 (227 + 225), so the 17-point unit label starts 6 points to its
    // right and ends at 475, flush with the other fields (227 + 248).
    eoLabKB = Place(new labLabel(QStringLiteral("KB"), this), "labLabel6", 458, 113, 17, 20);
    eoLabKB->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    eoChkBackupServer->OnChange = [this] {
        const bool server = eoChkBackupServer->isChecked();
        // Each call sets all six controls from the box's current state, so a change never depends
        // on the state before it.
        for (QWidget* control : FileControls()) control->setEnabled(!server);
    };
}

QList<QWidget*> dlgSettings_Backup::FileControls() const {
    return {eoLabName, eoEdtFilename, eoLabOrder, eoLstOrder, eoLabMinsize, eoEdtMinsize};
}

void dlgSettings_Backup::Load_Settings() {
    CSettings& sys = *Settings_Sys();
    eoChkBackupServer->setChecked(sys.AsBoolean(SettingsAddress::kBackupServer));
    eoEdtFilename->setText(sys.AsString(SettingsAddress::kBackupFilename));
    eoEdtMinsize->setText(sys.AsString(SettingsAddress::kBackupMinsize));
    // Each pair holds the stored key first and the shown caption second, so "%F%_%D%" is shown as
    // "Dateiname_Datum".
    static const std::pair<const char*, const char*> kOrders[] = {
        {"%F%_%DB%_%D%", "Dateiname_Datenbank_Datum"},
        {"%DB%_%F%_%D%", "Datenbank_Dateiname_Datum"},
        {"%F%_%D%", "Dateiname_Datum"},
        {"%D%_%F%_%DB%", "Datum_Dateiname_Datenbank"},
        {"%D%_%DB%_%F%", "Datum_Datenbank_Dateiname"},
        {"%D%_%F%", "Datum_Dateiname"},
    };
    // Rows are appended without clearing the list first; Event_Open runs once per dialog object,
    // and Shared builds a new object after each close.
    for (const auto& [key, caption] : kOrders)
        eoLstOrder->Data_Add(QString::fromLatin1(caption), Variant(QString::fromLatin1(key)), -1, false);
    eoLstOrder->Sel_Key(Variant(sys.AsString(SettingsAddress::kBackupOrder)), 0);
}

bool dlgSettings_Backup::Save_Settings() {
    CSettings& sys = *Settings_Sys();
    sys.SetAsBoolean(SettingsAddress::kBackupServer, eoChkBackupServer->isChecked());
    sys.SetAsString(SettingsAddress::kBackupFilename, eoEdtFilename->text());
    // The minimum size is stored as an integer, while Load_Settings reads it back as text into the
    // field.
    sys.SetAsInteger(SettingsAddress::kBackupMinsize, modConvert::AlphaToInt(eoEdtMinsize->text()));
    // Row -1 stands for the selected row, so the stored value is the pattern key and not its
    // caption.
    sys.SetAsString(SettingsAddress::kBackupOrder, eoLstOrder->Data_Key(-1).StringValue());
    return Settings_Save(sys);
}

// Answers the open backup dialog, or opens and loads a new one through Shared.
dlgSettings_Backup* dlgSettings_Backup_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Backup>();
}
