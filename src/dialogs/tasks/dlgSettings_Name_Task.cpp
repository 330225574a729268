/*
 * Lets the user set the type of the selected task and writes it back. Load fills the popup once.
 * It then selects the row whose key matches the stored type, ignoring case, or adds the stored
 * type as a row of its own. Save compares the chosen key with the stored one. Only when they
 * differ does it store the key, fill in that type's default entries and save the task file.
 */
#include "dlgSettings_Name_Task.h"

#include "TaskFile.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"

dlgSettings_Name_Task::dlgSettings_Name_Task() : dlgSettingsFrame(QStringLiteral("Aufgabe festlegen"), 350, 110) {
    eoLabTask = Place(new labLabel(QStringLiteral("Aufgabe:"), this), "labTask", 20, 20, 70, 22);
    eoLstTasks = Place(new lstPopup(this), "lstTasks", 95, 20, 235, 22);
    TaskFile::Bold(eoLstTasks);
    eoLstTasks->HelpTagWithValue = true;
}

void dlgSettings_Name_Task::Load_Settings() {
    // The list is filled only while it is empty, so opening the shared dialog again does not add
    // the task types a second time.
    if (eoLstTasks->Data_Count() == 0)
        eoLstTasks->Data_AddNamedValues(TaskFile::TaskList().get(), true, true, false);
    const CSettingsRef task = Settings_Task();
    if (!task)
        return;
    const QString type = task->AsString(SettingsAddress::kTaskName);
    // Type keys compare without regard to letter case, as the task page reads them.
    for (qint64 row = 0; row < eoLstTasks->Data_Count(); ++row)
        if (!eoLstTasks->Data_IsSeparator(row) &&
            eoLstTasks->Data_Key(row).StringValue().compare(type, Qt::CaseInsensitive) == 0) {
            eoLstTasks->Sel_Pos(row);
            return;
        }
    eoLstTasks->Sel_KeyAdding(type, type, true);
}

bool dlgSettings_Name_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    // Without a task store there is nothing to write, and OK still closes the dialog.
    if (!task)
        return true;
    const QString stored = task->AsString(SettingsAddress::kTaskName);
    const QString chosen = eoLstTasks->Data_Key(-1).StringValue();
    if (stored.compare(chosen, Qt::CaseInsensitive) == 0)
        return true;
    task->SetAsString(SettingsAddress::kTaskName, chosen);
    TaskFile::SetDefaultEntries(*task, chosen);
    return Settings_Save(*task);
}

dlgSettings_Name_Task* dlgSettings_Name_Task_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Name_Task>(); }
