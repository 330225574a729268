/*
 * Edits a task's own archive, log and backup folders, which override the service's. Each row pairs
 * a folder chooser with a check box bound to it. Load and Save walk the same three rows through
 * the shared TaskFile override helpers: Load fills each row from the task and service stores. Save
 * stores or removes each key, prepares the folder shown, and drops an empty path section before
 * saving the task file.
 */
#include "dlgSettings_Path_Task.h"

#include "TaskFile.h"
#include "settings/SettingsAddresses.h"
#include "system/PathTokens.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/labLabel.h"

namespace {

// One dialog row: its chooser, its check box and a pointer to the settings key both belong to.
struct PathRow {
    cntFolder* Chooser;
    chkCheckBox* Box;
    const QString* Address;
};

}  // namespace

dlgSettings_Path_Task::dlgSettings_Path_Task()
    : dlgSettingsFrame(QStringLiteral("Pfadeinstellungen für Aufgaben"), 530, 240) {
    eoLabLabel1 = Place(new labLabel(QStringLiteral("Globale Einstellungen überschreiben:"), this), "labLabel1", 20,
                        15, 490, 20);
    TaskFile::Bold(eoLabLabel1);
    // The box sits where the chooser's own label would be.
    auto row = [this](const char* chooserName, const char* boxName, const QString& caption, int top,
                      chkCheckBox** box) {
        cntFolder* chooser = Place(new cntFolder(this), chooserName, 20, top, 490, 33);
        // Disabled at first; from then on its enabled state is left to the Override_Bind call for
        // its box.
        chooser->setEnabled(false);
        *box = Place(new chkCheckBox(caption, this), boxName, 20, top + 6, 115, 20);
        return chooser;
    };
    eoArchiv = row("cntFolder_Archiv", "chkArchiv", QStringLiteral("Archiv:"), 45, &eoChkArchiv);
    eoLog = row("cntFolder_Log", "chkLog", QStringLiteral("Protokolle:"), 85, &eoChkLog);
    eoBackup = row("cntFolder_Backup", "chkBackup", QStringLiteral("DB-Sicherung:"), 125, &eoChkBackup);
    TaskFile::Override_Bind(eoChkArchiv, {eoArchiv});
    TaskFile::Override_Bind(eoChkLog, {eoLog});
    TaskFile::Override_Bind(eoChkBackup, {eoBackup});
}

void dlgSettings_Path_Task::Load_Settings() {
    const CSettingsRef task = Settings_Task();
    const CSettingsRef service = Settings_Sys();
    if (!task || !service)
        return;
    // The same three rows in the same order as in Save; a new folder row has to be added to both
    // tables.
    const PathRow rows[] = {{eoArchiv, eoChkArchiv, &SettingsAddress::kPathArchiv},
                            {eoBackup, eoChkBackup, &SettingsAddress::kPathBackup},
                            {eoLog, eoChkLog, &SettingsAddress::kPathLog}};
    for (const PathRow& row : rows) {
        // An empty caption leaves its place free for the check box drawn over it.
        row.Chooser->Label(QString());
        TaskFile::Override_Load(*task, *service, *row.Address, row.Box,
                                [&](const QString& value) { row.Chooser->Data_Folder(value); });
    }
}

bool dlgSettings_Path_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    // Without a task store, OK closes without writing anything.
    if (!task)
        return true;
    // The service store may be null here; it is only passed on to Folder_FromValue.
    const CSettingsRef service = Settings_Sys();
    const PathRow rows[] = {{eoArchiv, eoChkArchiv, &SettingsAddress::kPathArchiv},
                            {eoBackup, eoChkBackup, &SettingsAddress::kPathBackup},
                            {eoLog, eoChkLog, &SettingsAddress::kPathLog}};
    for (const PathRow& row : rows) {
        const QString text = row.Chooser->Data_Folder();
        // Path_Short turns the shown folder into the form the key stores; whether the key is kept
        // follows the box.
        TaskFile::Override_SaveText(*task, *row.Address, row.Box->isChecked(), modFiles::Path_Short(text));
        // The folder shown is made ready for the service, ticked or not,
        // unless the task or service file gave it by a guess between encodings.
        TaskFile::Folder_FromValue(task.get(), service.get(), modFiles::Path_Short(text), text);
    }
    // Runs after all three rows, so the section goes only once none of its keys remain.
    TaskFile::Section_DeleteWhenEmpty(*task, QStringLiteral("path"));
    return Settings_Save(*task);
}

dlgSettings_Path_Task* dlgSettings_Path_Task_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Path_Task>(); }
