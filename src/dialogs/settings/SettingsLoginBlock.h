#pragma once

#include <QString>

class CSettings;
class QFrame;
class QWidget;
class edtField;
class labDescription;
class labLabel;
class labSubtitle;

// The login section that the database and the hosting dialog share: a
// separator, the subtitle "Login", user name and password fields and the
// request for a Pedavo user with administrator rights. The two values are
// kept scrambled (modCrypt) under the addresses the dialog names.
class SettingsLoginBlock {
public:
    // Creates the controls in the window, the separator at `top`.
    SettingsLoginBlock(QWidget* window, int top);

    // Shows the stored login; a missing or empty user name shows
    // `defaultUser` as it is (it is no stored secret).
    void Load(CSettings& store, const QString& userAddress, const QString& passwordAddress,
              const QString& defaultUser = QString()) const;
    // Stores both values scrambled. When the key file is unusable nothing is
    // stored (a working login is never erased): the error box "Die
    // Anmeldedaten konnten nicht verschlüsselt werden." shows and the answer
    // is false.
    bool Save(CSettings& store, const QString& userAddress, const QString& passwordAddress) const;

    QFrame* sepLogin;
    labSubtitle* labSubtitle2;
    labLabel* labLabel1;
    edtField* edtUsername;
    labLabel* labLabel2;
    edtField* edtPwd;
    labDescription* labDescription1;

private:
    QWidget* eoWindow;
};
