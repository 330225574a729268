#pragma once

#include "dlgSettingsFrame.h"

class chkCheckBox;

// "Weitere Importeinstellungen": three independent switches of the section
// import: locking the imported fields, no automatic backups around an import
// (stored inverted in import=backup, default 1) and selecting the school year
// when a semester is missing. All three are assigned on every OK; an
// unchanged default writes nothing.
class dlgSettings_Import final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Import();

    chkCheckBox* chkImportLockFields() const { return eoChkImportLockFields; }
    chkCheckBox* chkNoBackup() const { return eoChkNoBackup; }
    chkCheckBox* chkCheckSchoolyear() const { return eoChkCheckSchoolyear; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    chkCheckBox* eoChkImportLockFields;
    chkCheckBox* eoChkNoBackup;
    chkCheckBox* eoChkCheckSchoolyear;
};

dlgSettings_Import* dlgSettings_Import_Shared();
