/*
 * Edits a task's own mail settings, which override the service's: the send level, chosen from a
 * popup of five levels, and the sender, subject and recipient texts. Each setting sits behind a
 * check box bound to its control. Load shows the send level from the task when the task has that
 * key, and from the service otherwise; the texts go through TaskFile::Override_Load. Save writes
 * or deletes each key according to its box, then drops an empty smtp section before saving the
 * task file.
 */
#include "dlgSettings_Smtp_Task.h"

#include "TaskFile.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"

dlgSettings_Smtp_Task::dlgSettings_Smtp_Task()
    : dlgSettingsFrame(QStringLiteral("E-Mail-Einstellungen für Aufgaben"), 500, 260) {
    eoLabLabel1 = Place(new labLabel(QStringLiteral("Globale Einstellungen überschreiben:"), this), "labLabel1", 20,
                        15, 460, 20);
    TaskFile::Bold(eoLabLabel1);
    eoChkSend = Place(new chkCheckBox(QStringLiteral("E-Mail senden:"), this), "chkSend", 20, 45, 225, 20);
    eoLstSend = Place(new lstPopup(this), "lstSend", 255, 44, 225, 22);
    TaskFile::Bold(eoLstSend);
    eoLstSend->HelpTagWithValue = true;
    eoChkFrom = Place(new chkCheckBox(QStringLiteral("Absenderadresse:"), this), "chkFrom", 20, 77, 225, 20);
    eoEdtFrom = Place(new edtField(this), "edtFrom", 255, 76, 225, 22);
    eoChkSubject = Place(new chkCheckBox(QStringLiteral("Betreff:"), this), "chkSubject", 20, 109, 225, 20);
    eoEdtSubject = Place(new edtField(this), "edtSubject", 255, 108, 225, 22);
    eoChkTo = Place(new chkCheckBox(QStringLiteral("Empfänger (mehrere durch Semikolon ';' trennen):"), this),
                    "chkTo", 20, 141, 460, 20);
    eoEdtTo = Place(new edtField(this), "edtTo", 20, 164, 460, 22);
    TaskFile::Override_Bind(eoChkSend, {eoLstSend});
    TaskFile::Override_Bind(eoChkFrom, {eoEdtFrom});
    TaskFile::Override_Bind(eoChkSubject, {eoEdtSubject});
    TaskFile::Override_Bind(eoChkTo, {eoEdtTo});
}

void dlgSettings_Smtp_Task::Load_Settings() {
    // The popup's row index is the stored level, from 0 for "Nie" to 4 for "Bei jeder Ausführung".
    for (const char* caption : {"Nie", "Bei Fehlern", "Bei Fehlern und Hinweisen",
                                "Bei Fehlern, Hinweisen und Änderungen", "Bei jeder Ausführung"})
        eoLstSend->addItem(QString::fromUtf8(caption));
    const CSettingsRef task = Settings_Task();
    const CSettingsRef service = Settings_Sys();
    if (!task || !service)
        return;
    using namespace SettingsAddress;
    const bool ownSend = task->Exists(kSmtpSend);
    // Example: a task without its own level shows the service's level; with five rows, level 4
    // selects the last row.
    const qint64 level = (ownSend ? *task : *service).AsInteger(kSmtpSend);
    eoLstSend->setCurrentIndex(level >= 0 && level < eoLstSend->count() ? int(level) : -1);
    // The box is ticked exactly when the task has its own level, even when that level selected no
    // row.
    eoChkSend->setChecked(ownSend);
    TaskFile::Override_Load(*task, *service, kSmtpFrom, eoChkFrom,
                            [this](const QString& value) { eoEdtFrom->setText(value); });
    TaskFile::Override_Load(*task, *service, kSmtpSubject, eoChkSubject,
                            [this](const QString& value) { eoEdtSubject->setText(value); });
    TaskFile::Override_Load(*task, *service, kSmtpTo, eoChkTo, [this](const QString& value) { eoEdtTo->setText(value); });
}

bool dlgSettings_Smtp_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    // Without a task store, OK closes without writing anything.
    if (!task)
        return true;
    using namespace SettingsAddress;
    // Unticking removes the task's level, so the service's level applies; ticked with no row
    // selected, nothing is written.
    if (!eoChkSend->isChecked())
        task->Delete(kSmtpSend);
    else if (eoLstSend->currentIndex() >= 0)
        task->SetAsInteger(kSmtpSend, eoLstSend->currentIndex());
    TaskFile::Override_SaveText(*task, kSmtpFrom, eoChkFrom->isChecked(), eoEdtFrom->text());
    TaskFile::Override_SaveText(*task, kSmtpSubject, eoChkSubject->isChecked(), eoEdtSubject->text());
    TaskFile::Override_SaveText(*task, kSmtpTo, eoChkTo->isChecked(), eoEdtTo->text());
    // Runs after all four keys, so the section goes only once none of them remain.
    TaskFile::Section_DeleteWhenEmpty(*task, QStringLiteral("smtp"));
    return Settings_Save(*task);
}

dlgSettings_Smtp_Task* dlgSettings_Smtp_Task_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Smtp_Task>(); }
