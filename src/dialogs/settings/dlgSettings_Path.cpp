#include "dlgSettings_Path.h"

#include "app/App.h"
#include "settings/SettingsAddresses.h"
#include "system/PathTokens.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/labLabel.h"

namespace {

cntFolder* Chooser(QWidget* window, const char* name, const QString& label, int left, int top, int width) {
    auto* chooser = dlgSettingsFrame::Place(new cntFolder(window), name, left, top, width, 33);
    chooser->Label(label);
    return chooser;
}

}  // namespace

dlgSettings_Path::dlgSettings_Path() : dlgSettingsFrame(QStringLiteral("Pfadeinstellungen"), 600, 390) {
    eoLabSubtitle1 = Place(new labSubtitle(QStringLiteral("Hauptordner"), this), "labSubtitle1", 20, 15, 560, 20);
    eoMain = Chooser(this, "cntFolder_Main", QStringLiteral("Pfad für %main%:"), 40, 38, 540);
    eoLabSubtitle2 = Place(new labSubtitle(QStringLiteral("Unterordner"), this), "labSubtitle2", 20, 90, 560, 20);
    // Two columns, filled row by row, so the Tab order follows the rows.
    eoInput = Chooser(this, "cntFolder_Input", QStringLiteral("Eingang:"), 40, 113, 260);
    eoExport = Chooser(this, "cntFolder_Export", QStringLiteral("Export:"), 320, 113, 260);
    eoProcess = Chooser(this, "cntFolder_Process", QStringLiteral("Verarbeitung:"), 40, 155, 260);
    eoArchiv = Chooser(this, "cntFolder_Archiv", QStringLiteral("Archiv:"), 320, 155, 260);
    eoFailure = Chooser(this, "cntFolder_Failure", QStringLiteral("Fehlerhaft:"), 40, 197, 260);
    eoLog = Chooser(this, "cntFolder_Log", QStringLiteral("Protokolle:"), 320, 197, 260);
    eoBackup = Chooser(this, "cntFolder_Backup", QStringLiteral("Datensicherungen:"), 40, 239, 260);
}

QList<dlgSettings_Path::SubFolder> dlgSettings_Path::SubFolders() const {
    return {{eoInput, &SettingsAddress::kPathInput},     {eoExport, &SettingsAddress::kPathExport},
            {eoProcess, &SettingsAddress::kPathProcess}, {eoArchiv, &SettingsAddress::kPathArchiv},
            {eoFailure, &SettingsAddress::kPathFailure}, {eoBackup, &SettingsAddress::kPathBackup},
            {eoLog, &SettingsAddress::kPathLog}};
}

void dlgSettings_Path::Load_Settings() {
    CSettings& store = *Settings_Sys();
    esMainStored = store.AsString(SettingsAddress::kPathMain);
    eoMain->Data_Folder(esMainStored);
    esMainShown = eoMain->Data_Folder();
    eoExport->Label(QStringLiteral("Export:"));
    for (const SubFolder& folder : SubFolders())
        folder.Chooser->Data_Folder(store.AsString(*folder.Address));
}

bool dlgSettings_Path::Save_Settings() {
    CSettingsRef store = Settings_Sys();
    // The main folder is stored as typed. Left as shown, it keeps its stored
    // text: the chooser shows a short form, and rewriting the file into that
    // form is no change the user made.
    const QString main = eoMain->Data_Folder();
    store->SetAsString(SettingsAddress::kPathMain, main == esMainShown ? esMainStored : main);
    // The file holds the new main folder before the controller opens again; a
    // failure is reported once, by the final save.
    (void)store->Save();
    // "%main%" follows the new main folder from here on.
    if (App* app = App::Instance())
        app->Settings_Open();
    store = Settings_Sys();
    for (const SubFolder& folder : SubFolders()) {
        const QString text = folder.Chooser->Data_Folder();
        store->SetAsString(*folder.Address, modFiles::Path_Short(text));
        if (!text.trimmed().isEmpty())
            modFiles::FolderItem_Path(text);
    }
    return Settings_Save(*store);
}

dlgSettings_Path* dlgSettings_Path_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Path>(); }
