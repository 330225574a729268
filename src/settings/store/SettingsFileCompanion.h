#pragma once

#include "settings/store/SettingsFileIo.h"

#include <QDeadlineTimer>

#include <optional>

// The companion of an in-place save, ".<name>.neu" beside the settings file,
// as files: finding and judging what lies at its name, writing and removing
// it, and settling what a killed save left. The record inside is
// modCompanion's.
namespace modSettingsFile::detail {

// What lies at the companion's name.
struct Companion {
    enum State {
        None,       // nothing
        Foreign,    // not to be touched: it does not count (see TrustOf), or cannot be looked at
        Unusable,   // it counts, but is incomplete, damaged or of an earlier form
        OtherFile,  // it counts, and is for another file than the one locked
        Found,      // it counts, complete and for the file locked
    };
    State state = None;
    struct stat status {};  // the entry looked at
    modCompanion::Trust trust = modCompanion::Trust::Counts;
    std::optional<modCompanion::Record> record;  // also of an entry that does not count
};

// Looks at the companion's name beside the file (its status and identity).
// The entry is judged by the inode it names: opened without following a
// link, and the same inode as its name shows.
Companion Inspect(const Place& place, const Opened& file);

// Removes the companion that was looked at, unless its name holds another
// entry by now.
void RemoveCompanion(const Place& place, const Companion& companion);

// Writes the new bytes into the file from its start and truncates it to their
// size; the caller holds the lock on its bytes. False with errno set.
bool Overwrite(int fd, QByteArrayView bytes, bool throughSeam);

// Puts the old bytes back after a failed overwrite, the caller holding the
// lock on the file's bytes: first cut what lies past them, then page by page
// from the end towards the start, so that the file stays the new bytes' start
// followed by the rest of the old ones at every moment (a load completes a
// save killed here like one killed overwriting). False with errno set when
// the old bytes are not all back.
bool Restore(int fd, QByteArrayView old);

// What a load or save did about the companion's name.
enum class Leftover {
    None,       // nothing lies there, or nothing that concerns the file
    Foreign,    // an entry not to be touched (see Inspect)
    OtherFile,  // a companion for another file, not yet stale: left to that file's lock holder
    Handled,    // a companion, dealt with (completed and removed, or applied for reading)
    Pending,    // a companion that applies, but the file could not be completed (errno)
    Busy,       // a companion that applies, but a load reading beside kept the file's bytes past the deadline
};

// Deals with what a killed save left at the companion's name, the file's
// lock held and its bytes read (`bytes`): a companion whose save was cut
// short gives its new bytes and, when the process may write the file
// (`writeFd`, else -1), completes it and is removed; one that does not fit is
// removed, as is a stale one for another file. Entries that do not count are
// left alone; when they show the file half-written, `notice` says so. The
// wait for the lock on the bytes ends at `deadline`.
Leftover Settle(const Place& place, const Opened& file, int writeFd, QByteArray& bytes, QString* notice,
                const QDeadlineTimer& deadline);

// Writes the companion complete (unnamed while it is written where the file
// system allows, flushed, with the file's group and mode up to 0666) and
// gives it its name. `written` tells whether there is one now; a folder that
// refuses new files gives none and no error.
TryResult WriteCompanion(const Place& place, const Opened& file, QByteArrayView newBytes, QByteArrayView oldBytes,
                         Companion& written);

}  // namespace modSettingsFile::detail
