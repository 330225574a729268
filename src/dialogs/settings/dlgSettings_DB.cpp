/*
 * Edits the database connection file and the database login. SetPVDFile is the one place that sets
 * the file link: its tooltip holds the full path and its caption the short form, so Load_Settings,
 * labFile_OnClick and Save_Settings all work through the tooltip. eoLogin reads and writes the
 * user name and password under kUsername and kPwd.
 */
#include "dlgSettings_DB.h"

#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/desktop/modDialogs.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"

namespace {

const QString kPvd = QStringLiteral("db=pvd");
const QString kUsername = QStringLiteral("db=username=admin");
const QString kPwd = QStringLiteral("db=pwd");
const QString kChoose = QStringLiteral("Verbindungsdatei nun auswählen...");

}  // namespace

// Members are built in declaration order, top to bottom; eoLogin starts at 142, just below the
// description that ends at 68 + 68 = 136.
dlgSettings_DB::dlgSettings_DB()
    : dlgSettingsFrame(QStringLiteral("Datenbank von Pedavo"), 440, 360),
      eoLabSubtitle1(PlaceSubtitle(this, QStringLiteral("Verbindungsdatei"), "labSubtitle1", 20, 20, 400)),
      eoLabFile(Place(new labLink(kChoose, this), "labFile", 20, 45, 400, 20)),
      eoLabDescription2(Place(new labDescription(QStringLiteral("Beim Einrichten der Datenbank von Pedavo wurde eine "
                                                                "Datei mit der Endung '.pvd' angelegt, welche die "
                                                                "notwendigen Verbindungsinformationen enthält. Diese "
                                                                "Datei müssen Sie nun angeben."),
                                                 this),
                              "labDescription2", 20, 68, 400, 68)),
      eoLogin(this, 142) {
    eoLabDescription2->setWordWrap(true);
    // The lambda hands the handler's result back to the link.
    eoLabFile->OnClick = [this] { return labFile_OnClick(); };
}

void dlgSettings_DB::SetPVDFile(const QString& path) {
    // The caption is derived from the tooltip just set, so both describe the same path.
    eoLabFile->setToolTip(modFiles::Path_Full(path));
    eoLabFile->Text(modFiles::Path_Short(eoLabFile->toolTip()));
    // An empty short path, as for a missing key, shows the prompt instead of a blank link.
    if (eoLabFile->Text().trimmed().isEmpty())
        eoLabFile->Text(kChoose);
}

bool dlgSettings_DB::labFile_OnClick() {
    // The current full path goes to the file dialog; a null result leaves the link unchanged.
    const FolderItem chosen = modDialogs::Dlg_FileOpen(eoLabFile->toolTip(), QStringLiteral("Verbindungsdatei (*.pvd)"),
                                                       QStringLiteral("Verbindungsdatei suchen"));
    if (!chosen.IsNull())
        SetPVDFile(modExtends::Data_AbsolutePath(chosen));
    return true;
}

void dlgSettings_DB::Load_Settings() {
    CSettings& store = *Settings_Sys();
    SetPVDFile(store.AsString(kPvd));
    eoLogin.Load(store, kUsername, kPwd, QStringLiteral("admin"));
}

bool dlgSettings_DB::Save_Settings() {
    CSettings& store = *Settings_Sys();
    // Only the short form is stored, taken back from the tooltip's full path.
    store.SetAsString(kPvd, modFiles::Path_Short(eoLabFile->toolTip()));
    const bool scrambled = eoLogin.Save(store, kUsername, kPwd);
    // Settings_Save runs whether or not the login was saved; false from either side makes the
    // result false.
    return Settings_Save(store) && scrambled;
}

dlgSettings_DB* dlgSettings_DB_Shared() { return dlgSettingsFrame::Shared<dlgSettings_DB>(); }
