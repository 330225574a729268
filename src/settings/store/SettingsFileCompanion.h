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
        None,        // nothing
        Foreign,     // not to be touched: it does not count (`trust`, see TrustOf)
        Unexamined,  // not to be touched: it cannot be looked at (`error`; 0: it changed meanwhile)
        Unusable,    // it counts, but is incomplete, damaged or of an earlier form
        OtherFile,   // it counts, and its record names another file than the one locked
        Found,       // it counts, complete and for the file locked
    };
    State state = None;
    struct stat status {};  // the entry looked at
    modCompanion::Trust trust = modCompanion::Trust::Counts;
    int error = 0;
    std::optional<modCompanion::Record> record;  // also of an entry that does not count
    bool live = false;                           // a live save holds it (looked at only when asked)
};

// Looks at the companion's name beside the file (its status and identity).
// The entry is judged by the inode it names: opened without following a
// link, and the same inode as its name shows. With `testLive`, also whether
// a live save holds a counting one (see WriteCompanion).
Companion Inspect(const Place& place, const Opened& file, bool testLive = false);

// Why what lies at the companion's name blocks an in-place save (a German
// text naming it).
QString BlockText(const Place& place, const Companion& companion);

// Removes the companion that was looked at, unless its name holds another
// entry by now. True when it is gone (or no longer at the name); false with
// errno set when the system refused.
bool RemoveCompanion(const Place& place, const Companion& companion);

// Writes the new bytes into the opened file from its start, cuts what lies
// past them (only a file that is longer: no ftruncate that does not shrink)
// and flushes it, all through a descriptor of its own (see OpenAgain); the
// caller holds the lock on its bytes. False with errno set. True says only
// what the file system answered: HoldsExactly tells what the file holds.
bool Overwrite(const Place& place, const Opened& file, QByteArrayView bytes, bool throughSeam);

// Puts the old bytes back after a failed overwrite, the caller holding the
// lock on the file's bytes: first cut what lies past them, then page by page
// from the end towards the start, so that the file stays the new bytes' start
// followed by the rest of the old ones at every moment (a load completes a
// save killed here like one killed overwriting); the cut and each page
// through a descriptor of its own (see OpenAgain). False with errno set when
// the old bytes could not all be written and flushed; what the file holds
// then is for the caller to read back (a file system may report writes it
// did not keep).
bool Restore(const Place& place, const Opened& file, QByteArrayView old);

// How long after its companion's last change a save in place may still write
// into the file: the save sets the companion's times just before and right
// after it overwrites the file (and after a failed putting back of the old
// bytes), and so does a load or save that completes the file from the
// companion, so a killed save's last write into the file comes at most the
// writing of the file's bytes later (unless the save was stopped that long
// in the middle of its overwrite and then killed). A file modified more than
// this after its companion may have been written since by someone else (a
// save, an editor), or only have had its time moved (a copy that does not
// keep times, a sync client, a clock step): the time alone proves neither.
constexpr qint64 kCompanionReachSeconds = 30;

// Whether the file (`fd`, open) was modified more than kCompanionReachSeconds
// after the companion. Only a file that is still what the killed save left
// is completed; one that may have been changed since never is (see Settle).
bool ModifiedPastReach(const Companion& companion, int fd);

// Marks the companion (open, `companionFd`) that a failed save leaves beside
// a file (`fileFd`) holding neither the old nor the new bytes: its
// modification time is set past the file's by two seconds (FAT's step), so
// that a load can tell the file as the save left it from one written since.
void MarkNotWrittenSince(int companionFd, int fileFd);

// What a load or save did about the companion's name.
enum class Leftover {
    None,       // nothing lies there, or nothing that concerns the file
    Foreign,    // an entry not to be touched (see Inspect)
    OtherFile,  // a companion whose record names another file, not applied (see Settle)
    Kept,       // a companion that may still repair the file, left with it as they are (`notice` says so)
    Handled,    // a companion, dealt with (completed and removed, or removed as done or not the file's)
    Read,       // a companion that applies, its new bytes read; no descriptor to complete the file was given
    Pending,    // a companion that applies, but the file could not be completed (errno)
    Busy,       // a companion that applies, but a load reading beside kept the file's bytes past the deadline
};

// Deals with what a killed save left at the companion's name (`companion`,
// as Inspect found it), the file's lock held and its bytes read (`bytes`),
// and removes only what is provably this program's and provably done with.
// A companion whose save was cut short gives its new bytes and, when the
// process may write the file (`writeFd`, else -1), completes it and is
// removed. A record's identity is a hint (see modCompanion::FileIdentity),
// the bytes decide: a companion whose record names another file is applied
// all the same where the file is a strict mix of its bytes, removed where
// the file is its new bytes, and never applied or removed where the file is
// its old bytes (`notice` says so); one that does not fit is left to that
// file's lock holder until it is older than ten minutes.
// What decides removal, for a load and a save's reading (`notice` given):
// - The file is the record's new bytes: the save is complete, the companion
//   goes (a writer removes it).
// - The file fits no save of the record (neither its old bytes, its new ones
//   nor a mix): it is not what that save left, the companion goes; but where
//   a failed save marked it (MarkNotWrittenSince) and the file was not
//   written since, both stay, Leftover::Kept, and `notice` says so.
// - The file is its old bytes or a mix of both, but was modified past the
//   companion's reach (ModifiedPastReach): its bytes say it is what a killed
//   save left, its time that it may have been written since. Neither proves
//   it, so nothing is applied or removed: the file is read as it is,
//   Leftover::Kept, and `notice` says so.
// A save that finds Leftover::Kept writes its changes onto the record's old
// bytes, the last content a save completed: its own settling (no `notice`)
// takes such a companion for one that does not fit. An entry
// at the name that is no record that parses (Unusable) is never removed, nor
// is one that does not count; when the latter's bytes show the file
// half-written, `notice` says so. The wait for the lock on the bytes ends at
// `deadline`.
Leftover Settle(const Place& place, const Opened& file, const Companion& companion, int writeFd, QByteArray& bytes,
                QString* notice, const QDeadlineTimer& deadline);

// Writes the companion complete (unnamed while it is written where the file
// system allows, flushed, with the file's group and mode up to 0666) and
// gives it its name. `written` tells whether there is one now; a folder that
// refuses new files gives none and no error. `held` keeps it open with its
// lock, which tells a load beside the save that its save is live (and may
// still take its new bytes back): the save closes it only once the companion
// is removed or left for good.
TryResult WriteCompanion(const Place& place, const Opened& file, QByteArrayView newBytes, QByteArrayView oldBytes,
                         Companion& written, Descriptor& held);

}  // namespace modSettingsFile::detail
