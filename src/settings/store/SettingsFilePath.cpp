#include "settings/store/SettingsFilePath.h"

#include "settings/store/SettingsFileTexts.h"
#include "system/LinkRule.h"

#include <QFile>

#include <fcntl.h>

namespace modSettingsFile::detail {

PathOutcome ReachPlace(const QString& path, bool saving, Place& place, QString& refusal) {
    const LinkRule::Walk walk = LinkRule::Reach(path, true);
    switch (walk.outcome) {
    case LinkRule::Walk::Outcome::Reached:
        break;
    case LinkRule::Walk::Outcome::Refused:
        refusal = texts::LinkRefused(path, walk.link, LinkRule::OwnerText(walk.linkOwner), saving);
        return PathOutcome::Refused;
    case LinkRule::Walk::Outcome::Failed:
        errno = walk.error;
        return PathOutcome::Failed;
    }
    place.folderPath = walk.folderPath;
    place.name = walk.name;
    place.fileName = QFile::decodeName(walk.name);
    place.companionName = '.' + place.name + ".neu";
    // "." of the folder reached: no name is looked up again.
    place.folder.Reset(::openat(walk.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    return place.folder.Get() >= 0 ? PathOutcome::Opened : PathOutcome::Failed;
}

}  // namespace modSettingsFile::detail
