#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class chkCheckBox;
class cntFolder;
class labLabel;

// "Pfadeinstellungen für Aufgaben": the task's own archive, log and backup
// folders (path=archiv, path=log, path=backup). A ticked row stores its folder
// in short form (known system folders as their tokens, "%main%" never put
// back); an unticked row removes the key; an emptied section path goes. OK
// creates every folder shown, ticked or not; Cancel creates none.
class dlgSettings_Path_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Path_Task();

    cntFolder* cntFolder_Archiv() const { return eoArchiv; }
    cntFolder* cntFolder_Log() const { return eoLog; }
    cntFolder* cntFolder_Backup() const { return eoBackup; }
    chkCheckBox* chkArchiv() const { return eoChkArchiv; }
    chkCheckBox* chkLog() const { return eoChkLog; }
    chkCheckBox* chkBackup() const { return eoChkBackup; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabLabel1;
    cntFolder* eoArchiv;
    chkCheckBox* eoChkArchiv;
    cntFolder* eoLog;
    chkCheckBox* eoChkLog;
    cntFolder* eoBackup;
    chkCheckBox* eoChkBackup;
};

dlgSettings_Path_Task* dlgSettings_Path_Task_Shared();
