/*
 * Picks the folder that a settings file is read from or written to by trying candidate places in a
 * fixed order. Each candidate fills the folder it is given by reference or clears it, and the
 * first non-empty result wins. Read and Write chain the candidates, and nearly every candidate
 * ends in CheckFolderAndName, so folder existence, the optional write test and, for reading, the
 * presence of the named file are judged the same way. Creating folders, opening their permissions
 * and moving a file happen during the search itself.
 */
#include "system/SettingsSearch.h"

#include "app/interfaces/AppAccess.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"

#include <QFile>

namespace modFiles {
namespace {

// An empty FolderItem gives an empty path, which SamePlace never counts as a match.
QString PathOf(const FolderItem& folder) { return folder ? modExtends::Data_AbsolutePath(folder) : QString(); }

// The comparison ignores case, so "/Users/x/Desktop" and "/users/x/desktop" are the same place. An
// empty first path matches nothing, so an unresolved folder is never taken for the desktop.
bool SamePlace(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DesktopPath() { return PathOf(FolderItem_Desktop()); }
QString ApplicationsPath() { return PathOf(FolderItem_Applications()); }

bool IsDesktopOrApplications(const FolderItem& folder) {
    const QString path = PathOf(folder);
    return SamePlace(path, DesktopPath()) || SamePlace(path, ApplicationsPath());
}

bool AppStoreFlag() {
    infApp* app = AppAccess::App();
    return app && app->IsAppStoreVersion();
}

QString AppTitle() { return modSystem::App_Title(false); }

// The program folder is the parent of the start executable, or an empty item when that is unknown.
FolderItem ProgramFolder() {
    const FolderItem start = FolderItem_StartExe();
    return start ? start.Parent() : FolderItem();
}

void CreateFolder(const FolderItem& folder) { modFiles::CreateSharedFolder(folder.NativePath()); }

// The common end of every candidate: folder check, then (with a name and a
// folder left) the file-name check.
void CheckFolderAndName(FolderItem& folder, bool writeTest, const QString& name, bool writing) {
    FolderItem_Ini_CheckFolder(folder, writeTest);
    if (!name.isEmpty() && folder)
        FolderItem_Ini_CheckFilename(folder, name, writing);
}

}  // namespace

void FolderItem_Ini_CheckFolder(FolderItem& folder, bool writeTest) {
    if (!folder || !modExtends::IsFolderOrVolume(folder)) {
        folder = FolderItem();
        return;
    }
    if (!writeTest)
        return;
    // The desktop passes without being asked whether it takes a file.
    if (SamePlace(PathOf(folder), DesktopPath()))
        return;
    if (!modExtends::IsWriteInFolderPossible(folder))
        folder = FolderItem();
}

void FolderItem_Ini_CheckFilename(FolderItem& folder, const QString& name, bool writing) {
    if (!folder || !modExtends::IsFolderOrVolume(folder) || name.isEmpty()) {
        folder = FolderItem();
        return;
    }
    // An existing item of that name keeps the folder for both reading and writing. When it is
    // missing, only writing keeps the folder, because the file will be made there.
    if (folder.Child(name).Exists())
        return;
    if (!writing)
        folder = FolderItem();
}

void FolderItem_Ini_App(FolderItem& folder, bool writeTest, const QString& name, bool writing) {
    // Starts from the program folder when it is known. Otherwise the folder passed in is kept and
    // checked as it is.
    if (const FolderItem program = ProgramFolder())
        folder = program;
    // For writing, an app-store build and a program folder on the desktop or in the applications
    // folder are refused outright.
    if (writing && folder && AppStoreFlag()) {
        folder = FolderItem();
        return;
    }
    if (writing && folder && IsDesktopOrApplications(folder)) {
        folder = FolderItem();
        return;
    }
    // When reading from a program folder on the desktop or in applications, a settings file found
    // there is moved to the documents place. The documents candidate then answers instead, so the
    // file is read from where it now lives. If the file is absent, the folder is simply cleared.
    if (!writing && !name.isEmpty() && folder && IsDesktopOrApplications(folder)) {
        FolderItem check = folder;
        FolderItem_Ini_CheckFilename(check, name, writing);
        if (!check) {
            folder = FolderItem();
        } else {
            const FolderItem file = folder.Child(name);
            if (file.Exists())
                FolderItem_Ini_MoveToDocuments(file);
            folder = FolderItem();
            FolderItem_Ini_Documents(folder, writeTest, name, writing);
        }
    }
    CheckFolderAndName(folder, writeTest, name, writing);
}

void FolderItem_Ini_AppStick(FolderItem& folder, bool writeTest, const QString& name, bool writing) {
    if (const FolderItem program = ProgramFolder())
        folder = program.Child(QStringLiteral("Anwendung"));
    // The portable place must already exist; it is never created.
    if (!folder || !folder.Exists()) {
        folder = FolderItem();
        return;
    }
    CheckFolderAndName(folder, writeTest, name, writing);
}

void FolderItem_Ini_Documents(FolderItem& folder, bool writeTest, const QString& name, bool writing) {
    folder = FolderItem_Documents();
    if (folder && modExtends::IsFolderOrVolume(folder)) {
        folder = folder.Child(AppTitle());
        // The application-title folder is created only when writing. The settings folder below it
        // is created whenever the title folder exists, even when reading.
        if (folder && !folder.Exists()) {
            if (!writing) {
                folder = FolderItem();
                return;
            }
            CreateFolder(folder);
            Permissions_Set_ToAll(folder);
        }
        if (folder) {
            folder = folder.Child(QStringLiteral("Einstellungen"));
            if (folder && !folder.Exists()) {
                CreateFolder(folder);
                Permissions_Set_ToAll(folder);
            }
        }
    }
    CheckFolderAndName(folder, writeTest, name, writing);
}

void FolderItem_Ini_SharedAppData(FolderItem& folder, bool writeTest, const QString& name, bool writing) {
    // When writing outside an app-store build, the program folder itself is tried first, unless it
    // is the desktop or the applications folder. The shared place answers only when that folder
    // fails its checks.
    if (writing && !AppStoreFlag()) {
        const FolderItem program = ProgramFolder();
        if (program && !IsDesktopOrApplications(program)) {
            FolderItem candidate = program;
            FolderItem_Ini_CheckFolder(candidate, writeTest);
            if (!name.isEmpty() && candidate)
                FolderItem_Ini_CheckFilename(candidate, name, true);
            if (candidate) {
                folder = candidate;
                return;
            }
        }
    }
    folder = FolderItem_SharedAppData();
    if (folder) {
        folder = folder.Child(AppTitle());
        // The title folder is created only when writing. Its permissions are opened on every call
        // that finds it, not only when it is created.
        if (folder && !folder.Exists()) {
            if (writing) {
                CreateFolder(folder);
                Permissions_Set_ToAll(folder);
            } else {
                folder = FolderItem();
            }
        }
        if (folder)
            Permissions_Set_ToAll(folder);
    }
    CheckFolderAndName(folder, writeTest, name, writing);
}

void FolderItem_Ini_MoveToDocuments(const FolderItem& file) {
    if (!file || !file.Exists())
        return;
    FolderItem target;
    // Asked as reading, with the write test. The move therefore happens only when the title folder
    // already exists and the settings folder under it takes files.
    FolderItem_Ini_Documents(target, true, QString(), false);
    if (!target)
        return;
    const FolderItem destination = target.Child(file.Name());
    if (destination.Exists())
        return;  // never overwrite a settings file already kept there
    QFile::rename(file.NativePath(), destination.NativePath());
}

FolderItem FolderItem_Ini_Read(const QString& name, bool writeTest) {
    FolderItem folder;
    // With a name, each reading candidate also requires that file to exist in its folder.
    FolderItem_Ini_App(folder, writeTest, name, false);
    if (folder)
        return folder;
    FolderItem_Ini_AppStick(folder, writeTest, name, false);
    if (folder)
        return folder;
    FolderItem_Ini_Documents(folder, writeTest, name, false);
    if (folder)
        return folder;
    FolderItem_Ini_SharedAppData(folder, writeTest, name, false);
    return folder;
}

FolderItem FolderItem_Ini_Write(bool writeTest) {
    FolderItem folder;
    // When writing, SharedAppData tries the program folder before the shared place. A program
    // folder that takes files therefore wins here too. The name is empty, so no file check runs.
    FolderItem_Ini_SharedAppData(folder, writeTest, QString(), true);
    if (folder)
        return folder;
    FolderItem_Ini_App(folder, writeTest, QString(), true);
    if (folder)
        return folder;
    FolderItem_Ini_Documents(folder, writeTest, QString(), true);
    return folder;
}

}  // namespace modFiles
