#include "dlgSettings_Cleanup.h"

#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"

namespace {

const QString kEnabled = QStringLiteral("cleanup=enabled=1");
const QString kArchivDays = QStringLiteral("cleanup=archivdays=5");
const QString kBackupDays = QStringLiteral("cleanup=backupdays=5");
const QString kLogDays = QStringLiteral("cleanup=logdays=30");
const QString kExcludePrefix = QStringLiteral("cleanup=excludeprefix=");
const QString kBackupServer = QStringLiteral("backup=server=0");

}  // namespace

dlgSettings_Cleanup::dlgSettings_Cleanup() : dlgSettingsFrame(QStringLiteral("Aufräumarbeiten"), 380, 385) {
    eoChkCleanup = Place(new chkCheckBox(QStringLiteral("Automatische Bereinigung durchführen"), this), "chkCleanup",
                         20, 20, 340, 20);
    eoLabSubtitle1 = Place(new labSubtitle(QStringLiteral("Vorhaltezeiten"), this), "labSubtitle1", 20, 52, 340, 20);
    QFont bold = eoLabSubtitle1->font();
    bold.setBold(true);
    eoLabSubtitle1->setFont(bold);
    eoEdtArchiv = DaysRow("labLabel4", QStringLiteral("Archivdateien:"), "edtArchiv", "labLabel5", 80);
    eoEdtBackup = DaysRow("labBackup", QStringLiteral("Sicherungsdateien:"), "edtBackup", "labBackupDays", 108,
                          &eoLabBackup, &eoLabBackupDays);
    eoEdtLog = DaysRow("labLabel7", QStringLiteral("Protokolldateien:"), "edtLog", "labLabel10", 136);
    eoLabLabel11 = Place(new labLabel(QStringLiteral("Dateien mit folgendem Präfix nicht löschen:"), this),
                         "labLabel11", 40, 170, 320, 20);
    eoEdtExclude = Place(new edtField(this), "edtExclude", 40, 192, 320, 22);
    eoLabDescription1 = Place(
        new labDescription(QStringLiteral("Wenn die Datensicherungen über den SQL-Server laufen, muss das Cleanup "
                                          "dafür im Pedavo konfiguriert werden.\rEine Angabe von 0 Tagen deaktiviert "
                                          "die automatische Entfernung der Dateien."),
                           this),
        "labDescription1", 20, 228, 340, 95);
    eoLabDescription1->setWordWrap(true);
}

edtNumber* dlgSettings_Cleanup::DaysRow(const char* labelName, const QString& caption, const char* fieldName,
                                        const char* daysName, int top, labLabel** label, labLabel** days) {
    labLabel* rowLabel = Place(new labLabel(caption, this), labelName, 40, top, 130, 22);
    auto* field = Place(new edtNumber(this), fieldName, 175, top, 60, 22);
    field->Digits = -2;
    field->EmptyAllowed = true;
    field->StepValue = 1;
    labLabel* rowDays = Place(new labLabel(QStringLiteral("Tage"), this), daysName, 242, top, 60, 22);
    if (label)
        *label = rowLabel;
    if (days)
        *days = rowDays;
    return field;
}

void dlgSettings_Cleanup::Load_Settings() {
    CSettings& store = *Settings_Sys();
    if (store.AsBoolean(kBackupServer)) {
        eoEdtBackup->setEnabled(false);
        eoLabBackup->setEnabled(false);
        eoLabBackupDays->setEnabled(false);
    }
    eoChkCleanup->setChecked(store.AsBoolean(kEnabled));
    eoEdtArchiv->setText(store.AsString(kArchivDays));
    eoEdtBackup->setText(store.AsString(kBackupDays));
    eoEdtExclude->setText(store.AsString(kExcludePrefix));
    eoEdtLog->setText(store.AsString(kLogDays));
}

bool dlgSettings_Cleanup::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsBoolean(kEnabled, eoChkCleanup->isChecked());
    store.SetAsInteger(kArchivDays, eoEdtArchiv->Data_AsInteger());
    store.SetAsInteger(kBackupDays, eoEdtBackup->Data_AsInteger());
    store.SetAsString(kExcludePrefix, eoEdtExclude->text());
    store.SetAsInteger(kLogDays, eoEdtLog->Data_AsInteger());
    return Settings_Save(store);
}

dlgSettings_Cleanup* dlgSettings_Cleanup_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Cleanup>(); }
