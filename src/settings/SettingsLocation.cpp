/*
 * Binds an INI store to a settings file: the name given, or the start executable's name with
 * "ini", found through the read search, else placed in the write search's folder.
 */
#include "SettingsLocation.h"

#include "settings/CSettingsIni.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"


namespace SettingsLocation {

void Filename_App(CSettingsIni& store, bool /*writeTest*/, const QString& name, bool /*writing*/) {
    // Clearing the binding first means every early return leaves the store without a file rather
    // than an earlier one.
    store.SetFile(FolderItem());
    QString fileName = name;
    if (fileName.isEmpty()) {
        const FolderItem start = modFiles::FolderItem_StartExe();
        if (start)
            fileName = modFiles::ChangeFileExtension(start.Name(), QStringLiteral("ini"));
    }
    if (fileName.isEmpty())
        return;  // nothing to look for

    FolderItem folder = modFiles::FolderItem_Ini_Read(fileName, false);
    if (folder) {
        const FolderItem file = folder.Child(fileName);
        // A folder or missing entry at that name falls through to the write location.
        if (file.Exists() && !file.IsFolder()) {
            store.SetFile(file);
            return;
        }
    }
    folder = modFiles::FolderItem_Ini_Write(true);
    if (!folder)
        return;
    if (!folder.Exists())
        modFiles::CreateSharedFolder(folder.NativePath());
    const FolderItem file = folder.Child(fileName);
    modFiles::Permissions_Set_ToAll(file);
    store.SetFile(file);
}

}  // namespace SettingsLocation
