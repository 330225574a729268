#pragma once

#include "settings/store/modCompanion.h"

#include <QString>

// Every German text the settings file unit gives for a failed or doubtful
// load or save. The paths are the ones the user knows (the file's, the
// companion's, the folder's).
namespace modSettingsFile::texts {

// ---- Loading ------------------------------------------------------------------------

// A live save beside the load made no progress until the deadline.
QString LoadTimedOut(const QString& file);
// The system's reason (`error`) why the file cannot be read.
QString Unreadable(const QString& file, int error);
// The system refused the file's lock.
QString LockRefused(const QString& file, int error);
// The folder of the file cannot be reached (a folder on the way missing, too).
QString FolderUnreadable(const QString& file, const QString& folder, int error);
// For the log, once: the file system gives no locks, so that the file was
// read without excluding other instances.
QString ReadWithoutLocks(const QString& file);
// The file's folder (`folder`, owned by `owner`: see LinkRule::OwnerText)
// is one that others could have put at its name; the file is read all the
// same.
QString FolderPlacedByOthers(const QString& file, const QString& folder, const QString& owner);
// Why a load could not complete the file from a companion that applies.
enum class Unfinished {
    Locked,   // another instance held the file's lock past the wait
    Readers,  // a load reading beside kept the file's bytes past the deadline
    Error,    // the system's reason (`error`)
};
// The load read the companion's new content but could not complete the file.
QString NotCompleted(const QString& file, const QString& companion, Unfinished why, int error);
// An entry at the companion's name that does not count shows the file to be
// half-written.
QString MixNotice(const QString& file, const QString& companion, modCompanion::Trust trust);
QString ReplacedWhileLoading(const QString& file);
// A companion that counts and fits the file was not applied to it: its
// record names another file and the file is its old bytes (read as it is),
// or the loader read its new bytes but may not write the file to complete it.
enum class NotApplied { ForAnotherFile, LoaderMayNotWrite };
QString CompanionNotApplied(const QString& file, const QString& companion, NotApplied why);
// A failed save left the file neither its old nor its new content, and its
// companion beside it: the file is read as it is, both stay.
QString NeitherOldNorNew(const QString& file, const QString& companion);
// A companion that fits the file as its old bytes or as a mix of them and
// its new ones (`torn`) is not applied: the file was modified more than
// `seconds` after it. The file is read as it is, both stay until a save.
QString NotAppliedPastReach(const QString& file, const QString& companion, bool torn, qint64 seconds);

// ---- Loading and saving ------------------------------------------------------------

// A symbolic link on the way to the file that the rule for links does not
// let the load or save (`saving`) follow; `why`: LinkRule::RefusalText.
QString LinkRefused(const QString& file, const QString& why, bool saving);

// A symbolic link (`link`, owned by `owner`: see LinkRule::OwnerText) that
// stood at the file's name in `folder` only once the way to it had been
// checked: it is not followed.
QString LinkAppeared(const QString& file, const QString& link, const QString& owner, const QString& folder,
                     bool saving);

// ---- Saving ------------------------------------------------------------------------

// An entry at the companion's name that does not count (`trust`) blocks the
// save.
QString EntryInTheWay(const QString& entry, modCompanion::Trust trust);
// An entry at the companion's name that cannot be looked at (`error`; 0: it
// changed while it was looked at) blocks the save.
QString EntryNotExamined(const QString& entry, int error);
// An entry at the companion's name that counts but is no companion record
// that parses: it is not this program's, and it blocks the save.
QString NoCompanionInTheWay(const QString& entry);
// A companion for another version of the file that may still be saved.
QString OtherSaveRunning(const QString& companion);
// A companion older than ten minutes whose record names another file, while
// the file is its old bytes: neither applied nor removed, it blocks the save.
QString CompanionNotAppliedInTheWay(const QString& file, const QString& companion);
QString ReplacedWhileSaving(const QString& file);
// A load reading beside kept the file's bytes past the deadline.
QString ReadersStall(const QString& file);
// The save failed before or while it overwrote the file (`error`; 0: a load
// reading beside kept the file's bytes past the deadline), the file has its
// old bytes, but the companion could not be removed (`removeError`): the next
// load completes the file to the new content.
QString CompanionLeftAfterFailure(const QString& file, const QString& companion, int error, int removeError);
// A save by rename put its bytes in place, but the companion of a killed save
// that would change them at the next load could not be removed (`error`).
QString CompanionNotRemoved(const QString& file, const QString& companion, int error);
QString FolderChanged(const QString& folder);
QString ReplacedAllTheTime(const QString& file);
// The overwrite failed (`error`) and the old bytes could not be put back
// either (`restoreError`); the companion completes the file at the next load
// when `completedByCompanion`, else the file is only partly written.
QString RestoreFailed(const QString& file, int error, int restoreError, bool completedByCompanion);
// Every write of the overwrite answered success, but the file, read back,
// held other bytes; the old ones are back in it.
QString NotKeptAsWritten(const QString& file);
// The overwrite failed (`error`) and, read back, the file holds neither its
// old nor its new bytes; the companion (`companion`, empty where there is
// none) stays with both.
QString LeftNeitherOldNorNew(const QString& file, const QString& companion, int error);
// Another instance holds the file's lock past the save's wait.
QString HeldByAnotherInstance(const QString& file);
// The file must be rewritten in place, which needs the locks the file
// system does not give.
QString InPlaceWithoutLocks(const QString& file);
// The system refused the file's lock for another reason than missing locks.
QString SaveLockRefused(const QString& file, int error);
QString FolderUnwritable(const QString& file, const QString& folder, int error);
// A save that writes its changes onto the file as it is now could not read it
// (`error`); the file stays as it was.
QString UnreadableAtSave(const QString& file, int error);

}  // namespace modSettingsFile::texts
