#pragma once

#include "ExcludedKeyList.h"
#include "dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class edtNumber;
class labLabel;
class labSubtitle;
class lstPopup;

// "Import von Schulklassen": how the service imports the school classes:
// class creation (its four dependants enabled while the box is ticked), the
// class teachers with the maxima KL and WKL (0 to 3; the older form
// classteachers / onlyfirstteacher is converted when neither maximum holds a
// value, marked by bold maroon labels, and deleted on OK), substitute,
// special-needs, social-work and remedial staff offered only where the
// solution delivers them (SettingsGate), three exclusion texts stored as
// typed, and the excluded class keys (ExcludedKeyList, section
// excludeclasses, not strict: "-", "!", "%", "§" stay).
class dlgSettings_ExcludeClasses final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_ExcludeClasses();

    chkCheckBox* chkCreateClasses() const { return eoChkCreateClasses; }
    chkCheckBox* chkNewClassesUseFKey() const { return eoChkNewClassesUseFKey; }
    chkCheckBox* chkNewClassesInPreparation() const { return eoChkNewClassesInPreparation; }
    labLabel* lblMinClasses() const { return eoLblMinClasses; }
    edtNumber* edtMinClasses() const { return eoEdtMinClasses; }
    labLabel* labClassTeachersMaxKLP() const { return eoLabMaxKLP; }
    labLabel* labClassTeachersMaxWLP() const { return eoLabMaxWLP; }
    chkCheckBox* chkImportKLP() const { return eoChkImportKLP; }
    lstPopup* lstClassTeachersMaxKLP() const { return eoLstMaxKLP; }
    lstPopup* lstClassTeachersMaxWLP() const { return eoLstMaxWLP; }
    chkCheckBox* chkImportProxy() const { return eoChkImportProxy; }
    chkCheckBox* chkImportSHP() const { return eoChkImportSHP; }
    chkCheckBox* chkImportSSA() const { return eoChkImportSSA; }
    chkCheckBox* chkImportFLP() const { return eoChkImportFLP; }
    edtField* edtExcludeGrades() const { return eoEdtExcludeGrades; }
    edtField* edtExcludeClassForm() const { return eoEdtExcludeClassForm; }
    edtField* edtOnlySchoolhouse() const { return eoEdtOnlySchoolhouse; }
    const ExcludedKeyList& Keys() const { return eoKeys; }

    void chkCreateClasses_OnChange();
    void chkImportKLP_OnChange();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    void LoadMaxima(CSettings& store);

    chkCheckBox* eoChkCreateClasses;
    chkCheckBox* eoChkNewClassesUseFKey;
    chkCheckBox* eoChkNewClassesInPreparation;
    labLabel* eoLblMinClasses;
    edtNumber* eoEdtMinClasses;
    labSubtitle* eoLabSubtitle3;
    labLabel* eoLabMaxKLP;
    labLabel* eoLabMaxWLP;
    chkCheckBox* eoChkImportKLP;
    lstPopup* eoLstMaxKLP;
    lstPopup* eoLstMaxWLP;
    chkCheckBox* eoChkImportProxy;
    chkCheckBox* eoChkImportSHP;
    chkCheckBox* eoChkImportSSA;
    chkCheckBox* eoChkImportFLP;
    labSubtitle* eoLabSubtitle2;
    edtField* eoEdtExcludeGrades;
    edtField* eoEdtExcludeClassForm;
    edtField* eoEdtOnlySchoolhouse;
    ExcludedKeyList eoKeys;
};

dlgSettings_ExcludeClasses* dlgSettings_ExcludeClasses_Shared();
