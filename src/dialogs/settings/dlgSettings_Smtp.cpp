/*
 * Builds the mail-notification dialog and moves values between its controls and the smtp keys of
 * the system settings. The constructor places the controls in design coordinates, wires the
 * server-type radios to enable or disable the SMTP-only controls, and sets up a disabled quit
 * action copied from the main menu. Load_Settings fills the two popups and all fields from the
 * store, Save_Settings writes each field back and saves once, and btnTestmail_Action saves and
 * then asks the controller to send a test mail. While the send waits, the Busy and Sending guards
 * disable the buttons and enable the quit action, and reject reads that action to choose between
 * quitting and closing.
 */
#include "dlgSettings_Smtp.h"

#include "app/App.h"
#include "app/CController.h"
#include "app/MenuBars.h"
#include "core/text/modConvert.h"
#include "core/values/CNamedValues.h"
#include "settings/SettingsAddresses.h"
#include "system/modCrypt.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/lists/lstPopup.h"
#include "ui/messages/modMsgBoxes.h"

#include <QAction>

namespace {

// Keys outside SettingsAddress; the same strings are read in Load_Settings and written in
// Save_Settings, so both uses change together.
const QString kAttachLog = QStringLiteral("smtp=attachlog=0");
const QString kAttach = QStringLiteral("smtp=attach=1");

}  // namespace

dlgSettings_Smtp::dlgSettings_Smtp() : dlgSettingsFrame(QStringLiteral("E-Mail-Einstellungen"), 490, 580) {
    auto* subtitle = Place(new labSubtitle(QStringLiteral("E-Mail"), this), "labSubtitle3", 20, 20, 180, 20);
    Place(new labLabel(QStringLiteral("E-Mail senden:"), this), "labSV", 33, 50, 115, 20);
    eoLstSend = Place(new lstPopup(this), "lstSend", 160, 50, 310, 20);
    Place(new labLabel(QStringLiteral("Absenderadresse:"), this), "labLabel5", 33, 80, 115, 20);
    eoEdtFrom = Place(new edtField(this), "edtFrom", 160, 80, 310, 22);
    Place(new labLabel(QStringLiteral("Betreff:"), this), "labLabel6", 33, 110, 115, 20);
    eoEdtSubject = Place(new edtField(this), "edtSubject", 160, 110, 310, 22);
    Place(new labLabel(QStringLiteral("Empfängeradresse(n) (mehrere durch Semikolon ';' trennen):"), this), "edtLabel",
          33, 140, 407, 20);
    eoEdtTo = Place(new edtField(this), "edtTo", 33, 165, 437, 22);
    eoChkAttachLog = Place(new chkCheckBox(QStringLiteral("Bei Änderungen Protokoll an E-Mail anhängen"), this),
                           "chkAttachLog", 33, 196, 407, 20);
    eoChkAttach =
        Place(new chkCheckBox(QStringLiteral("Bei Fehlern oder Hinweisen Log-Datei an E-Mail anhängen"), this),
              "chkAttach", 33, 228, 407, 20);
    PlaceSeparator(this, "sepSMTP", 260, 490);
    auto* subtitle2 = Place(new labSubtitle(QStringLiteral("Ausgangsserver"), this), "labSubtitle2", 20, 273, 180, 20);
    Place(new labLabel(QStringLiteral("Server-Typ:"), this), "labLabel8", 33, 305, 115, 20);
    eoRadSMTP = Place(new radRadioButton(QStringLiteral("SMTP"), this), "radSMTP", 160, 305, 100, 20);
    eoRadSendmail = Place(new radRadioButton(QStringLiteral("Sendmail"), this), "radSendmail", 270, 305, 200, 20);
    eoLblHost = Place(new labLabel(QStringLiteral("Server-Adresse:"), this), "lblHost", 33, 335, 115, 20);
    eoEdtHost = Place(new edtField(this), "edtHost", 160, 335, 310, 22);
    eoLblPort = Place(new labLabel(QStringLiteral("Port:"), this), "lblPort", 33, 365, 100, 20);
    // A whole number, never empty; the format is set before the opening applies it.
    auto* port = new edtNumber(this);
    port->Digits = 0;
    port->EmptyAllowed = false;
    port->StepValue = 1.0f;
    port->EnterStop = false;
    eoEdtPort = Place(port, "edtPort", 160, 365, 35, 22);
    eoLblPortInfo = Place(new labLabel(this), "lblPortInfo", 200, 365, 270, 20);
    eoLblUsername = Place(new labLabel(QStringLiteral("Benutzername:"), this), "lblUsername", 33, 395, 115, 20);
    eoEdtUsername = Place(new edtField(this), "edtUsername", 160, 395, 310, 22);
    eoLblPwd = Place(new labLabel(QStringLiteral("Kennwort:"), this), "lblPwd", 33, 425, 115, 20);
    eoEdtPwd = Place(new edtField(this), "edtPwd", 160, 425, 310, 22);
    eoEdtPwd->setEchoMode(QLineEdit::Password);
    eoLblConnectionType =
        Place(new labLabel(QStringLiteral("Sicherheit:"), this), "lblConnectionType", 33, 455, 115, 20);
    eoLstConnectionType = Place(new lstPopup(this), "lstConnectionType", 160, 455, 310, 20);
    eoBtnTestmail =
        Place(new btnPushButton(QStringLiteral("Test E-Mail senden"), this), "btnTestmail", 33, 495, 150, 24);

    for (labSubtitle* label : {subtitle, subtitle2}) SetBold(label);
    for (lstPopup* popup : {eoLstSend, eoLstConnectionType}) {
        // The opening set the common font; the bold style goes on top.
        SetBold(popup);
        popup->HelpTagWithValue = true;
        popup->EnterStop = false;
    }
    // SMTP is only the design default; Load_Settings sets both radios from the stored sendmail
    // flag.
    eoRadSMTP->setChecked(true);

    // Each radio passes its own state, so whichever one fires, the SMTP-only controls end up
    // enabled exactly when SMTP is the chosen type.
    eoRadSMTP->Action = [this] { SetSmtpEnabled(eoRadSMTP->isChecked()); };
    eoRadSendmail->Action = [this] { SetSmtpEnabled(!eoRadSendmail->isChecked()); };
    eoBtnTestmail->Action = [this] { btnTestmail_Action(); };

    // The main menu's quit key, which the main window cannot take while this
    // dialog is open; it is live only while a test mail goes out.
    eoQuitAction = new QAction(this);
    eoQuitAction->setObjectName(QStringLiteral("DateiBeenden"));
    // Without a DateiBeenden item in the main menu the action gets no shortcut; reject still quits
    // while the action is enabled.
    if (QAction* quit = mnuMainMenuBar()->Item(QStringLiteral("DateiBeenden")))
        eoQuitAction->setShortcut(quit->shortcut());
    eoQuitAction->setEnabled(false);
    connect(eoQuitAction, &QAction::triggered, this, [] {
        if (App* app = App::Instance())
            app->Quit();
    });
    // Added to the dialog so that its shortcut is active while this dialog's window is.
    addAction(eoQuitAction);
}

void dlgSettings_Smtp::reject() {
    // A close of the window while the mail goes out is the user's quit:
    // the dialog cannot go away under its wait, so the mail is given up
    // first and the quit then closes the dialog as Cancel and the program.
    if (eoQuitAction->isEnabled()) {
        if (App* app = App::Instance())
            app->Quit();
        return;
    }
    dlgSettingsFrame::reject();
}

// The one list SetSmtpEnabled works through; a control added to the server part must be listed
// here, or it stays enabled while Sendmail is chosen.
QList<QWidget*> dlgSettings_Smtp::SmtpOnlyControls() const {
    return {eoLblHost,     eoEdtHost, eoLblPort, eoEdtPort,           eoLblPortInfo,      eoLblUsername,
            eoEdtUsername, eoLblPwd,  eoEdtPwd,  eoLblConnectionType, eoLstConnectionType};
}

QList<QWidget*> dlgSettings_Smtp::Buttons() const {
    // The order only matters for iteration; Busy disables and re-enables all three together.
    return {eoBtnTestmail, btnCancel(), btnOK()};
}

void dlgSettings_Smtp::SetSmtpEnabled(bool on) {
    for (QWidget* control : SmtpOnlyControls()) control->setEnabled(on);
}

void dlgSettings_Smtp::Load_Settings() {
    CSettings& sys = *Settings_Sys();

    // The row keys are the positions, so a stored value beyond them can be
    // shown (and kept) as a row of its own.
    const QStringList sendRows{
        QStringLiteral("Nie"), QStringLiteral("Bei Fehlern"), QStringLiteral("Bei Fehlern und Hinweisen"),
        QStringLiteral("Bei Fehlern, Hinweisen und Änderungen"), QStringLiteral("Bei jeder Ausführung")};
    // Row keys are 0 to 4; Save_Settings reads the selected key back as text and turns it into an
    // integer, so row 2 "Bei Fehlern und Hinweisen" is stored as 2.
    for (qsizetype row = 0; row < sendRows.size(); ++row) eoLstSend->Data_Add(sendRows[row], Variant(qint64(row)));
    eoLstSend->Sel_KeyAdding(Variant(sys.AsInteger(SettingsAddress::kSmtpSend)), QString(), true);

    // Both radios follow the one flag: true checks Sendmail, false checks SMTP.
    eoRadSMTP->setChecked(!sys.AsBoolean(SettingsAddress::kSmtpUseSendmail));
    eoRadSendmail->setChecked(sys.AsBoolean(SettingsAddress::kSmtpUseSendmail));

    eoEdtFrom->setText(sys.AsString(SettingsAddress::kSmtpFrom));
    eoEdtSubject->setText(sys.AsString(SettingsAddress::kSmtpSubject));
    eoEdtTo->setText(sys.AsString(SettingsAddress::kSmtpTo));
    eoChkAttachLog->setChecked(sys.AsBoolean(kAttachLog));
    eoChkAttach->setChecked(sys.AsBoolean(kAttach));
    eoEdtHost->setText(sys.AsString(SettingsAddress::kSmtpHost));
    eoEdtPort->setText(sys.AsString(SettingsAddress::kSmtpPort));
    // User name and password are stored scrambled and unscrambled here; Save_Settings scrambles
    // them again with PwdToSettingsvalue, so the two calls stay paired.
    eoEdtUsername->setText(modCrypt::SettingsvalueToPwd(sys.AsString(SettingsAddress::kSmtpUsername)));
    eoEdtPwd->setText(modCrypt::SettingsvalueToPwd(sys.AsString(SettingsAddress::kSmtpPassword)));
    // A fixed hint listing the usual SMTP ports; the entered port is not checked against it.
    eoLblPortInfo->setText(QStringLiteral("(25 | 465 | 587)"));

    CNamedValues types;
    // The two rows have keys 0 and 1, matching the clamp below.
    types.Append(QStringLiteral("SSL/TLS/Keine Verschlüsselung"), Variant(qint64(0)), false);
    types.Append(QStringLiteral("SSL/TLS"), Variant(qint64(1)), false);
    eoLstConnectionType->Data_AddNamedValues(&types, true, true, false);
    const qint64 type = sys.AsInteger(SettingsAddress::kSmtpConnectionType);
    // Any stored value of 1 or more selects the SSL/TLS row, so a stored 2 is shown as SSL/TLS and
    // saved back as 1; a stored 0 selects the first row.
    eoLstConnectionType->Sel_Key(Variant(type >= 1 ? qint64(1) : type), 0);
}

bool dlgSettings_Smtp::Save_Settings() {
    CSettings& sys = *Settings_Sys();
    // The selected row's key comes back as text and is converted to an integer; for a row that
    // Load_Settings added for an unknown value this is the stored value itself.
    sys.SetAsInteger(SettingsAddress::kSmtpSend, modConvert::AlphaToInt(eoLstSend->Data_Key(-1).StringValue()));
    sys.SetAsBoolean(SettingsAddress::kSmtpUseSendmail, eoRadSendmail->isChecked());
    sys.SetAsString(SettingsAddress::kSmtpFrom, eoEdtFrom->text());
    sys.SetAsString(SettingsAddress::kSmtpSubject, eoEdtSubject->text());
    sys.SetAsString(SettingsAddress::kSmtpTo, eoEdtTo->text());
    sys.SetAsBoolean(kAttachLog, eoChkAttachLog->isChecked());
    sys.SetAsBoolean(kAttach, eoChkAttach->isChecked());
    sys.SetAsString(SettingsAddress::kSmtpHost, eoEdtHost->text());
    // The port field allows only whole numbers and never stays empty, so its text converts to the
    // entered number.
    sys.SetAsInteger(SettingsAddress::kSmtpPort, modConvert::AlphaToInt(eoEdtPort->text()));
    // Server fields are written also while Sendmail is chosen, so switching back to SMTP later
    // finds them as they were.
    sys.SetAsString(SettingsAddress::kSmtpUsername, modCrypt::PwdToSettingsvalue(eoEdtUsername->text()));
    sys.SetAsString(SettingsAddress::kSmtpPassword, modCrypt::PwdToSettingsvalue(eoEdtPwd->text()));
    sys.SetAsInteger(SettingsAddress::kSmtpConnectionType,
                     modConvert::AlphaToInt(eoLstConnectionType->Data_Key(-1).StringValue()));
    // All values are set in the store first and written in one save at the end.
    return Settings_Save(sys);
}

void dlgSettings_Smtp::btnTestmail_Action() {
    // The mail is built from the store, so the entries are saved first; the
    // main window then reloads also after a later Cancel.
    const bool saved = Save_Guarded([this] { return Save_Settings(); });
    if (App* app = App::Instance())
        app->ModalResult = 1;
    // ModalResult above is set whether or not the save succeeded; only a successful save goes on
    // to the send.
    if (!saved)
        return;

    // Scope guard: its constructor locks closing and disables the three buttons, its destructor
    // undoes both, also when the send or a box throws into the catch below or the handler returns
    // early for a quit.
    struct Busy {
        dlgSettings_Smtp* dialog;
        explicit Busy(dlgSettings_Smtp* d) : dialog(d) {
            // The close lock is taken before the buttons are disabled and released only after they
            // are enabled again, so it spans the whole busy time.
            dialog->ebCloseLocked = true;
            for (QWidget* button : dialog->Buttons()) button->setEnabled(false);
        }
        ~Busy() {
            for (QWidget* button : dialog->Buttons()) button->setEnabled(true);
            dialog->ebCloseLocked = false;
        }
    };
    try {
        // Lives to the end of the try block, so the buttons stay disabled and closing stays locked
        // while the result box is shown as well.
        Busy busy(this);
        App* app = App::Instance();
        QString error;
        {
            // The quit key and the close are the quit while Send waits only.
            struct Sending {
                QAction* quit;
                explicit Sending(QAction* action) : quit(action) { quit->setEnabled(true); }
                ~Sending() { quit->setEnabled(false); }
            } sending(eoQuitAction);
            // Send_TestMail returns an empty text on success and an error message otherwise; with
            // no App or no controller the same error path shows a fixed message.
            error = app && app->Controller() ? app->Controller()->Send_TestMail()
                                             : QStringLiteral("Keine Einstellungen geöffnet!");
        }
        // A mail given up for the quit has nothing to tell; the quit goes on
        // as soon as this handler has returned.
        if (app && app->Quitting())
            return;
        // The Sending guard has ended here, so the quit action is disabled and reject falls back
        // to the frame's handling while the box is open.
        if (!error.isEmpty())
            modMsgBoxes::MsgBox_OK_Error(QStringLiteral("Test E-Mail"),
                                         QStringLiteral("Das Test E-Mail konnte nicht gesendet werden!"),
                                         QStringLiteral("Fehlermeldung: ") + error, nullptr);
        else
            modMsgBoxes::MsgBox_OK_Info(
                QStringLiteral("Test E-Mail"), QStringLiteral("Der Versand des Test E-Mails wurde ausgelöst."),
                QStringLiteral("Bitte prüfen Sie in Ihrem E-Mail Posteingang, ob Sie das Test E-Mail empfangen haben."),
                nullptr);
    } catch (...) {
        // A failing send or box leaves the dialog usable; there is nothing
        // more to tell than the box would have.
    }
}

dlgSettings_Smtp* dlgSettings_Smtp_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Smtp>();
}
