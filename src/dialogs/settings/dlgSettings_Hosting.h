#pragma once

#include "SettingsLoginBlock.h"
#include "dlgSettingsFrame.h"

// "DB-Hosting": the database server (hosting=description, host, port, stored
// as typed) and the service's scrambled login there (hosting=username,
// hosting=pwd).
class dlgSettings_Hosting final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Hosting();

    edtField* edtDescription() const { return eoEdtDescription; }
    edtField* edtHost() const { return eoEdtHost; }
    edtField* edtPort() const { return eoEdtPort; }
    const SettingsLoginBlock& Login() const { return eoLogin; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labSubtitle* eoLabSubtitle1;
    labLabel* eoLabLabel3;
    edtField* eoEdtDescription;
    labLabel* eoLabLabel4;
    edtField* eoEdtHost;
    labLabel* eoLabLabel5;
    edtField* eoEdtPort;
    SettingsLoginBlock eoLogin;
};

dlgSettings_Hosting* dlgSettings_Hosting_Shared();
