/*
 * Edits two debug switches and opens the log folder. Load_Settings fills both boxes and keeps the
 * log folder's native path in the link's tooltip, which labFolderLog_OnClick reads back;
 * Save_Settings writes the boxes. The "leave files" box is the inverse of kMoveFiles on both load
 * and save.
 */
#include "dlgSettings_Debug.h"

#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/labLink.h"
#include "system/desktop/DesktopServices.h"

namespace {

const QString kDebug = QStringLiteral("system=debug=0");
const QString kMoveFiles = QStringLiteral("system=movefiles=1");

}  // namespace

dlgSettings_Debug::dlgSettings_Debug() : dlgSettingsFrame(QStringLiteral("Fehlersuche"), 480, 170) {
    eoChkDebug = Place(new chkCheckBox(QStringLiteral("Erweitertes Protokoll für Fehlersuche einschalten"), this),
                       "chkDebug", 20, 20, 440, 20);
    eoChkNoFileMove = Place(new chkCheckBox(QStringLiteral("Dateien im Eingangsordner belassen"), this),
                            "chkNoFileMove", 20, 45, 440, 20);
    eoLabFolderLog = Place(new labLink(QStringLiteral("Ordner mit den Protokollen öffnen..."), this), "labFolderLog",
                           20, 78, 440, 20);
    eoLabFolderLog->OnClick = [this] { return labFolderLog_OnClick(); };
    eoBtnDefault = Place(new btnPushButton(QStringLiteral("&Standard"), this), "btnDefault", 20, 136, 100, 24);
    eoBtnDefault->Action = [this] { btnDefault_Action(); };
}

void dlgSettings_Debug::Load_Settings() {
    CSettings& store = *Settings_Sys();
    eoChkDebug->setChecked(store.AsBoolean(kDebug));
    // Ticked means kMoveFiles reads false.
    eoChkNoFileMove->setChecked(!store.AsBoolean(kMoveFiles));
    // The tooltip is the link's only copy of the log path; a click reads it from there.
    eoLabFolderLog->setToolTip(modFiles::Path_Native(store.AsString(SettingsAddress::kPathLog)));
}

bool dlgSettings_Debug::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsBoolean(kDebug, eoChkDebug->isChecked());
    // Inverted again, so a ticked box stores false under kMoveFiles.
    store.SetAsBoolean(kMoveFiles, !eoChkNoFileMove->isChecked());
    return Settings_Save(store);
}

// Only the boxes change; nothing reaches the settings until Save_Settings.
void dlgSettings_Debug::btnDefault_Action() {
    eoChkDebug->setChecked(false);
    eoChkNoFileMove->setChecked(false);
}

bool dlgSettings_Debug::labFolderLog_OnClick() {
    // Opens the folder held in the tooltip set by Load_Settings; true tells the link the click is
    // handled.
    modFiles::ShowExplorer(modFiles::FolderItem_From(eoLabFolderLog->toolTip()));
    return true;
}

dlgSettings_Debug* dlgSettings_Debug_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Debug>(); }
