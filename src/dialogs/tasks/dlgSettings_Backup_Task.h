#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class labLabel;
class lstPopup;

// "Datensicherungen für Aufgaben": the task's own backup settings. The name,
// the file-name order and the minimum size are overrides (kept while their
// box is ticked); backup=server has no override box: the task keeps it only
// while it differs from the service value. While the server box is ticked the
// three override rows are disabled, yet their boxes still decide what OK
// writes. An emptied section backup goes.
class dlgSettings_Backup_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Backup_Task();

    chkCheckBox* chkBackupServer() const { return eoChkBackupServer; }
    chkCheckBox* chkFilename() const { return eoChkFilename; }
    edtField* edtFilename() const { return eoEdtFilename; }
    chkCheckBox* chkOrder() const { return eoChkOrder; }
    lstPopup* lstOrder() const { return eoLstOrder; }
    chkCheckBox* chkMinsize() const { return eoChkMinsize; }
    edtField* edtMinsize() const { return eoEdtMinsize; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    void Rows_Enable();

    labLabel* eoLabLabel1;
    chkCheckBox* eoChkBackupServer;
    chkCheckBox* eoChkFilename;
    edtField* eoEdtFilename;
    chkCheckBox* eoChkOrder;
    lstPopup* eoLstOrder;
    chkCheckBox* eoChkMinsize;
    edtField* eoEdtMinsize;
    labLabel* eoLabLabel2;
};

dlgSettings_Backup_Task* dlgSettings_Backup_Task_Shared();
