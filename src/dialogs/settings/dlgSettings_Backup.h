#pragma once

#include "dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class labLabel;
class lstPopup;

// "Datensicherungen": the service's backups (section backup of the service
// settings). While "Datensicherung auf SQL-Server" is ticked, the name, the
// file-name pattern and the minimum size are disabled; their contents are
// saved all the same. A stored pattern that is none of the six offered
// selects the first, which OK then stores.
class dlgSettings_Backup final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Backup();

    chkCheckBox* chkBackupServer() const { return eoChkBackupServer; }
    labLabel* labName() const { return eoLabName; }
    edtField* edtFilename() const { return eoEdtFilename; }
    labLabel* labOrder() const { return eoLabOrder; }
    lstPopup* lstOrder() const { return eoLstOrder; }
    labLabel* labMinsize() const { return eoLabMinsize; }
    edtField* edtMinsize() const { return eoEdtMinsize; }
    labLabel* labLabel6() const { return eoLabKB; }

    // The controls the server backup disables, in the order they are set.
    QList<QWidget*> FileControls() const;

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    chkCheckBox* eoChkBackupServer;
    labLabel* eoLabName;
    edtField* eoEdtFilename;
    labLabel* eoLabOrder;
    lstPopup* eoLstOrder;
    labLabel* eoLabMinsize;
    edtField* eoEdtMinsize;
    labLabel* eoLabKB;
};

dlgSettings_Backup* dlgSettings_Backup_Shared();
