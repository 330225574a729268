#pragma once

#include "ExcludedKeyList.h"
#include "dlgSettingsFrame.h"

class QLineEdit;
class chkCheckBox;
class edtField;
class edtNumber;
class labSubtitle;

// "Import von Lehrpersonen": how the service imports teachers: four switches
// (importing functions and creating logins only where the chosen solution
// delivers them, SettingsGate), the school-unit key used when a teacher has
// none, the minimum percentage of teachers, two free texts of functions and
// schools whose teachers are left out, and the excluded teacher keys (section
// excludeteachers). Every value is assigned on OK; one that equals what the
// store holds, its remembered default included, changes nothing.
class dlgSettings_ExcludeTeachers final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_ExcludeTeachers();

    chkCheckBox* chkUseSearch() const { return eoChkUseSearch; }
    chkCheckBox* chkCommunityViaSchool() const { return eoChkCommunityViaSchool; }
    chkCheckBox* chkImportFunctions() const { return eoChkImportFunctions; }
    chkCheckBox* chkCreateLogins() const { return eoChkCreateLogins; }
    edtField* edtCommunityKey() const { return eoEdtCommunityKey; }
    edtNumber* edtMinPercent() const { return eoEdtMinPercent; }
    QLineEdit* edtExcludeFunctions() const { return eoEdtExcludeFunctions; }
    QLineEdit* edtExcludeSchools() const { return eoEdtExcludeSchools; }
    const ExcludedKeyList& Keys() const { return eoKeys; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    chkCheckBox* eoChkUseSearch;
    chkCheckBox* eoChkCommunityViaSchool;
    chkCheckBox* eoChkImportFunctions;
    chkCheckBox* eoChkCreateLogins;
    labSubtitle* eoLabSubtitle2;
    edtField* eoEdtCommunityKey;
    labSubtitle* eoLabSubtitle3;
    edtNumber* eoEdtMinPercent;
    labSubtitle* eoLabSubtitle4;
    QLineEdit* eoEdtExcludeFunctions;
    labSubtitle* eoLabSubtitle5;
    QLineEdit* eoEdtExcludeSchools;
    ExcludedKeyList eoKeys;
};

dlgSettings_ExcludeTeachers* dlgSettings_ExcludeTeachers_Shared();
