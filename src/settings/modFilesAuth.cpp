#include "modFilesAuth.h"

#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
#include "system/BundleScripts.h"
#include "system/FileHelpers.h"
#include "system/LinkRule.h"
#include "system/PathTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>

namespace modFilesAuth {

bool AuthReplaceFile(const FolderItem& source, const FolderItem& destination) {
    if (!source || !destination)
        return false;
    const QFileInfo info(source.NativePath());
    if (!info.isFile() || info.isSymLink())
        return false;
    // The folder the store's own walk reaches (a link followed only as its
    // rule allows), named by its canonical path and identified by its device
    // and inode, so that the privileged step writes there or nowhere.
    const LinkRule::Walk walk = LinkRule::Reach(destination.NativePath(), true);
    struct stat folder {};
    if (!walk.Reached() || ::fstat(walk.folder.Get(), &folder) != 0)
        return false;
    // What stands at the name there now, a link not followed, or nothing:
    // the privileged step replaces that file (or makes one where there was
    // none) and refuses where the name holds anything else by then, so that a
    // file put there during the password prompt never gets the settings. The
    // owner is part of it: a file put at the name may get the number of the
    // inode just freed, but it belongs to whoever put it there.
    struct stat file {};
    QString fileIdentity = QStringLiteral("-");
    if (::fstatat(walk.folder.Get(), walk.name.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0)
        fileIdentity =
            QStringLiteral("%1:%2:%3").arg(quint64(file.st_dev)).arg(quint64(file.st_ino)).arg(quint64(file.st_uid));
    else if (errno != ENOENT)
        return false;
    const QString folderPath = walk.folderPath == QLatin1String("/") ? QString() : walk.folderPath;
    const VariantList arguments{
        Variant(source.NativePath()), Variant(folderPath + QLatin1Char('/') + QFile::decodeName(walk.name)),
        Variant(QStringLiteral("%1:%2").arg(quint64(folder.st_dev)).arg(quint64(folder.st_ino))),
        Variant(fileIdentity)};
    const QString answer =
        DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"), arguments);
    // Only an explicit "0" is a replacement: an empty or unreadable answer
    // means the script did not run to its end.
    return answer.trimmed() == QLatin1String("0");
}

qint64 SaveWithAuth(CSettingsIni& store) {
    // Judged before Save: its writability test may touch the store's state.
    const bool hadChanges = store.IsModified;
    const qint64 saved = store.Save();
    if (saved >= 0)
        return saved;
    // Nothing to save: never ask the user for administrator rights for it.
    if (saved == CSettings::kSaveNothingModified || !hadChanges)
        return CSettings::kSaveNothingModified;

    try {
        const FolderItem target = store.File();
        const FolderItem temp = modFiles::FolderItem_TempFolder();
        if (!target || !temp || !temp.IsFolder())
            return CSettings::kSaveWriteFailed;

        // A private folder for this call: nobody else can read the copy of the
        // settings or swap it for another file before the privileged step.
        QTemporaryDir privateFolder(temp.NativePath() + QStringLiteral("/pv_auth_XXXXXX"));
        if (!privateFolder.isValid())
            return CSettings::kSaveWriteFailed;
        // Its mode also proves the way to it: a link on it that another user
        // may have put there (LinkRule) ends the save here.
        if (!modFiles::SetMode(privateFolder.path(), 0700))
            return CSettings::kSaveWriteFailed;

        // The copy holds the store's changes written onto the settings file
        // as it is now, as an ordinary save would write them.
        const FolderItem copy = FolderItem(privateFolder.path()).Child(target.Name());
        const qint64 lines = store.Item_SaveAll_Through([&](const QByteArray& bytes) {
            QString errorText;
            return modSettingsFile::File_Write(copy.NativePath(), bytes, errorText) &&
                   modFiles::SetMode(copy.NativePath(), 0600) && AuthReplaceFile(copy, target);
        });
        return lines >= 0 ? lines : CSettings::kSaveWriteFailed;
        // The private folder and the copy are removed here in every case.
    } catch (const std::exception&) {
        return CSettings::kSaveWriteFailed;
    }
}

}  // namespace modFilesAuth
