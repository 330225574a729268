#pragma once

#include "settings/store/SettingsFileIo.h"

#include <QByteArray>

// The temporary copies a save writes beside the settings file before they
// take their name (the new file of a save by rename, the companion of an
// in-place save): ".<name>.pv-kopie-" + six letters or digits where they
// need a name at all.
namespace modSettingsFile::detail {

// A new temporary file in the folder, open for writing, mode 0600 and locked
// (so that a load can tell a live save from the remains of a killed one).
// Without a name where the file system offers unnamed files: then nothing
// remains of it when the process dies before it is linked. -1 with errno set.
int CreateTemporary(const Place& place, QByteArray& namedCopy);

// Gives an unnamed temporary file a copy's name, just before it is renamed,
// so that the window in which a copy can be left behind is only as wide as
// two calls. True with namedCopy set.
bool NameTemporary(int fd, const Place& place, QByteArray& namedCopy);

// Puts the complete temporary file under `target` without replacing what may
// lie there (EEXIST then).
bool PlaceWithoutReplacing(int fd, const Place& place, QByteArray& namedCopy, const QByteArray& target);

// Removes the temporary copies of the file that this user's killed saves
// left in its folder: those that no live save holds locked, and every one
// older than ten minutes. Other users' copies are theirs to remove.
void RemoveStaleCopies(const Place& place);

}  // namespace modSettingsFile::detail
