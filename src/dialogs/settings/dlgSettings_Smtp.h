#pragma once

#include "dlgSettingsFrame.h"

class QAction;
class QFrame;
class btnPushButton;
class chkCheckBox;
class edtField;
class edtNumber;
class labLabel;
class labSubtitle;
class lstPopup;
class radRadioButton;

// "E-Mail-Einstellungen": when and how the service notifies by mail (section
// smtp of the service settings), over an SMTP server or the local sendmail
// command. The eleven SMTP-only controls are enabled exactly while "SMTP" is
// chosen; their contents are saved in either case. The user name and the
// password are stored scrambled; the password sits in a masked field.
//
// "Test E-Mail senden" saves the settings (so App.ModalResult becomes 1),
// then sends one test mail from the stored values and tells the result. The
// send waits in a local event loop; meanwhile the three buttons are disabled
// and Escape does nothing, while the main menu's quit key (Ctrl+Q) and a
// close by the window manager (of the dialog here, of the main window through
// App::ListenForQuit) quit the program (App::Quit): the mail is
// given up without a message, the dialog closes as by Cancel and the main
// window closes, within about a second. While the result box is shown,
// Escape and a close do nothing.
//
// A stored "send" outside 0 to 4 is shown after a separator as
// "Unbekannt (<value>)" and kept by OK unless another row is chosen.
class dlgSettings_Smtp final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Smtp();

    lstPopup* lstSend() const { return eoLstSend; }
    edtField* edtFrom() const { return eoEdtFrom; }
    edtField* edtSubject() const { return eoEdtSubject; }
    edtField* edtTo() const { return eoEdtTo; }
    chkCheckBox* chkAttachLog() const { return eoChkAttachLog; }
    chkCheckBox* chkAttach() const { return eoChkAttach; }
    radRadioButton* radSMTP() const { return eoRadSMTP; }
    radRadioButton* radSendmail() const { return eoRadSendmail; }
    labLabel* lblHost() const { return eoLblHost; }
    edtField* edtHost() const { return eoEdtHost; }
    labLabel* lblPort() const { return eoLblPort; }
    edtNumber* edtPort() const { return eoEdtPort; }
    labLabel* lblPortInfo() const { return eoLblPortInfo; }
    labLabel* lblUsername() const { return eoLblUsername; }
    edtField* edtUsername() const { return eoEdtUsername; }
    labLabel* lblPwd() const { return eoLblPwd; }
    edtField* edtPwd() const { return eoEdtPwd; }
    labLabel* lblConnectionType() const { return eoLblConnectionType; }
    lstPopup* lstConnectionType() const { return eoLstConnectionType; }
    btnPushButton* btnTestmail() const { return eoBtnTestmail; }

    // The SMTP-only controls, in the order the server-type switch sets them.
    QList<QWidget*> SmtpOnlyControls() const;

    void btnTestmail_Action();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;
    void reject() override;

private:
    void SetSmtpEnabled(bool on);
    // The buttons a test mail disables: btnTestmail, btnCancel, btnOK.
    QList<QWidget*> Buttons() const;

    lstPopup* eoLstSend;
    edtField* eoEdtFrom;
    edtField* eoEdtSubject;
    edtField* eoEdtTo;
    chkCheckBox* eoChkAttachLog;
    chkCheckBox* eoChkAttach;
    radRadioButton* eoRadSMTP;
    radRadioButton* eoRadSendmail;
    labLabel* eoLblHost;
    edtField* eoEdtHost;
    labLabel* eoLblPort;
    edtNumber* eoEdtPort;
    labLabel* eoLblPortInfo;
    labLabel* eoLblUsername;
    edtField* eoEdtUsername;
    labLabel* eoLblPwd;
    edtField* eoEdtPwd;
    labLabel* eoLblConnectionType;
    lstPopup* eoLstConnectionType;
    btnPushButton* eoBtnTestmail;
    // Enabled exactly while a test mail goes out.
    QAction* eoQuitAction;
};

dlgSettings_Smtp* dlgSettings_Smtp_Shared();
