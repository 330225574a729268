/*
 * Turns the settings file's path into a Place through one LinkRule::Reach walk, and builds the
 * refusal texts a load or save shows about that place. ReachPlace has to fill the Place first,
 * because the other two functions read its folder descriptor and names.
 */
#include "settings/store/SettingsFilePath.h"

#include "settings/store/SettingsFileSeams.h"
#include "settings/store/SettingsFileTexts.h"
#include "system/LinkRule.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace modSettingsFile::detail {

PathOutcome ReachPlace(const QString& path, bool saving, Place& place, QString& refusal) {
    LinkRule::Walk walk = LinkRule::Reach(path, true);
    switch (walk.outcome) {
    case LinkRule::Walk::Outcome::Reached:
        break;
    case LinkRule::Walk::Outcome::Refused:
        refusal = texts::LinkRefused(path, LinkRule::RefusalText(walk), saving);
        return PathOutcome::Refused;
    case LinkRule::Walk::Outcome::Failed:
        errno = walk.error;
        // ENOENT counts as NoFile only at the last name, so a missing link target reads as an
        // absent file. ENOENT further up the path is Failed, and errno stays set for the caller's
        // text.
        return walk.error == ENOENT && walk.atLastName ? PathOutcome::NoFile : PathOutcome::Failed;
    }
    place.folderPath = walk.folderPath;
    place.name = walk.name;
    place.fileName = QFile::decodeName(walk.name);
    // The companion is the hidden name beside the file: a name "a.conf" gives ".a.conf.neu".
    place.companionName = '.' + place.name + ".neu";
    // The walk's own descriptor: no name is looked up again, and nothing more
    // than searching the folder is asked for.
    place.folder = std::move(walk.folder);
    if (const auto& seam = AfterWalkSeam())
        seam();
    return PathOutcome::Opened;
}

QString FolderPlacedByOthers(const Place& place) {
    struct stat folder {};
    // If fstat fails, the result is also an empty text, so that folder gets no notice.
    if (LinkRule::FolderVouches(place.folder.Get()) || ::fstat(place.folder.Get(), &folder) != 0)
        return {};
    return texts::FolderPlacedByOthers(place.FilePath(), place.folderPath, LinkRule::OwnerText(folder.st_uid));
}

QString LinkAtName(const Place& place, bool saving) {
    struct stat link {};
    const uid_t owner =
        ::fstatat(place.folder.Get(), place.name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 ? link.st_uid
                                                                                                : uid_t(-1);
    return texts::LinkAppeared(place.FilePath(), place.FilePath(), LinkRule::OwnerText(owner), place.folderPath,
                               saving);
}

}  // namespace modSettingsFile::detail
