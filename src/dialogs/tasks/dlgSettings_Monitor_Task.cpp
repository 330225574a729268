/*
 * Edits a task's database-monitoring values: six text rows described by kRows, a run count and a
 * check box. The constructor, Load_Settings and Save_Settings all walk kRows by the same index, so
 * a row's position in the table fixes its place on screen, its eoFields slot and the address it is
 * read from and written to. Without a task store nothing is loaded, and Save_Settings reports
 * success.
 */
#include "dlgSettings_Monitor_Task.h"

#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"

namespace {

// The six text rows in the order they are read and written.
const struct {
    const char* Label;
    const char* LabelName;
    const char* FieldName;
    const char* Address;
} kRows[] = {
    {"CubeSQL-InitScript:", "labLabel4", "edtInitScript", "monitor=initscript=%eigene dateien%/cubesql-init"},
    {"Parameter Start:", "labLabel5", "edtInitScriptStart",
     "monitor=initscriptstart=start %user% < /dev/null > /dev/null 2>&1 &"},
    {"Parameter Restart:", "labLabel6", "edtInitScriptRestart",
     "monitor=initscriptrestart=restart %user% < /dev/null > /dev/null 2>&1 &"},
    {"Parameter Stop:", "labLabel7", "edtInitScriptStop",
     "monitor=initscriptstop=stop %user% < /dev/null > /dev/null 2>&1 &"},
    {"Parameter Show:", "labLabel9", "edtInitScriptShow", "monitor=initscriptshow=show %user%"},
    {"Ergebnis Show:", "labLabel10", "edtResultShow", "monitor=bin=bin/cubesql"},
};
const QString kRuns = QStringLiteral("monitor=runs=3");
const QString kCheckLocal = QStringLiteral("monitor=checklocal=0");

}  // namespace

dlgSettings_Monitor_Task::dlgSettings_Monitor_Task() : dlgSettingsFrame(QStringLiteral("DB-Monitoring"), 500, 330) {
    for (int i = 0; i < 6; ++i) {
        // Rows are 30 points apart: the sixth (i = 5) sits at 170, and the run count follows at
        // 210.
        const int top = 20 + 30 * i;
        Place(new labLabel(QString::fromUtf8(kRows[i].Label), this), kRows[i].LabelName, 20, top, 143, 20);
        eoFields[i] = Place(new edtField(this), kRows[i].FieldName, 175, top, 305, 22);
    }
    Place(new labLabel(QStringLiteral("Durchgänge:"), this), "labLabel8", 20, 210, 143, 20);
    eoEdtRuns = Place(new edtNumber(this), "edtMonitorRuns", 175, 210, 30, 22);
    eoEdtRuns->Digits = -2;
    // The run count may be left empty.
    eoEdtRuns->EmptyAllowed = true;
    eoEdtRuns->StepValue = 1;
    eoChkLocal = Place(new chkCheckBox(QStringLiteral("Bei Fehler lokale Verbindung prüfen"), this), "chkLocal", 175,
                       242, 305, 20);
}

void dlgSettings_Monitor_Task::Load_Settings() {
    const CSettingsRef task = Settings_Task();
    if (!task)
        return;
    // Each address string is passed as it stands, so this reads from the same address that
    // Save_Settings writes to.
    for (int i = 0; i < 6; ++i) eoFields[i]->setText(task->AsString(QString::fromUtf8(kRows[i].Address)));
    eoEdtRuns->setText(task->AsString(kRuns));
    eoChkLocal->setChecked(task->AsBoolean(kCheckLocal));
}

bool dlgSettings_Monitor_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    if (!task)
        return true;
    for (int i = 0; i < 6; ++i) task->SetAsString(QString::fromUtf8(kRows[i].Address), eoFields[i]->text());
    // The run count is stored as an integer, and the local check as a boolean.
    task->SetAsInteger(kRuns, eoEdtRuns->Data_AsInteger());
    task->SetAsBoolean(kCheckLocal, eoChkLocal->isChecked());
    return Settings_Save(*task);
}

dlgSettings_Monitor_Task* dlgSettings_Monitor_Task_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Monitor_Task>();
}
