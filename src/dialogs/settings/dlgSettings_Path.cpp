#include "dlgSettings_Path.h"

#include "app/App.h"
#include "settings/SettingsAddresses.h"
#include "system/PathTokens.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/labLabel.h"

namespace {

cntFolder* Chooser(QWidget* window, const char* name, const QString& label, int top) {
    auto* chooser = dlgSettingsFrame::Place(new cntFolder(window), name, 40, top, 540, 33);
    chooser->Label(label);
    // The longest captions ("Datensicherungen:") need the room up to the field.
    chooser->labFolder()->resize(118, chooser->labFolder()->height());
    return chooser;
}

}  // namespace

dlgSettings_Path::dlgSettings_Path() : dlgSettingsFrame(QStringLiteral("Pfadeinstellungen"), 600, 390) {
    eoLabSubtitle1 = PlaceSubtitle(this, QStringLiteral("Hauptordner"), "labSubtitle1", 20, 10, 560);
    eoMain = Chooser(this, "cntFolder_Main", QStringLiteral("Pfad für %main%:"), 30);
    eoLabSubtitle2 = PlaceSubtitle(this, QStringLiteral("Unterordner"), "labSubtitle2", 20, 72, 560);
    eoInput = Chooser(this, "cntFolder_Input", QStringLiteral("Eingang:"), 92);
    eoExport = Chooser(this, "cntFolder_Export", QStringLiteral("Export:"), 125);
    eoProcess = Chooser(this, "cntFolder_Process", QStringLiteral("Verarbeitung:"), 158);
    eoArchiv = Chooser(this, "cntFolder_Archiv", QStringLiteral("Archiv:"), 191);
    eoFailure = Chooser(this, "cntFolder_Failure", QStringLiteral("Fehlerhaft:"), 224);
    eoLog = Chooser(this, "cntFolder_Log", QStringLiteral("Protokolle:"), 257);
    eoBackup = Chooser(this, "cntFolder_Backup", QStringLiteral("Datensicherungen:"), 290);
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
    // The file holds the new main folder before the controller opens again;
    // when it cannot, the controller keeps the old one and the dialog stays
    // open with one error box.
    if (!Settings_Save(*store))
        return false;
    // "%main%" follows the new main folder from here on.
    if (App* app = App::Instance())
        app->Settings_Open();
    store = Settings_Sys();
    for (const SubFolder& folder : SubFolders()) {
        const QString text = folder.Chooser->Data_Folder();
        store->SetAsString(*folder.Address, modFiles::Path_Short(text));
        // A path the file gave by a guess between encodings is kept, not made.
        if (!text.trimmed().isEmpty())
            store->Folder_Path(*folder.Address);
    }
    return Settings_Save(*store);
}

dlgSettings_Path* dlgSettings_Path_Shared() { return dlgSettingsFrame::Shared<dlgSettings_Path>(); }
