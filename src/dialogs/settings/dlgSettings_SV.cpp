/*
 * Fills the solution list from the names of the .ini files in the resources' sv folder and writes
 * the chosen name back to the system settings. Load_Settings lists the files, then selects the
 * stored name, adding it as a row when no file carries it; Save_Settings stores the name, saves
 * the store and reopens the settings.
 */
#include "dlgSettings_SV.h"

#include "app/App.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"

dlgSettings_SV::dlgSettings_SV() : dlgSettingsFrame(QStringLiteral("Schulverwaltungslösung wählen"), 450, 110) {
    eoLabSV = Place(new labLabel(QStringLiteral("Schulverwaltungslösung:"), this), "labSV", 20, 20, 169, 20);
    eoLstSV = Place(new lstPopup(this), "lstSV", 192, 20, 238, 20);
    SetBold(eoLstSV);
    eoLstSV->HelpTagWithValue = true;
}

void dlgSettings_SV::Load_Settings() {
    eoLstSV->Data_Clear(false);
    const FolderItem resources = modFiles::FolderItem_Res();
    const FolderItem folder = resources.IsNull() ? FolderItem() : resources.Child(QStringLiteral("sv"));
    if (!folder.IsNull() && folder.Exists()) {
        for (const QString& name : modFiles::Folder_EntryNames(folder)) {
            // Sub-folders and files with any other extension are skipped; a file a.ini becomes the
            // row and key "a".
            if (folder.Child(name).IsFolder() || modFiles::GetFileExtension(name) != QLatin1String("ini"))
                continue;
            const QString solution = modFiles::ChangeFileExtension(name, QString());
            eoLstSV->Data_Add(solution, Variant(solution));
        }
    }
    const QString stored = Settings_Sys()->AsString(SettingsAddress::kSystemSv);
    eoLstSV->Sel_KeyAdding(Variant(stored), stored, true);
}

bool dlgSettings_SV::Save_Settings() {
    CSettings& store = *Settings_Sys();
    store.SetAsString(SettingsAddress::kSystemSv, eoLstSV->Data_Key(-1).StringValue());
    const bool saved = Settings_Save(store);
    // The reopen runs even when the save failed; only the result of the save is returned.
    if (App* app = App::Instance())
        app->Settings_Open();
    return saved;
}

dlgSettings_SV* dlgSettings_SV_Shared() { return dlgSettingsFrame::Shared<dlgSettings_SV>(); }
