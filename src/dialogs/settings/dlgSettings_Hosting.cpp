/*
 * Edits the database hosting server (description, host and port as free text) and the service's
 * login there through a SettingsLoginBlock placed at top 145. Loading reads everything from the
 * service settings. OK writes everything back and succeeds only when both the login block's save
 * and the file save succeed.
 */
#include "dlgSettings_Hosting.h"

#include "settings/SettingsAddresses.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"

namespace {

// Host and port carry their defaults in the address. The description address comes from
// SettingsAddress.
const QString kHost = QStringLiteral("hosting=host=localhost");
const QString kPort = QStringLiteral("hosting=port=4430");
const QString kUsername = QStringLiteral("hosting=username");
const QString kPwd = QStringLiteral("hosting=pwd");

}  // namespace

dlgSettings_Hosting::dlgSettings_Hosting()
    : dlgSettingsFrame(QStringLiteral("DB-Hosting"), 440, 370),
      eoLabSubtitle1(
          Place(new labSubtitle(QStringLiteral("Server-Einstellungen"), this), "labSubtitle1", 20, 20, 400, 20)),
      eoLabLabel3(Place(new labLabel(QStringLiteral("Beschreibung:"), this), "labLabel3", 20, 50, 110, 22)),
      eoEdtDescription(Place(new edtField(this), "edtDescription", 135, 50, 285, 22)),
      eoLabLabel4(Place(new labLabel(QStringLiteral("Server-Host:"), this), "labLabel4", 20, 80, 110, 22)),
      eoEdtHost(Place(new edtField(this), "edtHost", 135, 80, 285, 22)),
      eoLabLabel5(Place(new labLabel(QStringLiteral("Port:"), this), "labLabel5", 20, 110, 110, 22)),
      eoEdtPort(Place(new edtField(this), "edtPort", 135, 110, 80, 22)),
      eoLogin(this, 145) {}

void dlgSettings_Hosting::Load_Settings() {
    CSettings& store = *Settings_Sys();
    eoEdtDescription->setText(store.AsString(SettingsAddress::kHostingDescription));
    eoEdtHost->setText(store.AsString(kHost));
    eoEdtPort->setText(store.AsString(kPort));
    eoLogin.Load(store, kUsername, kPwd);
}

bool dlgSettings_Hosting::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsString(SettingsAddress::kHostingDescription, eoEdtDescription->text());
    store.SetAsString(kHost, eoEdtHost->text());
    store.SetAsString(kPort, eoEdtPort->text());
    // The login block writes into the store before the file is saved, so its values go into the
    // same save. Its result is kept and combined afterwards, so a failed login save still lets the
    // file be written but makes OK fail.
    const bool scrambled = eoLogin.Save(store, kUsername, kPwd);
    return Settings_Save(store) && scrambled;
}

dlgSettings_Hosting* dlgSettings_Hosting_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Hosting>(); }
