#pragma once

#include "dlgSettingsFrame.h"

class radRadioButton;

// "System ein- oder ausschalten": switches the service's processing on, or
// off for a while, through system=enabled ("1" or "0"; missing reads as off).
class dlgSettings_Enable final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Enable();

    radRadioButton* radEnabled() const { return eoRadEnabled; }
    radRadioButton* radDisabled() const { return eoRadDisabled; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    radRadioButton* eoRadEnabled;
    radRadioButton* eoRadDisabled;
};

// The shared instance.
dlgSettings_Enable* dlgSettings_Enable_Shared();
