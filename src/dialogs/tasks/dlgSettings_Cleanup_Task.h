#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class edtNumber;
class labDescription;
class labLabel;

// "Aufräumarbeiten für Aufgaben": the task's own cleanup days and prefix,
// each kept while its box is ticked. cleanup=enabled is no override: it shows
// the value in effect and is written at every OK, so the section stays. While
// backups run on the SQL server (backup=server in effect, the task's value
// first) the backup row is disabled, yet its box still decides.
class dlgSettings_Cleanup_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Cleanup_Task();

    chkCheckBox* chkCleanup() const { return eoChkCleanup; }
    chkCheckBox* chkArchiv() const { return eoChkArchiv; }
    edtNumber* edtArchiv() const { return eoEdtArchiv; }
    chkCheckBox* chkBackup() const { return eoChkBackup; }
    edtNumber* edtBackup() const { return eoEdtBackup; }
    labLabel* labBackupDays() const { return eoLabBackupDays; }
    chkCheckBox* chkLog() const { return eoChkLog; }
    edtNumber* edtLog() const { return eoEdtLog; }
    chkCheckBox* chkExclude() const { return eoChkExclude; }
    edtField* edtExclude() const { return eoEdtExclude; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    edtNumber* DaysRow(const char* boxName, const QString& caption, const char* fieldName, const char* daysName,
                       int top, chkCheckBox** box, labLabel** days);

    labLabel* eoLabLabel1;
    chkCheckBox* eoChkCleanup;
    chkCheckBox* eoChkArchiv;
    edtNumber* eoEdtArchiv;
    labLabel* eoLabLabel5;
    chkCheckBox* eoChkBackup;
    edtNumber* eoEdtBackup;
    labLabel* eoLabBackupDays;
    chkCheckBox* eoChkLog;
    edtNumber* eoEdtLog;
    labLabel* eoLabLabel10;
    chkCheckBox* eoChkExclude;
    edtField* eoEdtExclude;
    labDescription* eoLabDescription1;
};

dlgSettings_Cleanup_Task* dlgSettings_Cleanup_Task_Shared();
