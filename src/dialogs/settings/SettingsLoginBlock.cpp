/*
 * Builds the login section shared by settings windows and moves its two values between the fields
 * and a store. The constructor lays the controls out downwards from `top`, 28 points per row, and
 * the fields fill the window's width less 20-point margins. Load and Save only touch the two
 * fields, and each value passes through modCrypt in the matching direction. Save encrypts both
 * values before it writes either one, so a failure leaves the store untouched.
 */
#include "SettingsLoginBlock.h"

#include "dlgSettingsFrame.h"

#include "settings/CSettings.h"
#include "system/modCrypt.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/messages/modMsgBoxes.h"

SettingsLoginBlock::SettingsLoginBlock(QWidget* window, int top) : eoWindow(window) {
    const int width = window->width();
    sepLogin = dlgSettingsFrame::PlaceSeparator(window, "sepLogin", top, width);
    labSubtitle2 = dlgSettingsFrame::PlaceSubtitle(window, QStringLiteral("Login"), "labSubtitle2", 20, top + 12, width - 40);
    labLabel1 = dlgSettingsFrame::Place(new labLabel(QStringLiteral("Benutzername:"), window), "labLabel1", 20, top + 38, 110, 22);
    edtUsername = dlgSettingsFrame::Place(new edtField(window), "edtUsername", 135, top + 38, width - 155, 22);
    labLabel2 = dlgSettingsFrame::Place(new labLabel(QStringLiteral("Kennwort:"), window), "labLabel2", 20, top + 66, 110, 22);
    edtPwd = dlgSettingsFrame::Place(new edtField(window), "edtPwd", 135, top + 66, width - 155, 22);
    // Password echo only masks the characters on screen; text() still answers the typed value,
    // which Save then encrypts.
    edtPwd->setEchoMode(QLineEdit::Password);
    labDescription1 = dlgSettingsFrame::Place(
        new labDescription(QStringLiteral("Erstellen Sie in Pedavo einen Benutzer mit Adminrechte. Erfassen Sie danach "
                                          "hier den Benutzername und das dazugehörige Kennwort, damit sich der Service "
                                          "automatisch anmelden kann."),
                           window),
        "labDescription1", 20, top + 96, width - 40, 64);
    labDescription1->setWordWrap(true);
}

void SettingsLoginBlock::Load(CSettings& store, const QString& userAddress, const QString& passwordAddress,
                              const QString& defaultUser) const {
    // The address without its default: a default is no stored secret.
    const QString user = store.AsString(userAddress.section(QLatin1Char('='), 0, 1));
    edtUsername->setText(user.isEmpty() ? defaultUser : modCrypt::SettingsvalueToPwd(user));
    // The password address is passed whole, and there is no fallback text for the password.
    edtPwd->setText(modCrypt::SettingsvalueToPwd(store.AsString(passwordAddress)));
}

bool SettingsLoginBlock::Save(CSettings& store, const QString& userAddress, const QString& passwordAddress) const {
    const QString user = modCrypt::PwdToSettingsvalue(edtUsername->text());
    const QString password = modCrypt::PwdToSettingsvalue(edtPwd->text());
    if (user.isEmpty() || password.isEmpty()) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Die Anmeldedaten konnten nicht verschlüsselt werden."),
                                  modCrypt::LastError(), eoWindow);
        return false;
    }
    // These writes happen only after both encryptions succeed, so a store never holds a new name
    // with an old password.
    store.SetAsString(userAddress, user);
    store.SetAsString(passwordAddress, password);
    return true;
}
