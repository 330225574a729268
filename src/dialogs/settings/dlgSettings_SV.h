#pragma once

#include "dlgSettingsFrame.h"

class labLabel;
class lstPopup;

// "Schulverwaltungslösung wählen": chooses the school-administration
// solution (system=sv) among the description files sv/*.ini of the
// program's resources. A stored name without a file is offered after a
// separator ("Unbekannt" when nothing is stored) and kept by OK. After
// saving, the controller is opened again, so Settings_SV describes the new
// solution before the dialog closes.
class dlgSettings_SV final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_SV();

    labLabel* labSV() const { return eoLabSV; }
    lstPopup* lstSV() const { return eoLstSV; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabSV;
    lstPopup* eoLstSV;
};

dlgSettings_SV* dlgSettings_SV_Shared();
