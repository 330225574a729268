#pragma once

#include "settings/store/modCompanion.h"
#include "system/Descriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The low-level file access of the settings file unit: descriptors, whole
// reads and writes, the opened settings folder and the file in it. Every
// name is reached relative to the folder's descriptor.
namespace modSettingsFile::detail {

// ---- What one try of a save came to ---------------------------------------------

// Restart: the path named another file once the lock was taken; the save
// begins again on the file it names now.
enum class WriteOutcome { Done, OpenFailed, WriteFailed, Blocked, Restart };

// One try's outcome with the system's error number of a failure, or the
// complete text of what stops it.
struct TryResult {
    WriteOutcome outcome = WriteOutcome::Done;
    int error = 0;
    QString text;
};

inline TryResult Failed(WriteOutcome outcome, int error) { return {outcome, error != 0 ? error : EIO, QString()}; }
inline TryResult Stopped(const QString& text) { return {WriteOutcome::Blocked, 0, text}; }
inline TryResult Restart() { return {WriteOutcome::Restart, 0, QString()}; }

// How often a save or load starts again because the path came to name
// another file; more means someone replaces the file all the time.
constexpr int kRestarts = 20;

// ---- Bytes -------------------------------------------------------------------------

// fsync, unless a test turned it off.
int Sync(int fd);

inline bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A time of the file system as nanoseconds since the epoch, for comparing.
inline qint64 Nanoseconds(const struct timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

inline bool RefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The mode a temporary copy is created with (see CreateTemporary).
constexpr mode_t kCreatedMode = 0600;

// fchmod and fchown (through the test seam when one is set) on a copy this
// process created with kCreatedMode (-1 keeps the owner or the group). 0, or
// -1 with errno set. An answer that the call is not supported (ENOSYS,
// EOPNOTSUPP) counts as a file system that keeps no modes or owners (FAT
// through FUSE: the file then has what the file system gives every file)
// only where the copy shows it (fstat): it has what was asked already, or
// bits or an owner it was never given; otherwise it is a failure.
int ChangeMode(int fd, mode_t mode);
int ChangeOwner(int fd, uid_t owner, gid_t group);

// ftruncate (through the test seam that refuses growth when one is set).
int Truncate(int fd, qint64 size);

inline modCompanion::Facts FactsOf(const struct stat& status) {
    return {status.st_uid, status.st_gid, status.st_mode};
}

// Writes every byte at the descriptor's offset (through the test seam when one
// is set). False with errno set when not all bytes were written.
bool WriteAll(int fd, QByteArrayView bytes);

// Writes every byte at that offset (not through the test seam). False with
// errno set when not all were written.
bool WriteAllAt(int fd, QByteArrayView bytes, qint64 offset);

// The whole content of an open regular file, read from its start into a
// buffer of its size (and on to its end, should it have grown since).
bool ReadContent(int fd, QByteArray& bytes);

// How long a temporary copy or a companion for another file may lie in the
// folder before it counts as the remains of a killed save, whatever else.
constexpr qint64 kStaleSeconds = 10 * 60;
bool IsStale(const struct stat& status);

// ---- The file and the places beside it ----------------------------------------------

// The settings folder, reached, and the names in it.
struct Place {
    Descriptor folder;
    QString folderPath;
    QString fileName;
    QByteArray name;           // the file
    QByteArray companionName;  // "." + name + ".neu"
    QString FilePath() const { return folderPath + u'/' + fileName; }
    QString CompanionPath() const { return folderPath + QStringLiteral("/.") + fileName + QStringLiteral(".neu"); }
};

// The folder is reached by ReachPlace (SettingsFilePath.h); its descriptor
// only names it (O_PATH), for the *at calls and fstat.

// Flushes the folder's entries to the disk (unless a test turned that off).
// True also where the file system cannot flush a folder at all (EINVAL,
// ENOTSUP) and where this user may search the folder but not read it (it
// cannot be opened to be flushed): there nothing more can be done. False
// with errno set.
bool SyncFolder(const Place& place);

// The entry `name` in the folder opened (for reading unless `flags` says
// otherwise) without following a link, where it is still the inode of
// `status` (as a look at it found it); else none (-1, errno ESTALE where the
// name holds another entry by now).
Descriptor OpenIfSame(const Place& place, const QByteArray& name, const struct stat& status, int flags = O_RDONLY);

// The file a load or save has opened.
struct Opened {
    Descriptor fd;
    struct stat status {};
    modCompanion::FileIdentity identity;
};

// Opens the file at its name without following a link. False with errno set
// (EINVAL for an entry that is no regular file).
bool OpenFile(const Place& place, int flags, Opened& file);

// A descriptor of its own on the opened file (OpenIfSame at its name, with
// `flags`). FAT through FUSE (fusefat) keeps a position for each open
// descriptor that a read, a cut or a write leaves where the next write does
// not expect it: a write through it that does not go on where its last one
// ended lands elsewhere (a file of one cluster, read once, gets the bytes of
// a write at its start appended at its end), and a descriptor that read the
// file before another one grew it reads what the file no longer holds, while
// every call answers success. So each write into an existing file that does
// not go on from the last one, and each read of what was written, goes
// through a descriptor of its own.
Descriptor OpenAgain(const Place& place, const Opened& file, int flags);

// The whole content of the opened file, read through a descriptor of its own
// (OpenAgain): what the file holds now. False with errno set.
bool ReadAgain(const Place& place, const Opened& file, QByteArray& bytes);

// Whether the opened file holds exactly `bytes`, read through a descriptor of
// its own (ReadAgain): what confirms a write where the file system's answers
// cannot. False with errno set (EIO where it holds other bytes).
bool HoldsExactly(const Place& place, const Opened& file, QByteArrayView bytes);

// Whether the name still names the opened file, now.
bool StillNamed(const Place& place, const Opened& file);

// Whether the name still names the file of `status` with its size and times
// as they were (any write or change of its status gives other times).
bool UnchangedSince(const Place& place, const struct stat& status);

}  // namespace modSettingsFile::detail
