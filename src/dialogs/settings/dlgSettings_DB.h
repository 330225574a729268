#pragma once

#include "SettingsLoginBlock.h"
#include "dlgSettingsFrame.h"

class labLink;

// "Datenbank von Pedavo": the connection file (db=pvd, kept in its short
// form with path tokens) and the service's scrambled database login
// (db=username=admin, db=pwd). Between loading and saving the file's full
// path lives in the tooltip of labFile; its caption shows the short form, or
// "Verbindungsdatei nun auswählen..." when no file is set.
class dlgSettings_DB final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_DB();

    labSubtitle* labSubtitle1() const { return eoLabSubtitle1; }
    labLink* labFile() const { return eoLabFile; }
    labDescription* labDescription2() const { return eoLabDescription2; }
    const SettingsLoginBlock& Login() const { return eoLogin; }

    // Lets the user choose the file; true: the click is handled.
    bool labFile_OnClick();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    void SetPVDFile(const QString& path);

    labSubtitle* eoLabSubtitle1;
    labLink* eoLabFile;
    labDescription* eoLabDescription2;
    SettingsLoginBlock eoLogin;
};

dlgSettings_DB* dlgSettings_DB_Shared();
