#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

// Durable reading and writing of a settings file that is shared: it belongs
// to one user, the service program and the other administrators reach it
// through its group, and several instances of the program may run at once,
// on one machine or on several that share the folder (NFS, SMB).
//
// The guarantee: whenever a process that reads or writes the file through
// this unit is killed or stopped, and whoever loads it next, the load finds
// the old content of a save or its new one, never a mix; nothing written into
// the file after a killed save is ever replaced by that save; a save answers
// true only when its bytes are in the file at that name. It holds for kills,
// not for power loss (the writes are flushed to the disk, which narrows that
// case). A save that composes its bytes from the file as it finds it under
// the lock (File_Write with a ComposeFunction) keeps what others wrote into
// the file since its store read it, except where it changed the same key.
// A companion applies only to a file that is still what its killed save
// left: every successful save removes the companions at its name that a load
// could apply, and a file modified after its companion by anyone is never
// completed through it.
//
// How:
// - One lookup of the path. It is walked one name at a time, each folder
//   opened through the one before it (SettingsFilePath.h), as a folder, so
//   that what is mounted there (an automounted share) is mounted: a symbolic
//   link on the way, the file's own name included, is followed only when it
//   belongs to the loading user or root, or where the owner of the folder
//   that holds it vouches for it (no one else could have put that folder at
//   its name, and the link is the owner's or the folder only the owner's to
//   change: LinkRule.h); any other makes the load or save fail, naming the
//   link, its owner and its folder, before anything is read or written
//   through it, and so does a link that stands at the file's name only when
//   the file is opened. The folder the walk ends in is the settings folder
//   that load or save works in; it need only be searchable. A load that
//   cannot reach it fails with a reason, as for any other failure. Where
//   others than the user, root and its owner could have put that folder at
//   its name (the rule LinkRule applies to a link's folder), the load says so
//   (ReadReport::folderPlacedByOthers) and goes on.
// - One protocol for every writer. Every save and load works relative to the
//   opened settings folder and takes the file's lock: an open file
//   description lock on one byte far past any content (exclusive only on a
//   descriptor open for writing). Whoever changes the file's bytes also holds
//   a lock on its bytes, a second range from the start up to that byte, so
//   that no unlock of one releases the other, also where the two are locks of
//   one owner (NFS). After taking any lock, the path must still name the file
//   locked (same inode and device), else the save or load starts again on the
//   new file. A save finally checks that its file is still at that name.
// - Where the file system gives no locks (the lock call answers ENOLCK,
//   EINVAL, ENOSYS or EOPNOTSUPP), a load reads the file without them (a
//   companion that applies gives its new content; only a load that can lock
//   completes the file) and says so for the log (ReadReport::withoutLocks); a
//   save by rename goes on without them, a save in place fails. Any other
//   lock error than a held lock fails the load or save. Without locks a save
//   that composes its bytes reads the file, writes its copy and renames it
//   over the file only while the file still has the size and times it had
//   when it was read (else it starts again); another save between that look
//   and the rename can still be lost.
// - A save replaces the file by a complete copy renamed over it where it may
//   (kModeSecretFile for a new file; an existing one keeps mode, owner and
//   group, given to the copy wherever what it got (fstat) differs, as in a
//   set-group-ID folder; a file system that keeps no modes or owners, such as
//   FAT, gives it what it gives every file, believed only where the copy
//   shows it), holding the replaced file's lock until the rename is done;
//   then it removes every companion record at the name that counts,
//   whatever file it names, but a live save's (its lock held). A new
//   file takes its name only where nothing lies there; where the file system
//   can neither rename nor link without replacing (FAT), the name is looked at
//   just before the rename. Where the owner cannot be
//   kept (the saver does not own the file) or the folder refuses new files
//   (EACCES, EPERM, EROFS), the file is rewritten in place; any other failure
//   to create a file fails the save.
// - In place: under the lock the save settles what a killed save left, then
//   writes the companion ".<name>.neu" beside the file (modCompanion: the new
//   bytes, the old bytes and the file's identity, sealed), complete and
//   flushed before it gets that name, with the file's group (else without
//   group bits) and the file's other mode bits up to 0666. Then it overwrites
//   the file from its start, cuts it only where it is longer than the new
//   bytes (no ftruncate that does not shrink: FAT through FUSE refuses it),
//   flushes, reads it back and removes the companion, each write and read
//   through a descriptor of its own (OpenAgain in SettingsFileIo.h). The
//   overwrite counts only once the file read back holds exactly the new
//   bytes; where it holds others though every write answered success, it
//   is a failed overwrite (the old bytes back: the save says that the file
//   system did not keep them). A failed overwrite puts the old bytes
//   back from the end towards the start, so that the file is at every moment
//   the new bytes' start followed by the rest of the old ones, and reads the
//   file back (a file system may report writes it did not keep); when that
//   leaves a mix, or the companion of a
//   failed save cannot be removed, the companion stays, the save says so, and
//   the next load completes the file to the new content. Where the file is
//   then neither old, new nor such a mix, the companion stays marked as such
//   (its time past the file's), the save says so, and so does every load
//   until the file is saved again.
// - A companion is decided on only under the file's lock. It counts when the
//   entry (opened without following a link, the inode its name shows) is
//   from a user who could write the file directly anyway and no one else can
//   change it (modCompanion::TrustOf, group membership from the group
//   database). A counting one for the file that fits (the file is its old
//   bytes, its new ones or such a mix) gives the new content, and a loader
//   who may write the file completes it (one who may not is told so); one
//   that does not fit is removed, but where a failed save marked it as
//   leaving the file neither old nor new and the file was not written since
//   (SettingsFileCompanion.h, MarkNotWrittenSince): a load then leaves both
//   and says so. An entry there that is no record that parses is never
//   removed, by a load or a save.
// - A companion applies only while the file is what its save left: the save
//   sets the companion's times around its overwrite of the file (and a load
//   that completes the file from it, around that overwrite), so a file
//   modified more than 30 s after its companion (by a save, an editor, a
//   restore) may have been changed since, and is never completed through it.
//   A file that its bytes show to be what the killed save left (its old
//   bytes or a mix) is then neither completed nor taken for one written
//   since: a load reads it as it is, leaves the companion and says so, and a
//   save writes its changes onto the record's old bytes (Settle in
//   SettingsFileCompanion.h). A copy that keeps times (cp -a) keeps that
//   order.
// - The file a record names (its inode number and, where there is one, its
//   birth time) is a hint, no proof: a copy of the folder (a backup put back,
//   a move to another disk) or a machine that numbers inodes itself gives the
//   file another number, and a number that is free again may name another
//   file. So the bytes decide about a counting companion that names another
//   file: a file that is a strict mix of its bytes, which only its save
//   leaves, is completed all the same; a file that is its new bytes needs
//   nothing, and the companion is removed; a file that is its old bytes may
//   be another file, so nothing is applied or removed, however old the
//   companion, and the load says so (an in-place save it blocks fails, naming
//   it). One that does not fit is left to that file's lock holder and removed
//   only once it is older than ten minutes. Any other entry at that name is
//   left alone (an in-place save it blocks fails, naming it and why: not from
//   a writer, changeable by others, no file, or not to be looked at); when it
//   shows the file to be half-written, the load says so (ReadReport).
// - When another instance holds the lock past the load's wait (2 s), the load
//   gives the old content or what that instance can no longer take back. It
//   reads the file while it holds a read lock on its bytes: beside a live
//   save's companion (a save holds its companion's lock until it has removed
//   it), the file as it is, the save's old bytes or, once its overwrite is
//   done, its new ones; with a killed save's companion, the new content it
//   gives. While a save overwrites the bytes, it reads the old content from
//   that save's companion (the save may still fail and put it back), or the
//   new content from a killed save's companion that the lock holder
//   completes. After ten seconds without either it fails with a German
//   reason. A writer waits for such a read lock on the bytes up to ten
//   seconds too, then fails.
// Where the folder refuses new files, no companion can be written and the
// file is overwritten without one: there the guarantee does not hold.
namespace modSettingsFile {

// The settings folder as a load saw it (device and inode: on this machine,
// for the time the program runs).
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// What a load tells beside the content.
struct ReadReport {
    // A German text for the user and the log, or empty: why the load failed,
    // an entry that does not count but shows the file to be half-written (the
    // file is then read as it is), or a companion that fits the file but was
    // not applied to it (it names another file: the file is read as it is;
    // the loader may not write the file: its new content is read).
    QString problem;
    // A German text for the log, or empty: the file system gives no locks,
    // so the file was read without excluding other instances (the same for
    // every load of that file; once per run is enough).
    QString withoutLocks;
    // A German text for the user and the log, or empty: the settings folder
    // the load reached is one that others than this user, root and the
    // folder's owner could have put at its name (LinkRule::FolderVouches: a
    // folder above it that they may change, not sticky), so that the file in
    // it may be another's; it names the folder and its owner. The load and
    // the save go on: only the user can tell whether the folder is the one
    // they meant.
    QString folderPlacedByOthers;
    // The settings folder the load opened; none when it could not.
    std::optional<FolderIdentity> folder;
    // The content a save writes its changes onto where it is not the content
    // read: the load left a companion with the file as they are (`problem`
    // names it: a failed save marked it as leaving the file neither old nor
    // new, or the file is torn or old but was modified past its reach), and a
    // save writes onto the old bytes it kept, the last content a save
    // completed, as File_Write with a ComposeFunction does. None otherwise.
    std::optional<QByteArray> saveBase;
};

// The content of the file for a load (a symbolic link is followed as the
// rule above allows). False when it does not exist, is no regular file,
// cannot be read, lies behind a link the rule refuses, or a live save beside
// it made no progress for ten seconds; report->problem says why for every
// failure but a file that does not exist in a folder reached (or a link's
// target that does not; a folder on the way that is missing is a failure),
// and also when the load read the new content of a companion but could not
// complete the file with it.
// Removes the temporary copies that killed saves left beside it: this
// user's, and anyone's when this user may write the file; only names of
// exactly a copy's form and seal, and never one a live save holds (its lock;
// where that cannot be tested, the saver's process on this machine that its
// name records), whatever its age; one of a save on another machine that
// cannot be tested goes once it is older than ten minutes.
bool File_Read(const QString& path, QByteArray& bytes, ReadReport* report = nullptr);

// Writes the whole file (through a symbolic link the rule above allows, its
// target is replaced; one it refuses fails the save, naming it), trying to
// open it up to five times (waiting 200, 400, ... ms) while another instance
// holds it or a passing shortage (such as too many open files) stops the
// opening, but never writing twice; any other failure ends the save at once.
// With `folder` given, refuses when the settings folder is no longer the one
// the load saw. False with `errorText` set (a German text naming the file
// where another instance holds it, its lock is refused or its folder cannot
// be opened; the system's reason, such as "Kein Speicherplatz mehr auf dem
// Gerät"; or the entry that blocks the save); the file then holds its old
// bytes, or, where the text says so, the next load completes it to the new
// ones. A file whose new bytes are all in place but could not be flushed (the
// file or its folder) keeps the new bytes, and the save still answers false.
// The process must ignore SIGXFSZ (as the program's start-up does) for this to
// hold at a file size limit.
bool File_Write(const QString& path, const QByteArray& bytes, QString& errorText,
                const std::optional<FolderIdentity>& folder = std::nullopt);

// Gives the bytes a save writes from the file's content as the save finds it
// (`current`; none where there is no file), or false with `errorText` set to
// end the save with that text, the file untouched. It may take `current`'s
// buffer (the save does not use it afterwards), and it may be called once
// per try of the save.
using ComposeFunction =
    std::function<bool(std::optional<QByteArray>& current, QByteArray& bytes, QString& errorText)>;

// File_Write with bytes composed at the save: under the file's lock (where
// the file system gives none, see above) the file is read, a killed save's
// companion that applies gives its new content (a failed save's companion
// marked as leaving the file neither old nor new gives the old bytes it
// kept), and `compose` makes the bytes from that. A file that cannot be read fails the save (a German text naming
// it), the file untouched.
bool File_Write(const QString& path, const ComposeFunction& compose, QString& errorText,
                const std::optional<FolderIdentity>& folder = std::nullopt);

}  // namespace modSettingsFile

// Seams for tests of the file writer. Not for program code.
namespace SettingsFileTesting {
// Replaces the write of the new bytes into the opened file (temporary,
// companion or in place). The function returns the number of bytes written,
// -1 for an error (errno, when set, is the reason; EIO otherwise). An empty
// function restores the real write.
using WriteFunction = std::function<qint64(QIODevice& device, QByteArrayView bytes)>;
void SetWriteFunction(WriteFunction function);
// Makes every save take the in-place path (as where the folder refuses new
// files), so that it can be tested where the process may create any file.
void SetForceInPlace(bool force);
// The wait between two tries to open the file is try * this (default 200 ms).
void SetRetryWaitMs(int milliseconds);
// Whether a save flushes the file and its folder to the disk (default true).
// What another process sees after a kill does not depend on it; only the
// state after a power loss does.
void SetSyncToDisk(bool sync);
// Gives the lock calls the answers of NFS: an exclusive lock on a descriptor
// open only for reading fails with EBADF, and every lock of the process on a
// file has one owner (process-owned byte locks instead of open file
// description locks).
void SetNfsLocks(bool nfs);
// Makes every call that takes a lock fail with that error number (0: the
// real calls), as a file system without working locks answers.
void SetLockError(int error);
// Makes the putting back of the old bytes after a failed overwrite fail with
// that error number (0: the real writes).
void SetRestoreError(int error);
// Makes every read of a file's content fail with that error number (0: the
// real reads), as a failing disk answers; the first `after` reads still
// succeed.
void SetReadError(int error, int after = 0);
// Makes every fchmod and fchown of a save answer that error number (0: the
// real calls), as a file system without modes or owners answers (ENOSYS on
// FAT through FUSE).
void SetModeError(int error);
// Whether saves write their temporary copies unnamed (O_TMPFILE) where the
// file system offers that (default true); false, as on one without (FUSE):
// every copy then has a name from its start.
void SetUnnamedTemporaries(bool available);
// Makes every ftruncate of the settings file that does not shrink it answer
// EPERM, as FAT through FUSE does (false: the real calls).
void SetTruncateRefusesGrowth(bool refuses);
// Runs on the file's descriptor right after the old bytes were put back
// following a failed overwrite, as a file system that reports writes it did
// not keep (a test changes the file there). An empty function removes it.
void SetAfterRestore(std::function<void(int fd)> function);
// How long a load waits beside a save that makes no progress, and a save or
// a completing load for the lock on the bytes that a load reading beside
// holds (default 10 s); and how long a load waits for the file's lock before
// it reads beside the save (default 2 s).
void SetLoadDeadlineMs(int milliseconds);
void SetLoadLockWaitMs(int milliseconds);
// The name a save of the process `pid` (its start time read now) gives a
// temporary copy of the file `fileName` on this machine, or (`elsewhere`)
// on another one.
QByteArray CopyNameOf(const QByteArray& fileName, qint64 pid, bool elsewhere);
// Runs between the look at the companion's name and its opening (a test
// swaps the entry there). An empty function removes it.
void SetBeforeCompanionOpen(std::function<void()> function);
// Runs once the walk along the file's path has reached its folder, before
// the file is opened there (a test puts a link at its name). An empty
// function removes it.
void SetAfterWalk(std::function<void()> function);
// Takes the file's lock on the descriptor as another instance's save
// (exclusive, the descriptor open for writing) or load would. True when taken.
bool HoldFileLock(int fd, bool exclusive);
// Takes the read lock on the file's bytes on the descriptor, as a load that
// reads beside another instance's save does. True when taken.
bool HoldBytesReadLock(int fd);
}  // namespace SettingsFileTesting
