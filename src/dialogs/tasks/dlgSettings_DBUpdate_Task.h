#pragma once

#include "dialogs/settings/dlgSettings_NameList.h"

// "DBUpdate": the databases a database-update task leaves out, the section
// excludedbs of the chosen task's file (Settings_Task), one name list of
// dlgSettings_NameList. A ticked row keeps its database out of the update;
// the dialog knows no catalogue of databases, the user types each name.
//
// The list's rules are the name list's: outer blanks dropped, letter case as
// typed, one row per name (adding a listed name ticks its row), a stored
// value reads unticked only for "0", "false", "nein" and "falsch"; OK writes
// "name=1" or "name=0" per row at the end of the task file and no section for
// an empty list. A name the task file could not carry as a key is refused
// with the hint of TaskFile::Key_Check, titled "DBUpdate". Return in the
// field moves the focus to btnAdd without adding; Control+Return presses OK.
class dlgSettings_DBUpdate_Task final : public dlgSettings_NameList {
    Q_OBJECT
public:
    dlgSettings_DBUpdate_Task();

    lstCheckBox* lstDatabases() const { return lstExclude(); }
    edtField* edtDatabase() const { return edtName(); }

protected:
    CSettingsRef Store() const override;
    bool Name_Check(const QString& name) override;
};

dlgSettings_DBUpdate_Task* dlgSettings_DBUpdate_Task_Shared();
