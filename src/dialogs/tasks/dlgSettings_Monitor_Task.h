#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class edtNumber;

// "DB-Monitoring": the section monitor of a monitor task (the CubeSQL init
// script, its start, restart, stop and show arguments, the expected show
// result, the passes and the local check). Every key is read on opening and
// assigned on OK, so a key the file lacks is written only when its value
// differs from the default. The restart arguments have their own key
// initscriptrestart. An emptied passes field stores 0.
class dlgSettings_Monitor_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Monitor_Task();

    edtField* edtInitScript() const { return eoFields[0]; }
    edtField* edtInitScriptStart() const { return eoFields[1]; }
    edtField* edtInitScriptRestart() const { return eoFields[2]; }
    edtField* edtInitScriptStop() const { return eoFields[3]; }
    edtField* edtInitScriptShow() const { return eoFields[4]; }
    edtField* edtResultShow() const { return eoFields[5]; }
    edtNumber* edtMonitorRuns() const { return eoEdtRuns; }
    chkCheckBox* chkLocal() const { return eoChkLocal; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    edtField* eoFields[6];
    edtNumber* eoEdtRuns;
    chkCheckBox* eoChkLocal;
};

dlgSettings_Monitor_Task* dlgSettings_Monitor_Task_Shared();
