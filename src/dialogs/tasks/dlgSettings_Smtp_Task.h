#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class labLabel;
class lstPopup;

// "E-Mail-Einstellungen für Aufgaben": the task's own send level, sender,
// subject and recipients (smtp=send, from, subject, to), each kept while its
// box is ticked; an emptied section smtp goes. A stored level outside 0 to 4
// selects no row, and OK then leaves that stored level as it is.
class dlgSettings_Smtp_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Smtp_Task();

    chkCheckBox* chkSend() const { return eoChkSend; }
    lstPopup* lstSend() const { return eoLstSend; }
    chkCheckBox* chkFrom() const { return eoChkFrom; }
    edtField* edtFrom() const { return eoEdtFrom; }
    chkCheckBox* chkSubject() const { return eoChkSubject; }
    edtField* edtSubject() const { return eoEdtSubject; }
    chkCheckBox* chkTo() const { return eoChkTo; }
    edtField* edtTo() const { return eoEdtTo; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabLabel1;
    chkCheckBox* eoChkSend;
    lstPopup* eoLstSend;
    chkCheckBox* eoChkFrom;
    edtField* eoEdtFrom;
    chkCheckBox* eoChkSubject;
    edtField* eoEdtSubject;
    chkCheckBox* eoChkTo;
    edtField* eoEdtTo;
};

dlgSettings_Smtp_Task* dlgSettings_Smtp_Task_Shared();
