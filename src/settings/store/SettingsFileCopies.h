#pragma once

#include "settings/store/SettingsFileIo.h"

#include <QByteArray>

// The temporary copies a save writes beside the settings file before they
// take their name (the new file of a save by rename, the companion of an
// in-place save): ".<name>.pv-kopie-" + six letters or digits and the
// saver's mark (its process, its start time, this machine) with a seal,
// where they need a name at all.
namespace modSettingsFile::detail {

// A new temporary file in the folder, open for writing and locked (so that a
// load can tell a live save from the remains of a killed one; where the file
// system gives no locks, a named copy's mark tells it): kCreatedMode (0600),
// and for a copy of or beside an existing file (`forFile`) also the read bits
// that file gives others, and its group where the copy has the file's group,
// so that whoever may remove the copy of a killed save can open it to test
// its lock, and no one who may not read the file can read it. Without a name
// where the file system offers unnamed files: then nothing remains of it when
// the process dies before it is linked. -1 with errno set (a lock the system
// refuses too).
int CreateTemporary(const Place& place, QByteArray& namedCopy, const struct stat* forFile = nullptr);

// Gives an unnamed temporary file a copy's name, just before it is renamed,
// so that the window in which a copy can be left behind is only as wide as
// two calls. True with namedCopy set.
bool NameTemporary(int fd, const Place& place, QByteArray& namedCopy);

// Puts the complete temporary file under `target` without replacing what may
// lie there (EEXIST then).
bool PlaceWithoutReplacing(int fd, const Place& place, QByteArray& namedCopy, const QByteArray& target);

// Removes the temporary copies of the file that killed saves left in its
// folder (only names of exactly a copy's form and seal): this user's own,
// and anyone's when this user may write the file. A copy whose lock a live
// save holds stays, whatever its age; where the lock cannot be tested (no
// locks, or a copy this user cannot open), the mark decides for a save on
// this machine (its process still running: it stays), and age alone (older
// than ten minutes) for one elsewhere.
void RemoveStaleCopies(const Place& place);

}  // namespace modSettingsFile::detail
