#pragma once

#include "dlgSettingsFrame.h"

class chkCheckBox;
class labLink;

// "Fehlersuche": the service's extended log (system=debug) and whether it
// leaves read files in the input folder (the negation of system=movefiles);
// a link reveals the log folder, "&Standard" unticks both boxes.
class dlgSettings_Debug final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Debug();

    chkCheckBox* chkDebug() const { return eoChkDebug; }
    chkCheckBox* chkNoFileMove() const { return eoChkNoFileMove; }
    labLink* labFolderLog() const { return eoLabFolderLog; }
    btnPushButton* btnDefault() const { return eoBtnDefault; }

    void btnDefault_Action();
    // Reveals the log folder; true: handled, the link opens no address.
    bool labFolderLog_OnClick();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    chkCheckBox* eoChkDebug;
    chkCheckBox* eoChkNoFileMove;
    labLink* eoLabFolderLog;
    btnPushButton* eoBtnDefault;
};

dlgSettings_Debug* dlgSettings_Debug_Shared();
