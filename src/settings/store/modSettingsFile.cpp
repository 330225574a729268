#include "settings/store/modSettingsFile.h"

#include "core/values/TestSeams.h"
#include "settings/store/modCompanion.h"
#include "system/FileHelpers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ---- Test seams --------------------------------------------------------------

SettingsFileTesting::WriteFunction& WriteSeam() {
    static SettingsFileTesting::WriteFunction function;
    return function;
}

bool& ForceInPlace() {
    static bool force = false;
    return force;
}

int& RetryWaitMs() {
    static int milliseconds = 200;
    return milliseconds;
}

bool& SyncToDisk() {
    static bool sync = true;
    return sync;
}

bool& NfsLocks() {
    static bool nfs = false;
    return nfs;
}

int& LockError() {
    static int error = 0;
    return error;
}

int& RestoreError() {
    static int error = 0;
    return error;
}

int& ReadError() {
    static int error = 0;
    return error;
}

std::function<void()>& BeforeCompanionOpenSeam() {
    static std::function<void()> function;
    return function;
}

int& LoadLockWaitMs() {
    static int milliseconds = 2000;
    return milliseconds;
}

int& LoadDeadlineMs() {
    static int milliseconds = 10000;
    return milliseconds;
}

// ---- Outcomes ------------------------------------------------------------------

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

TryResult Failed(WriteOutcome outcome, int error) { return {outcome, error != 0 ? error : EIO, QString()}; }
TryResult Stopped(const QString& text) { return {WriteOutcome::Blocked, 0, text}; }
TryResult Restart() { return {WriteOutcome::Restart, 0, QString()}; }

TryResult Blocked(const QString& entry) {
    return Stopped(QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil „%1“ im Weg ist: Dieser "
                                  "Eintrag stammt nicht von einem Benutzer, der die Einstellungsdatei schreiben darf, "
                                  "und wird nicht angetastet. Bitte prüfen und entfernen Sie ihn.")
                       .arg(entry));
}

#ifdef Q_OS_UNIX

// ---- Low-level file access -------------------------------------------------------

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : eiFd(fd) {}
    ~Descriptor() {
        if (eiFd >= 0)
            ::close(eiFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return eiFd; }
    void Reset(int fd) {
        Close();
        eiFd = fd;
    }
    // Closes now; false (errno set) when the system reports a failure.
    bool Close() {
        const int fd = eiFd;
        eiFd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int eiFd;
};

// fsync, unless a test turned it off.
int Sync(int fd) { return SyncToDisk() ? ::fsync(fd) : 0; }

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool RefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

modCompanion::Facts FactsOf(const struct stat& status) { return {status.st_uid, status.st_gid, status.st_mode}; }

// Writes every byte at the descriptor's offset (through the test seam when one
// is set). False with errno set when not all bytes were written.
bool WriteAll(int fd, QByteArrayView bytes) {
    if (const auto& seam = WriteSeam()) {
        QFile device;
        if (!device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return false;
        errno = 0;
        if (seam(device, bytes) == bytes.size())
            return true;
        if (errno == 0)
            errno = EIO;
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Writes every byte at that offset (not through the test seam). False with
// errno set when not all were written.
bool WriteAllAt(int fd, QByteArrayView bytes, qint64 offset) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Makes the pages of a fresh buffer present in one call, before read() fills
// them: faulting them in one by one costs about twice as much for a large
// file. Nothing happens where the system lacks the call.
void PrepareForWriting(char* data, qsizetype size) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// The whole content of an open regular file, read from its start into a
// buffer of its size (and on to its end, should it have grown since).
bool ReadContent(int fd, QByteArray& bytes) {
    if (ReadError() != 0) {
        errno = ReadError();
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    bytes.resize(qsizetype(status.st_size));
    if (!bytes.isEmpty())
        PrepareForWriting(bytes.data(), bytes.size());
    qint64 done = 0;
    for (;;) {
        char more[4096];
        const bool full = done == bytes.size();
        char* const into = full ? more : bytes.data() + done;
        const size_t room = full ? sizeof more : size_t(bytes.size() - done);
        const ssize_t n = ::pread(fd, into, room, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (full)
            bytes.append(more, n);
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return true;
}

// ---- Locks ---------------------------------------------------------------------------

// How long a save waits for another instance's save of the same file, and a
// load for the lock, before it gives up (a save then counts as not opened
// and is tried again; a load reads beside the live save).
constexpr int kSaveLockWaitMs = 1000;

// The two lock ranges of a file: its lock (one byte far past any content)
// and its bytes (from the start up to that byte). Disjoint, so that taking
// or releasing one never changes the other, even where both are locks of one
// owner.
constexpr off_t kFileLockAt = off_t(1) << 62;
enum class Range { File, Bytes };

enum class Lock {
    Taken,
    Held,    // another holder has it
    Failed,  // the system refused (errno): no lock to rely on
};

// Takes (F_RDLCK, F_WRLCK) or releases (F_UNLCK) the range as an open file
// description lock, waiting for another holder when `wait` is set.
Lock LockRange(int fd, Range range, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = range == Range::File ? kFileLockAt : 0;
    lock.l_len = range == Range::File ? 1 : kFileLockAt;
#ifdef F_OFD_SETLK
    int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    int command = wait ? F_SETLKW : F_SETLK;
#endif
    if (LockError() != 0 && type != F_UNLCK) {
        errno = LockError();
        return Lock::Failed;
    }
    if (NfsLocks()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (type == F_WRLCK && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return Lock::Failed;
        }
        command = wait ? F_SETLKW : F_SETLK;
    }
    for (;;) {
        if (::fcntl(fd, command, &lock) == 0)
            return Lock::Taken;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? Lock::Held : Lock::Failed;
    }
}

void Unlock(int fd, Range range) { LockRange(fd, range, F_UNLCK, false); }

// Takes the range, waiting up to `milliseconds` for its holder.
Lock LockWithin(int fd, Range range, short type, int milliseconds) {
    const QDeadlineTimer deadline(std::max(0, milliseconds));
    for (;;) {
        const Lock lock = LockRange(fd, range, type, false);
        if (lock != Lock::Held || deadline.hasExpired())
            return lock;
        QThread::msleep(5);
    }
}

// Holds the lock on the file's bytes for a change of them. Loads that read
// beside the file's lock holder share it for the time of a read; one that is
// stopped meanwhile holds it for good, so the wait for it is bounded.
class BytesLock {
public:
    BytesLock(int fd, int milliseconds) : eiFd(fd), eeLock(LockWithin(fd, Range::Bytes, F_WRLCK, milliseconds)) {}
    ~BytesLock() {
        if (eeLock == Lock::Taken) {
            const int error = errno;
            Unlock(eiFd, Range::Bytes);
            errno = error;
        }
    }
    BytesLock(const BytesLock&) = delete;
    BytesLock& operator=(const BytesLock&) = delete;
    bool Taken() const { return eeLock == Lock::Taken; }
    // Still held by a reader when the wait ended.
    bool Held() const { return eeLock == Lock::Held; }

private:
    int eiFd;
    Lock eeLock;
};

// ---- The file and the places beside it ---------------------------------------------------

// The settings folder, opened, and the names in it. Everything is reached
// relative to the folder's descriptor.
struct Place {
    Descriptor folder;
    QString folderPath;
    QString fileName;
    QByteArray name;           // the file
    QByteArray companionName;  // "." + name + ".neu"
    QString FilePath() const { return folderPath + u'/' + fileName; }
    QString CompanionPath() const { return folderPath + QStringLiteral("/.") + fileName + QStringLiteral(".neu"); }
};

// Opens the folder of the path. False with errno set.
bool OpenPlace(const QString& path, Place& place) {
    const QFileInfo info(path);
    place.folderPath = info.absolutePath();
    place.fileName = info.fileName();
    place.name = QFile::encodeName(place.fileName);
    place.companionName = '.' + place.name + ".neu";
    place.folder.Reset(
        ::open(QFile::encodeName(place.folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    return place.folder.Get() >= 0;
}

void SyncFolder(const Place& place) {
    if (SyncToDisk())
        ::fsync(place.folder.Get());
}

// The file a load or save has opened.
struct Opened {
    Descriptor fd;
    struct stat status {};
    modCompanion::FileIdentity identity;
};

// Opens the file at its name without following a link. False with errno set
// (EINVAL for an entry that is no regular file).
bool OpenFile(const Place& place, int flags, Opened& file) {
    file.fd.Reset(::openat(place.folder.Get(), place.name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd.Get() < 0 || ::fstat(file.fd.Get(), &file.status) != 0)
        return false;
    if (!S_ISREG(file.status.st_mode)) {
        errno = S_ISDIR(file.status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return modCompanion::IdentityOf(file.fd.Get(), file.identity);
}

// Whether the name still names the opened file, now.
bool StillNamed(const Place& place, const Opened& file) {
    struct stat named {};
    struct stat held {};
    return ::fstatat(place.folder.Get(), place.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(file.fd.Get(), &held) == 0 && SameInode(named, held);
}

// ---- Temporary files -------------------------------------------------------------------

// How long a temporary copy or a companion for another file may lie in the
// folder before it counts as the remains of a killed save, whatever else.
constexpr qint64 kStaleSeconds = 10 * 60;

bool IsStale(const struct stat& status) {
    return QDateTime::currentSecsSinceEpoch() - qint64(status.st_mtime) > kStaleSeconds;
}

// The temporary copies of a file: "." + name + ".pv-kopie-" + six letters or
// digits. The infix keeps every other file out (a user's backup, another
// program's temporary).
constexpr char kCopyInfix[] = ".pv-kopie-";
constexpr int kCopyLetters = 6;

bool IsCopyName(QByteArrayView entry, const QByteArray& fileName) {
    const QByteArray prefix = '.' + fileName + kCopyInfix;
    if (entry.size() != prefix.size() + kCopyLetters || !entry.startsWith(prefix))
        return false;
    return std::all_of(entry.begin() + prefix.size(), entry.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

QByteArray CopyName(const QByteArray& fileName) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = '.' + fileName + kCopyInfix;
    for (int i = 0; i < kCopyLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

// A new temporary file in the folder, open for writing, mode 0600 and locked
// (so that a load can tell a live save from the remains of a killed one).
// Without a name where the file system offers unnamed files: then nothing
// remains of it when the process dies before it is linked. -1 with errno set.
int CreateTemporary(const Place& place, QByteArray& namedCopy) {
    namedCopy.clear();
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::openat(place.folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return -1;
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        namedCopy = CopyName(place.name);
        fd = ::openat(place.folder.Get(), namedCopy.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW,
                      0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    LockRange(fd, Range::File, F_WRLCK, false);
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        if (!namedCopy.isEmpty())
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        errno = error;
        return -1;
    }
    return fd;
}

// Gives an unnamed temporary file the name `target` in the folder without
// replacing an entry there (EEXIST then). True when linked.
bool LinkUnnamed(int fd, const Place& place, const QByteArray& target) {
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, procPath.constData(), place.folder.Get(), target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
#ifdef AT_EMPTY_PATH
    if (errno == ENOENT && ::linkat(fd, "", place.folder.Get(), target.constData(), AT_EMPTY_PATH) == 0)
        return true;
#endif
    return false;
}

// Gives an unnamed temporary file a copy's name, just before it is renamed,
// so that the window in which a copy can be left behind is only as wide as
// two calls. True with namedCopy set.
bool NameTemporary(int fd, const Place& place, QByteArray& namedCopy) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        namedCopy = CopyName(place.name);
        if (LinkUnnamed(fd, place, namedCopy))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Moves the named copy to `target` without replacing an entry there (EEXIST
// then). True when moved.
bool MoveWithoutReplacing(const Place& place, QByteArray& namedCopy, const QByteArray& target) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(place.folder.Get(), namedCopy.constData(), place.folder.Get(), target.constData(),
                    RENAME_NOREPLACE) == 0) {
        namedCopy.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (::linkat(place.folder.Get(), namedCopy.constData(), place.folder.Get(), target.constData(), 0) != 0)
        return false;
    ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
    namedCopy.clear();
    return true;
}

// Puts the complete temporary file under `target` without replacing what may
// lie there (EEXIST then).
bool PlaceWithoutReplacing(int fd, const Place& place, QByteArray& namedCopy, const QByteArray& target) {
    if (namedCopy.isEmpty()) {
        if (LinkUnnamed(fd, place, target))
            return true;
        if (errno == EEXIST || !NameTemporary(fd, place, namedCopy))
            return false;
    }
    return MoveWithoutReplacing(place, namedCopy, target);
}

// Removes the temporary copies of the file that this user's killed saves
// left in its folder: those that no live save holds locked, and every one
// older than ten minutes. Other users' copies are theirs to remove.
void RemoveStaleCopies(const Place& place) {
    const int listingFd = ::openat(place.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0)
        return;
    // The folder's names read directly: a name filter of QDir would build a
    // pattern matcher first, which costs more than the whole listing.
    std::vector<QByteArray> copies;
    if (DIR* const listing = ::fdopendir(listingFd)) {
        while (const dirent* const entry = ::readdir(listing))
            if (entry->d_name[0] == '.' && IsCopyName(entry->d_name, place.name))
                copies.emplace_back(entry->d_name);
        ::closedir(listing);
    } else {
        ::close(listingFd);
    }
    for (const QByteArray& copy : copies) {
        struct stat status {};
        if (::fstatat(place.folder.Get(), copy.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        bool stale = IsStale(status);
        if (!stale) {
            const Descriptor fd(
                ::openat(place.folder.Get(), copy.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            struct stat opened {};
            stale = fd.Get() >= 0 && ::fstat(fd.Get(), &opened) == 0 && SameInode(opened, status) &&
                    LockRange(fd.Get(), Range::File, F_WRLCK, false) == Lock::Taken;
        }
        if (stale)
            ::unlinkat(place.folder.Get(), copy.constData(), 0);
    }
}

// ---- The companion of an in-place save ---------------------------------------------------

// The most a load reads of an entry at the companion's name.
constexpr qint64 kMostCompanionBytes = qint64(256) << 20;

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
Companion Inspect(const Place& place, const Opened& file) {
    Companion found;
    if (::fstatat(place.folder.Get(), place.companionName.constData(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) {
        found.state = errno == ENOENT ? Companion::None : Companion::Foreign;
        return found;
    }
    found.state = Companion::Foreign;
    found.trust = modCompanion::TrustOf(FactsOf(found.status), FactsOf(file.status), ::geteuid(),
                                        modCompanion::IsGroupMember);
    if (!S_ISREG(found.status.st_mode))
        return found;
    if (const auto& seam = BeforeCompanionOpenSeam())
        seam();
    // What is read must be the inode that was judged.
    const Descriptor fd(
        ::openat(place.folder.Get(), place.companionName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !SameInode(opened, found.status) ||
        !S_ISREG(opened.st_mode))
        return found;
    QByteArray bytes;
    if (qint64(opened.st_size) > kMostCompanionBytes || !ReadContent(fd.Get(), bytes))
        return found;
    found.record = modCompanion::Parse(std::move(bytes));
    if (found.trust != modCompanion::Trust::Counts)
        return found;
    if (!found.record)
        found.state = Companion::Unusable;
    else if (!modCompanion::SameFile(found.record->file, file.identity))
        found.state = Companion::OtherFile;
    else
        found.state = Companion::Found;
    return found;
}

// Removes the companion that was looked at, unless its name holds another
// entry by now.
void RemoveCompanion(const Place& place, const Companion& companion) {
    struct stat entry {};
    if (::fstatat(place.folder.Get(), place.companionName.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameInode(entry, companion.status))
        ::unlinkat(place.folder.Get(), place.companionName.constData(), 0);
}

// The load's text for an entry that does not count but shows the file to be
// half-written.
QString MixNotice(const Place& place, modCompanion::Trust trust) {
    const QString why = trust == modCompanion::Trust::OthersMayChange
                            ? QStringLiteral("auch Benutzer ihn ändern können, die die Einstellungsdatei nicht "
                                             "schreiben dürfen")
                            : QStringLiteral("er nicht von einem Benutzer stammt, der die Einstellungsdatei "
                                             "schreiben darf");
    return QStringLiteral("Die Einstellungsdatei „%1“ ist offenbar nur zum Teil geschrieben: „%2“ würde sie "
                          "vervollständigen, zählt aber nicht, weil %3. Die Datei wird gelesen, wie sie ist; "
                          "bitte prüfen Sie beide.")
        .arg(place.FilePath(), place.CompanionPath(), why);
}

// Writes the new bytes into the file from its start and truncates it to their
// size; the caller holds the lock on its bytes. False with errno set.
bool Overwrite(int fd, QByteArrayView bytes, bool throughSeam) {
    const bool written = throughSeam ? ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) : WriteAllAt(fd, bytes, 0);
    return written && ::ftruncate(fd, off_t(bytes.size())) == 0;
}

// Puts the old bytes back after a failed overwrite, the caller holding the
// lock on the file's bytes: first cut what lies past them, then page by page
// from the end towards the start, so that the file stays the new bytes' start
// followed by the rest of the old ones at every moment (a load completes a
// save killed here like one killed overwriting). False with errno set when
// the old bytes are not all back.
bool Restore(int fd, QByteArrayView old) {
    constexpr qsizetype kPage = 4096;
    if (RestoreError() != 0) {
        errno = RestoreError();
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 ||
        (qint64(status.st_size) > old.size() && ::ftruncate(fd, off_t(old.size())) != 0))
        return false;
    for (qsizetype end = old.size(); end > 0;) {
        const qsizetype start = (end - 1) / kPage * kPage;
        if (!WriteAllAt(fd, old.sliced(start, end - start), start))
            return false;
        end = start;
    }
    return Sync(fd) == 0;
}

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
                const QDeadlineTimer& deadline) {
    const Companion companion = Inspect(place, file);
    const bool writer = writeFd >= 0;
    switch (companion.state) {
    case Companion::None:
        return Leftover::None;
    case Companion::Foreign:
        if (notice && companion.record && modCompanion::FitOf(*companion.record, bytes) == modCompanion::Fit::Mix)
            *notice = MixNotice(place, companion.trust);
        return Leftover::Foreign;
    case Companion::OtherFile:
        if (!writer || !IsStale(companion.status))
            return Leftover::OtherFile;
        RemoveCompanion(place, companion);
        return Leftover::Handled;
    case Companion::Unusable:
        if (writer)
            RemoveCompanion(place, companion);
        return Leftover::Handled;
    case Companion::Found:
        break;
    }
    const modCompanion::Fit fit = modCompanion::FitOf(*companion.record, bytes);
    if (fit == modCompanion::Fit::Old || fit == modCompanion::Fit::Mix) {
        bytes = companion.record->New().toByteArray();
        if (!writer)
            return Leftover::Handled;
        // On a failure the companion stays for the next load.
        const BytesLock lock(writeFd, int(deadline.remainingTime()));
        if (lock.Held())
            return Leftover::Busy;
        if (!lock.Taken() || !Overwrite(writeFd, bytes, false) || Sync(writeFd) != 0)
            return Leftover::Pending;
    }
    if (writer)
        RemoveCompanion(place, companion);
    return Leftover::Handled;
}

// Writes the companion complete (unnamed while it is written where the file
// system allows, flushed, with the file's group and mode up to 0666) and
// gives it its name. `written` tells whether there is one now; a folder that
// refuses new files gives none and no error.
TryResult WriteCompanion(const Place& place, const Opened& file, QByteArrayView newBytes, QByteArrayView oldBytes,
                         Companion& written) {
    written = Companion();
    QByteArray namedCopy;
    Descriptor fd(CreateTemporary(place, namedCopy));
    if (fd.Get() < 0)
        return RefusesNewFiles(errno) ? TryResult{} : Failed(WriteOutcome::WriteFailed, errno);
    auto discard = [&](int error) {
        fd.Close();
        if (!namedCopy.isEmpty())
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        return Failed(WriteOutcome::WriteFailed, error);
    };
    // With the file's group, every member who may write the file may complete
    // the save. Where this user cannot give it that group, the companion keeps
    // no group bits: another group may neither change nor read it, and it
    // still counts for this user.
    mode_t mode = file.status.st_mode & 0666;
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        return discard(errno);
    if (status.st_gid != file.status.st_gid && ::fchown(fd.Get(), uid_t(-1), file.status.st_gid) != 0)
        mode &= ~mode_t(S_IRWXG);
    if (!WriteAll(fd.Get(), modCompanion::Encode(newBytes, oldBytes, file.identity)) || Sync(fd.Get()) != 0 ||
        ::fchmod(fd.Get(), mode) != 0 || ::fstat(fd.Get(), &status) != 0)
        return discard(errno);
    if (!PlaceWithoutReplacing(fd.Get(), place, namedCopy, place.companionName)) {
        const int error = errno;
        discard(error);
        return error == EEXIST ? Blocked(place.CompanionPath()) : Failed(WriteOutcome::WriteFailed, error);
    }
    SyncFolder(place);
    written.state = Companion::Found;
    written.status = status;
    return {};
}

// ---- Saving ------------------------------------------------------------------------------

TryResult Replaced(const Place& place) {
    return Stopped(QStringLiteral("Die Einstellungsdatei „%1“ wurde während des Speicherns durch eine andere Datei "
                                  "ersetzt; die Änderungen sind nicht gespeichert. Bitte laden Sie die Einstellungen "
                                  "neu und speichern Sie sie erneut.")
                       .arg(place.FilePath()));
}

TryResult ReadersStall(const Place& place) {
    return Stopped(QStringLiteral("Die Einstellungsdatei „%1“ kann gerade nicht gespeichert werden: Ein anderer "
                                  "Vorgang liest sie und ist seit über zehn Sekunden nicht fertig geworden. Die "
                                  "Änderungen sind nicht gespeichert; bitte versuchen Sie es später erneut.")
                       .arg(place.FilePath()));
}

// Rewrites the existing file in place, its lock held on `file` (open for
// writing): it is never shortened before all new bytes are in it, and gets
// its old bytes back when the writing fails. What a killed save left is dealt
// with first; the complete new bytes go to the companion before the file is
// touched (see WriteCompanion); only where the folder refuses new files is
// the file overwritten without one. A load reading beside that keeps the
// file's bytes past the deadline fails the save.
TryResult WriteInPlace(const Place& place, const Opened& file, const QByteArray& bytes) {
    const QDeadlineTimer deadline(LoadDeadlineMs());
    QByteArray old;
    if (!ReadContent(file.fd.Get(), old))
        return Failed(WriteOutcome::OpenFailed, errno);
    switch (Settle(place, file, file.fd.Get(), old, nullptr, deadline)) {
    case Leftover::Foreign:
        return Blocked(place.CompanionPath());
    case Leftover::OtherFile:
        return Stopped(QStringLiteral("Die Einstellungsdatei kann gerade nicht gespeichert werden, weil „%1“ zu einer "
                                      "Speicherung einer anderen Fassung der Datei gehört, die noch laufen kann. Bitte "
                                      "versuchen Sie es in einigen Minuten erneut.")
                           .arg(place.CompanionPath()));
    case Leftover::Pending:
        return Failed(WriteOutcome::WriteFailed, errno);
    case Leftover::Busy:
        return ReadersStall(place);
    case Leftover::None:
    case Leftover::Handled:
        break;
    }
    Companion companion;
    if (const TryResult result = WriteCompanion(place, file, bytes, old, companion);
        result.outcome != WriteOutcome::Done)
        return result;
    const int fd = file.fd.Get();
    {
        const BytesLock lock(fd, int(deadline.remainingTime()));
        if (!lock.Taken()) {
            const int error = errno;
            if (companion.state == Companion::Found)
                RemoveCompanion(place, companion);
            return lock.Held() ? ReadersStall(place) : Failed(WriteOutcome::WriteFailed, error);
        }
        if (!Overwrite(fd, bytes, true) || Sync(fd) != 0) {
            const int error = errno;
            struct stat now {};
            const bool flushOnly = ::fstat(fd, &now) == 0 && qint64(now.st_size) == bytes.size() && [&] {
                QByteArray content;
                return ReadContent(fd, content) && content == bytes;
            }();
            // Only the flush failed: the new bytes stay (putting the old ones
            // back could not keep the file a mix the companion fits at every
            // moment).
            if (!flushOnly && !Restore(fd, old)) {
                const int restoreError = errno;
                const QString reason = modFiles::SystemErrorText(error) +
                                       QStringLiteral(". Die alten Einstellungen konnten nicht zurückgeschrieben "
                                                      "werden (%1); ")
                                           .arg(modFiles::SystemErrorText(restoreError));
                if (companion.state == Companion::Found)
                    return Stopped(reason + QStringLiteral("die Einstellungsdatei wird beim nächsten Laden mit den "
                                                           "neuen Einstellungen vervollständigt."));
                return Stopped(reason + QStringLiteral("die Einstellungsdatei „%1“ ist nur zum Teil geschrieben. "
                                                       "Bitte speichern Sie die Einstellungen erneut.")
                                            .arg(place.FilePath()));
            }
            // The save failed: no load may complete it later.
            if (companion.state == Companion::Found)
                RemoveCompanion(place, companion);
            return Failed(WriteOutcome::WriteFailed, error);
        }
    }
    // The bytes count only in the file at that name. The companion is this
    // file's, whose lock is held: it goes either way.
    const bool named = StillNamed(place, file);
    if (companion.state == Companion::Found)
        RemoveCompanion(place, companion);
    return named ? TryResult{} : Replaced(place);
}

// Writes a complete file beside the target and renames it over the target
// (`old`, its lock held; none for a new file, which must not exist by then):
// the target is the old or the new complete file at every moment. The new
// file gets `mode` and, when they differ from the process's, the owner and
// group (-1 keeps them). Falls back to WriteInPlace where the folder refuses
// new files or the owner cannot be given, as long as the old file is open
// for writing.
TryResult WriteByRename(const Place& place, const Opened* old, bool oldWritable, const QByteArray& bytes, mode_t mode,
                        uid_t owner, gid_t group) {
    QByteArray namedCopy;
    Descriptor fd(CreateTemporary(place, namedCopy));
    if (fd.Get() < 0) {
        const int error = errno;
        if (old && oldWritable && RefusesNewFiles(error))
            return WriteInPlace(place, *old, bytes);
        return Failed(old ? WriteOutcome::WriteFailed : WriteOutcome::OpenFailed, error);
    }
    auto discard = [&](WriteOutcome outcome, int error) {
        fd.Close();
        if (!namedCopy.isEmpty())
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        return Failed(outcome, error);
    };
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd.Get(), owner, group) != 0) {
        const TryResult failed = discard(WriteOutcome::OpenFailed, errno);
        return old && oldWritable ? WriteInPlace(place, *old, bytes) : failed;
    }
    if (!WriteAll(fd.Get(), bytes) || Sync(fd.Get()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    // The file's own mode only now: until here only this process may read it.
    if (::fchmod(fd.Get(), mode) != 0) {
        const TryResult failed = discard(WriteOutcome::OpenFailed, errno);
        return old && oldWritable ? WriteInPlace(place, *old, bytes) : failed;
    }
    if (!old) {
        // A new file takes the name only where nothing lies yet; a file that
        // came into being meanwhile is saved under its lock.
        if (PlaceWithoutReplacing(fd.Get(), place, namedCopy, place.name)) {
            SyncFolder(place);
            return {};
        }
        const int error = errno;
        discard(WriteOutcome::WriteFailed, error);
        return error == EEXIST ? Restart() : Failed(WriteOutcome::WriteFailed, error);
    }
    if (namedCopy.isEmpty() && !NameTemporary(fd.Get(), place, namedCopy))
        return discard(WriteOutcome::WriteFailed, errno);
    if (::renameat(place.folder.Get(), namedCopy.constData(), place.folder.Get(), place.name.constData()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    namedCopy.clear();
    fd.Close();
    // A companion a killed save left for the file just replaced has nothing
    // more to do; its lock is still held. Any other is left alone.
    if (const Companion left = Inspect(place, *old); left.state == Companion::Found)
        RemoveCompanion(place, left);
    SyncFolder(place);
    return {};
}

TryResult FolderChanged(const Place& place) {
    return Stopped(QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil der Ordner „%1“ nicht "
                                  "mehr der ist, aus dem sie geladen wurde. Bitte laden Sie die Einstellungen neu.")
                       .arg(place.folderPath));
}

// One try to write the file: a new file is created complete (kModeSecretFile),
// an existing one replaced by rename keeping its mode and owner, or rewritten
// in place where it must be (see WriteByRename), always under its lock.
TryResult WriteOnce(const QString& requestedPath, const QByteArray& bytes,
                    const std::optional<modSettingsFile::FolderIdentity>& expected) {
    // Write through a symbolic link to its target, so that the link stays
    // (no target yet, or none at all: the name as it was given).
    const QString target = QFileInfo(requestedPath).canonicalFilePath();
    Place place;
    if (!OpenPlace(target.isEmpty() ? requestedPath : target, place))
        return Failed(WriteOutcome::OpenFailed, errno);
    if (expected) {
        struct stat folder {};
        if (::fstat(place.folder.Get(), &folder) != 0 ||
            modSettingsFile::FolderIdentity{quint64(folder.st_dev), quint64(folder.st_ino)} != *expected)
            return FolderChanged(place);
    }
    Opened file;
    bool writable = OpenFile(place, O_RDWR, file);
    if (!writable && (errno == EACCES || errno == EPERM))
        OpenFile(place, O_RDONLY, file);  // its owner may still replace it
    if (file.fd.Get() < 0) {
        if (errno != ENOENT)
            return Failed(WriteOutcome::OpenFailed, errno);
        return WriteByRename(place, nullptr, false, bytes, mode_t(modFiles::kModeSecretFile), uid_t(-1), gid_t(-1));
    }
    if (!S_ISREG(file.status.st_mode))
        return Failed(WriteOutcome::OpenFailed, S_ISDIR(file.status.st_mode) ? EISDIR : EINVAL);
    // The file's lock, exclusive on a descriptor open for writing (a save of a
    // file this user may only read shares it with loads).
    switch (LockWithin(file.fd.Get(), Range::File, writable ? F_WRLCK : F_RDLCK, kSaveLockWaitMs)) {
    case Lock::Taken:
        break;
    case Lock::Held:
        return Failed(WriteOutcome::OpenFailed, EWOULDBLOCK);
    case Lock::Failed:
        return Failed(WriteOutcome::WriteFailed, errno);
    }
    if (!StillNamed(place, file))
        return Restart();
    // The file is shared with the service program: when another user owns it
    // and that owner cannot be given to a new file, rewrite it in place.
    if (ForceInPlace() || (file.status.st_uid != ::geteuid() && ::geteuid() != 0)) {
        if (!writable)
            return Failed(WriteOutcome::OpenFailed, EACCES);
        return WriteInPlace(place, file, bytes);
    }
    const uid_t owner = file.status.st_uid != ::geteuid() ? file.status.st_uid : uid_t(-1);
    const gid_t group = file.status.st_gid != ::getegid() ? file.status.st_gid : gid_t(-1);
    return WriteByRename(place, &file, writable, bytes, file.status.st_mode & 07777, owner, group);
}

// ---- Loading -------------------------------------------------------------------------------

enum class ReadOutcome { Done, Failed, Restart };

QString TimedOut(const Place& place) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: Ein anderer Vorgang schreibt sie "
                          "und ist seit über zehn Sekunden nicht fertig geworden. Bitte versuchen Sie es später "
                          "erneut.")
        .arg(place.FilePath());
}

QString Unreadable(const Place& place, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: %2")
        .arg(place.FilePath(), modFiles::SystemErrorText(error));
}

QString LockRefused(const Place& place, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gesperrt werden: %2")
        .arg(place.FilePath(), modFiles::SystemErrorText(error));
}

// Reads the file while another instance holds its lock past the wait: while
// no one changes its bytes (a read lock on them held), the file with what a
// companion that fits makes of it; while a save overwrites them, the new
// content from that save's companion; else it waits and looks again, up to
// the deadline. Taken: the file's lock is free now and taken (shared).
enum class Beside { Taken, Read, Failed, Restart };
Beside ReadBesideLock(const Place& place, const Opened& file, const QDeadlineTimer& deadline, QByteArray& bytes,
                      modSettingsFile::ReadReport& report) {
    const int fd = file.fd.Get();
    for (;;) {
        const Lock free = LockRange(fd, Range::File, F_RDLCK, false);
        if (free == Lock::Taken)
            return Beside::Taken;
        if (free == Lock::Failed) {
            report.problem = LockRefused(place, errno);
            return Beside::Failed;
        }
        if (LockRange(fd, Range::Bytes, F_RDLCK, false) == Lock::Taken) {
            const bool read = ReadContent(fd, bytes);
            const int error = errno;
            if (read)
                Settle(place, file, -1, bytes, &report.problem, deadline);
            Unlock(fd, Range::Bytes);
            if (!read) {
                report.problem = Unreadable(place, error);
                return Beside::Failed;
            }
            return StillNamed(place, file) ? Beside::Read : Beside::Restart;
        }
        if (const Companion companion = Inspect(place, file); companion.state == Companion::Found) {
            bytes = companion.record->New().toByteArray();
            return Beside::Read;
        }
        if (deadline.hasExpired()) {
            report.problem = TimedOut(place);
            return Beside::Failed;
        }
        QThread::msleep(5);
    }
}

// One try to read the file under its lock (see File_Read).
ReadOutcome ReadOnce(const Place& place, const QDeadlineTimer& deadline, QByteArray& bytes,
                     modSettingsFile::ReadReport& report) {
    Opened file;
    if (!OpenFile(place, O_RDONLY, file)) {
        // A file that is gone is no failure to tell: a save creates it.
        if (errno != ENOENT)
            report.problem = Unreadable(place, errno);
        return ReadOutcome::Failed;
    }
    // Readers share the lock; a save holds it alone.
    const int wait = int(std::min<qint64>(LoadLockWaitMs(), deadline.remainingTime()));
    switch (LockWithin(file.fd.Get(), Range::File, F_RDLCK, wait)) {
    case Lock::Taken:
        break;
    case Lock::Failed:
        report.problem = LockRefused(place, errno);
        return ReadOutcome::Failed;
    case Lock::Held:
        switch (ReadBesideLock(place, file, deadline, bytes, report)) {
        case Beside::Taken:
            break;
        case Beside::Read:
            return ReadOutcome::Done;
        case Beside::Failed:
            return ReadOutcome::Failed;
        case Beside::Restart:
            return ReadOutcome::Restart;
        }
        break;
    }
    if (!StillNamed(place, file))
        return ReadOutcome::Restart;
    if (!ReadContent(file.fd.Get(), bytes)) {
        report.problem = Unreadable(place, errno);
        return ReadOutcome::Failed;
    }
    struct stat entry {};
    if (::fstatat(place.folder.Get(), place.companionName.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT)
        return ReadOutcome::Done;
    // A companion to deal with: what it makes of the file is read under the
    // shared lock. Whoever may write the file then completes it, under the
    // lock taken alone on a descriptor open for writing (opened only now: an
    // opening for writing tells watchers of the file that it changed).
    Settle(place, file, -1, bytes, &report.problem, deadline);
    if (::faccessat(place.folder.Get(), place.name.constData(), W_OK, AT_EACCESS) != 0)
        return ReadOutcome::Done;
    Opened writable;
    if (!OpenFile(place, O_RDWR, writable) || !SameInode(writable.status, file.status))
        return ReadOutcome::Done;
    // No lock of this process on the file may remain on another descriptor
    // (with locks of one owner, closing that one would release this lock).
    file.fd.Close();
    const int rest = int(std::min<qint64>(LoadLockWaitMs(), deadline.remainingTime()));
    if (LockWithin(writable.fd.Get(), Range::File, F_WRLCK, rest) != Lock::Taken)
        return ReadOutcome::Done;  // what was read under the shared lock stands
    if (!StillNamed(place, writable))
        return ReadOutcome::Restart;
    QByteArray fresh;
    if (!ReadContent(writable.fd.Get(), fresh))
        return ReadOutcome::Done;
    report.problem.clear();
    Settle(place, writable, writable.fd.Get(), fresh, &report.problem, deadline);
    bytes = std::move(fresh);
    return ReadOutcome::Done;
}

#endif  // Q_OS_UNIX

// How often a save or load starts again because the path came to name
// another file; more means someone replaces the file all the time.
constexpr int kRestarts = 20;

}  // namespace

namespace SettingsFileTesting {
void SetWriteFunction(WriteFunction function) { WriteSeam() = std::move(function); }
void SetForceInPlace(bool force) { ForceInPlace() = force; }
void SetRetryWaitMs(int milliseconds) { RetryWaitMs() = milliseconds; }
void SetSyncToDisk(bool sync) { SyncToDisk() = sync; }
// The newer seams undo themselves at the end of every test.
void SetNfsLocks(bool nfs) {
    TestSeams::Remember("modSettingsFile.NfsLocks", [] { NfsLocks() = false; });
    NfsLocks() = nfs;
}
void SetLockError(int error) {
    TestSeams::Remember("modSettingsFile.LockError", [] { LockError() = 0; });
    LockError() = error;
}
void SetRestoreError(int error) {
    TestSeams::Remember("modSettingsFile.RestoreError", [] { RestoreError() = 0; });
    RestoreError() = error;
}
void SetReadError(int error) {
    TestSeams::Remember("modSettingsFile.ReadError", [] { ReadError() = 0; });
    ReadError() = error;
}
void SetLoadDeadlineMs(int milliseconds) {
    TestSeams::Remember("modSettingsFile.LoadDeadline", [] { LoadDeadlineMs() = 10000; });
    LoadDeadlineMs() = milliseconds;
}
void SetLoadLockWaitMs(int milliseconds) {
    TestSeams::Remember("modSettingsFile.LoadLockWait", [] { LoadLockWaitMs() = 2000; });
    LoadLockWaitMs() = milliseconds;
}
void SetBeforeCompanionOpen(std::function<void()> function) {
    TestSeams::Remember("modSettingsFile.BeforeCompanionOpen", [] { BeforeCompanionOpenSeam() = {}; });
    BeforeCompanionOpenSeam() = std::move(function);
}
bool HoldFileLock(int fd, bool exclusive) {
#ifdef Q_OS_UNIX
    return LockRange(fd, Range::File, exclusive ? F_WRLCK : F_RDLCK, false) == Lock::Taken;
#else
    Q_UNUSED(fd);
    Q_UNUSED(exclusive);
    return false;
#endif
}
bool HoldBytesReadLock(int fd) {
#ifdef Q_OS_UNIX
    return LockRange(fd, Range::Bytes, F_RDLCK, false) == Lock::Taken;
#else
    Q_UNUSED(fd);
    return false;
#endif
}
}  // namespace SettingsFileTesting

namespace modSettingsFile {

#ifdef Q_OS_UNIX
bool File_Read(const QString& requestedPath, QByteArray& bytes, ReadReport* report) {
    ReadReport own;
    ReadReport& told = report ? *report : own;
    told = ReadReport();
    // Saves write through a symbolic link: their copies lie beside its target.
    const QString path = QFileInfo(requestedPath).canonicalFilePath();
    Place place;
    if (!OpenPlace(path.isEmpty() ? requestedPath : path, place)) {
        if (errno != ENOENT && !path.isEmpty())
            told.problem = Unreadable(place, errno);
        return false;
    }
    struct stat folder {};
    if (::fstat(place.folder.Get(), &folder) == 0)
        told.folder = FolderIdentity{quint64(folder.st_dev), quint64(folder.st_ino)};
    RemoveStaleCopies(place);
    if (path.isEmpty())
        return false;
    const QDeadlineTimer deadline(LoadDeadlineMs());
    for (int start = 0; start <= kRestarts; ++start) {
        switch (ReadOnce(place, deadline, bytes, told)) {
        case ReadOutcome::Done:
            return true;
        case ReadOutcome::Failed:
            return false;
        case ReadOutcome::Restart:
            told.problem.clear();
            break;
        }
    }
    told.problem = QStringLiteral("Die Einstellungsdatei „%1“ wird fortwährend durch andere Dateien ersetzt und kann "
                                  "nicht gelesen werden.")
                       .arg(place.FilePath());
    return false;
}
#else
bool File_Read(const QString& path, QByteArray& bytes, ReadReport* report) {
    if (report)
        *report = ReadReport();
    QFile device(path);
    if (!QFileInfo(path).isFile() || !device.open(QIODevice::ReadOnly))
        return false;
    bytes = device.readAll();
    return true;
}
#endif

namespace {
#ifndef Q_OS_UNIX
TryResult WriteOnce(const QString& path, const QByteArray& bytes, const std::optional<FolderIdentity>&) {
    QSaveFile save(path);
    save.setDirectWriteFallback(true);
    if (!save.open(QIODevice::WriteOnly))
        return Failed(WriteOutcome::OpenFailed, EACCES);
    if (WriteSeam() ? WriteSeam()(save, bytes) != bytes.size() : save.write(bytes) != bytes.size()) {
        save.cancelWriting();
        return Failed(WriteOutcome::WriteFailed, EIO);
    }
    return save.commit() ? TryResult{} : Failed(WriteOutcome::WriteFailed, EIO);
}
#endif
}  // namespace

bool File_Write(const QString& path, const QByteArray& bytes, QString& errorText,
                const std::optional<FolderIdentity>& folder) {
    constexpr int kTries = 5;
    errorText.clear();
    int restarts = 0;
    for (int attempt = 1; attempt <= kTries;) {
        const TryResult result = WriteOnce(path, bytes, folder);
        switch (result.outcome) {
        case WriteOutcome::Done:
            return true;
        case WriteOutcome::Blocked:
            errorText = result.text;
            return false;
        case WriteOutcome::WriteFailed:
            errorText = modFiles::SystemErrorText(result.error);
            return false;
        case WriteOutcome::Restart:
            if (++restarts <= kRestarts)
                continue;
            errorText = QStringLiteral("Die Einstellungsdatei „%1“ wird fortwährend durch andere Dateien ersetzt und "
                                       "kann nicht gespeichert werden.")
                            .arg(path);
            return false;
        case WriteOutcome::OpenFailed:
            errorText = modFiles::SystemErrorText(result.error);
            if (attempt < kTries && RetryWaitMs() > 0)
                QThread::msleep(static_cast<unsigned long>(attempt * RetryWaitMs()));
            break;
        }
        ++attempt;
    }
    return false;
}

}  // namespace modSettingsFile
