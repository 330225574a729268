#include "settings/store/modSettingsFile.h"

#include "system/FileHelpers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// ---- Outcomes ------------------------------------------------------------------

enum class WriteOutcome { Done, OpenFailed, WriteFailed, Blocked };

// One try's outcome with the system's error number of a failure, or the text
// of what blocks it.
struct TryResult {
    WriteOutcome outcome = WriteOutcome::Done;
    int error = 0;
    QString text;
};

TryResult Failed(WriteOutcome outcome, int error) { return {outcome, error != 0 ? error : EIO, QString()}; }

TryResult Blocked(const QByteArray& entry) {
    return {WriteOutcome::Blocked, 0,
            QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil „%1“ im Weg ist: Dieser "
                           "Eintrag stammt nicht von einem Benutzer, der die Einstellungsdatei schreiben darf, "
                           "und wird nicht angetastet. Bitte prüfen und entfernen Sie ihn.")
                .arg(QFile::decodeName(entry))};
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

void SyncFolder(const QString& folder) {
    if (!SyncToDisk())
        return;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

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

// Writes every byte at that offset (not through the test seam). False when
// not all were written.
bool WriteAllAt(int fd, QByteArrayView bytes, qint64 offset) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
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
constexpr int kLoadLockWaitMs = 2000;

// Takes the advisory lock (flock) on the file, waiting up to `milliseconds`
// for its holder. False with errno EWOULDBLOCK when it stays taken; a file
// system without such locks counts as locked.
bool LockWithin(int fd, int operation, int milliseconds) {
    for (int waited = 0;; waited += 5) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        if (waited >= milliseconds) {
            errno = EWOULDBLOCK;
            return false;
        }
        QThread::msleep(5);
    }
}

// A lock on the file's bytes (an open file description lock over the whole
// file): every change of the bytes by this unit holds F_WRLCK, and a load
// that reads beside another instance's lock holds F_RDLCK, so that it never
// reads bytes while they change. False when another holder has it and `wait`
// is false; a file system without such locks counts as locked.
bool LockBytes(int fd, short type, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    const int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    const int command = wait ? F_SETLKW : F_SETLK;
#endif
    for (;;) {
        if (::fcntl(fd, command, &range) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return errno != EAGAIN && errno != EACCES;
    }
}

void UnlockBytes(int fd) { LockBytes(fd, F_UNLCK, false); }

// ---- Temporary files -------------------------------------------------------------------

// How long a temporary copy of a file may lie in its folder before a load
// takes it for the remains of a killed save, even when it looks in use.
constexpr qint64 kStaleCopySeconds = 10 * 60;

// The temporary copies of a file: "." + name + "." + six letters or digits.
bool IsCopyName(const QString& entry, const QString& fileName) {
    const QString prefix = u'.' + fileName + u'.';
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

QByteArray CopyPath(const QString& folder, const QString& fileName) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + QStringLiteral("/.") + fileName + u'.';
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return QFile::encodeName(name);
}

// A new temporary file in the folder, open for writing, mode 0600 and locked
// (so that a load can tell a live save from the remains of a killed one).
// Without a name where the file system offers unnamed files: then nothing
// remains of it when the process dies before it is linked. -1 with errno set.
int CreateTemporary(const QString& folder, const QString& fileName, QByteArray& namedPath) {
    namedPath.clear();
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return -1;
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        namedPath = CopyPath(folder, fileName);
        fd = ::open(namedPath.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        if (!namedPath.isEmpty())
            ::unlink(namedPath.constData());
        errno = error;
        return -1;
    }
    return fd;
}

// Gives an unnamed temporary file a name in its folder, just before the
// rename, so that the window in which a copy can be left behind is only as
// wide as two calls. True with namedPath set.
bool LinkTemporary(int fd, const QString& folder, const QString& fileName, QByteArray& namedPath) {
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        namedPath = CopyPath(folder, fileName);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, namedPath.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
#ifdef AT_EMPTY_PATH
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, namedPath.constData(), AT_EMPTY_PATH) == 0)
            return true;
#endif
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Removes the temporary copies of the file that killed saves left in its
// folder: those that no live save holds locked, and every one older than ten
// minutes.
void RemoveStaleCopies(const QString& path) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString folder = info.absolutePath();
    // The folder's names read directly: a name filter of QDir would build a
    // pattern matcher first, which costs more than the whole listing.
    std::vector<QString> entries;
    if (DIR* const listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* const entry = ::readdir(listing)) {
            if (entry->d_name[0] != '.')
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            if (IsCopyName(name, fileName))
                entries.push_back(name);
        }
        ::closedir(listing);
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : entries) {
        const QByteArray copy = QFile::encodeName(folder + u'/' + entry);
        struct stat status {};
        if (::lstat(copy.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        bool stale = now - qint64(status.st_mtime) > kStaleCopySeconds;
        if (!stale) {
            const int fd = ::open(copy.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd >= 0) {
                stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                ::close(fd);
            }
        }
        if (stale)
            ::unlink(copy.constData());
    }
}

// ---- The companion of an in-place save ---------------------------------------------------

// The file and the places beside it.
struct Place {
    QString folder;
    QString fileName;
    QByteArray native;     // the file
    QByteArray companion;  // "." + name + ".neu"
    explicit Place(const QString& path) {
        const QFileInfo info(path);
        folder = info.absolutePath();
        fileName = info.fileName();
        native = QFile::encodeName(path);
        companion = QFile::encodeName(folder + QStringLiteral("/.") + fileName + QStringLiteral(".neu"));
    }
};

// The companion's bytes: the new bytes, the old bytes, then a trailer of the
// two lengths and the device and inode numbers of the file they are for
// (8 bytes each, little endian), the SHA-256 of all that and the mark. A file
// replaced since (by a rename or the privileged replacement) is another
// inode: the companion is not for it. A companion of the earlier form (mark
// PVSAVE02) records no old bytes: a mix cannot be told from a file written
// since, so it is never applied and counts as unusable.
constexpr char kCompanionMark[] = "PVSAVE03";
constexpr qsizetype kTrailerSize = 4 * 8 + 32 + 8;

QByteArray CompanionTrailer(QByteArrayView newBytes, QByteArrayView oldBytes, const struct stat& target) {
    const quint64 fields[4] = {qToLittleEndian(quint64(newBytes.size())), qToLittleEndian(quint64(oldBytes.size())),
                               qToLittleEndian(quint64(target.st_dev)), qToLittleEndian(quint64(target.st_ino))};
    QByteArray trailer(reinterpret_cast<const char*>(fields), sizeof fields);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(newBytes);
    hash.addData(oldBytes);
    hash.addData(trailer);
    trailer += hash.result();
    trailer.append(kCompanionMark, 8);
    return trailer;
}

// What lies at the companion's name.
struct Companion {
    enum State {
        None,      // nothing
        Foreign,   // an entry not to be touched: not from a writer of the file, not a plain file, unreadable
        Unusable,  // from a writer, but incomplete, damaged, of the earlier form or for another file
        Found,     // complete and for this file
    };
    State state = None;
    QByteArray bytes;
    qsizetype newSize = 0;
    qsizetype oldSize = 0;
    dev_t device = 0;
    ino_t inode = 0;

    QByteArrayView New() const { return QByteArrayView(bytes).first(newSize); }
    QByteArrayView Old() const { return QByteArrayView(bytes).sliced(newSize, oldSize); }
};

// Whether the companion's entry comes from a user who could write the file
// directly anyway, and no one else can change it: its owner is the file's,
// root or (when this process may write the file) this user; or it carries
// the file's group while the file is group-writable, where only a member of
// that group can give it that group (not in a set-group-ID folder that others
// may write).
bool FromAWriter(const struct stat& companion, const struct stat& file, const struct stat& folder, bool writable) {
    const bool groupWrites = companion.st_gid == file.st_gid && (file.st_mode & S_IWGRP);
    const bool byOwner = companion.st_uid == file.st_uid || companion.st_uid == 0 ||
                         (writable && companion.st_uid == ::geteuid());
    const bool byGroup = groupWrites && !((folder.st_mode & S_ISGID) && (folder.st_mode & S_IWOTH));
    if (!byOwner && !byGroup)
        return false;
    if ((companion.st_mode & S_IWGRP) && !groupWrites)
        return false;
    return !(companion.st_mode & S_IWOTH) || (file.st_mode & S_IWOTH);
}

// Looks at the companion's name beside the file (`file`: the file's status).
Companion Inspect(const Place& place, const struct stat& file, bool writable) {
    Companion found;
    struct stat entry {};
    if (::lstat(place.companion.constData(), &entry) != 0) {
        found.state = errno == ENOENT ? Companion::None : Companion::Foreign;
        return found;
    }
    found.state = Companion::Foreign;
    found.device = entry.st_dev;
    found.inode = entry.st_ino;
    struct stat folder {};
    if (!S_ISREG(entry.st_mode) || ::stat(QFile::encodeName(place.folder).constData(), &folder) != 0)
        return found;
    const Descriptor fd(::open(place.companion.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || status.st_dev != entry.st_dev ||
        status.st_ino != entry.st_ino || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        !FromAWriter(status, file, folder, writable) || !ReadContent(fd.Get(), found.bytes))
        return found;

    found.state = Companion::Unusable;
    const QByteArrayView bytes(found.bytes);
    auto field = [&](qsizetype at) { return qFromLittleEndian<quint64>(bytes.data() + at); };
    if (bytes.size() >= kTrailerSize && bytes.last(8) == QByteArrayView(kCompanionMark, 8)) {
        const qsizetype trailer = bytes.size() - kTrailerSize;
        const quint64 newSize = field(trailer), oldSize = field(trailer + 8);
        if (newSize > quint64(trailer) || oldSize != quint64(trailer) - newSize ||
            field(trailer + 16) != quint64(file.st_dev) || field(trailer + 24) != quint64(file.st_ino))
            return found;
        found.newSize = qsizetype(newSize);
        found.oldSize = qsizetype(oldSize);
        if (bytes.sliced(trailer) == QByteArrayView(CompanionTrailer(found.New(), found.Old(), file)))
            found.state = Companion::Found;
    }
    return found;
}

// What a found companion means for the file's bytes.
enum class Fit {
    Applies,  // the save it belongs to was cut short: its new bytes are the content
    Done,     // the file holds its new bytes already
    Stale,    // the file was written since: it keeps its bytes
};

// A save in place writes the new bytes from the file's start and then
// truncates; a failed one puts the old bytes back from the end towards the
// start; a completion writes the new bytes from the start. So the file it was
// cut in is always the new bytes' first k followed by the old bytes from k on
// (as long as the old bytes reach), or the new bytes whole.
Fit FitOf(const Companion& companion, QByteArrayView file) {
    const QByteArrayView next = companion.New();
    if (file == next)
        return Fit::Done;
    const QByteArrayView old = companion.Old();
    const qsizetype limit = std::min(file.size(), next.size());
    const qsizetype common =
        qsizetype(std::mismatch(file.begin(), file.begin() + limit, next.begin()).first - file.begin());
    if (file.size() == common)
        return common >= old.size() ? Fit::Applies : Fit::Stale;
    return file.size() == old.size() && file.sliced(common) == old.sliced(common) ? Fit::Applies : Fit::Stale;
}

// Removes the companion that was looked at, unless its name holds another
// entry by now.
void RemoveCompanion(const Place& place, const Companion& companion) {
    struct stat entry {};
    if (::lstat(place.companion.constData(), &entry) == 0 && entry.st_dev == companion.device &&
        entry.st_ino == companion.inode)
        ::unlink(place.companion.constData());
}

// Writes the new bytes into the file from its start and truncates it to their
// size, holding the lock on its bytes. False with errno set.
bool Overwrite(int fd, QByteArrayView bytes, bool throughSeam) {
    LockBytes(fd, F_WRLCK, true);
    const bool written = throughSeam ? ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) : WriteAllAt(fd, bytes, 0);
    const bool done = written && ::ftruncate(fd, off_t(bytes.size())) == 0;
    const int error = errno;
    UnlockBytes(fd);
    errno = error;
    return done;
}

// Puts the old bytes back after a failed overwrite: first cut what lies past
// them, then page by page from the end towards the start, so that the file
// stays the new bytes' start followed by the rest of the old ones at every
// moment (a load completes a save killed here like one killed overwriting).
void Restore(int fd, QByteArrayView old) {
    constexpr qsizetype kPage = 4096;
    LockBytes(fd, F_WRLCK, true);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && qint64(status.st_size) > old.size() && ::ftruncate(fd, off_t(old.size())) != 0) {
        // Nothing more can be done; the caller reports the failed save.
    }
    for (qsizetype end = old.size(); end > 0;) {
        const qsizetype start = (end - 1) / kPage * kPage;
        if (!WriteAllAt(fd, old.sliced(start, end - start), start))
            break;
        end = start;
    }
    Sync(fd);
    UnlockBytes(fd);
}

// What a load or save did about the companion's name.
enum class Leftover {
    None,     // nothing lies there
    Foreign,  // an entry not to be touched (see Inspect)
    Handled,  // a companion, removed (after completing the file when it applied)
    Pending,  // a companion that applies, but the file could not be completed
};

// Deals with what a killed save left at the companion's name, the file's
// lock held and its bytes read (`bytes`): a companion whose save was cut short
// gives its new bytes, and when the process may write the file (`writeFd`,
// else -1) completes it and is removed; one that does not fit is removed.
// Foreign entries are left alone.
Leftover Settle(const Place& place, const struct stat& file, int writeFd, bool writable, QByteArray& bytes) {
    const Companion companion = Inspect(place, file, writable);
    if (companion.state == Companion::None)
        return Leftover::None;
    if (companion.state == Companion::Foreign)
        return Leftover::Foreign;
    if (companion.state == Companion::Found && FitOf(companion, bytes) == Fit::Applies) {
        bytes = companion.New().toByteArray();
        // On a failure the companion stays for the next load.
        if (writeFd < 0 || !Overwrite(writeFd, bytes, false) || Sync(writeFd) != 0)
            return Leftover::Pending;
    }
    RemoveCompanion(place, companion);
    return Leftover::Handled;
}

// Puts the complete companion under its name without replacing what may lie
// there (EEXIST then).
bool PlaceCompanion(int fd, QByteArray& namedPath, const Place& place) {
    if (namedPath.isEmpty()) {
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, place.companion.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST || !LinkTemporary(fd, place.folder, place.fileName, namedPath))
            return false;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, namedPath.constData(), AT_FDCWD, place.companion.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (::link(namedPath.constData(), place.companion.constData()) != 0)
        return false;
    ::unlink(namedPath.constData());
    namedPath.clear();
    return true;
}

// Writes the companion complete (unnamed while it is written where the file
// system allows, flushed, with the file's group and mode up to 0666) and
// gives it its name. `written` tells whether there is one now; a folder that
// takes no new file gives none and no error.
TryResult WriteCompanion(const Place& place, QByteArrayView newBytes, QByteArrayView oldBytes,
                         const struct stat& target, Companion& written) {
    written = Companion();
    QByteArray namedPath;
    Descriptor fd(CreateTemporary(place.folder, place.fileName, namedPath));
    if (fd.Get() < 0)
        return {};
    auto discard = [&](int error) {
        if (!namedPath.isEmpty())
            ::unlink(namedPath.constData());
        return Failed(WriteOutcome::WriteFailed, error);
    };
    // Without the group only this user may complete it; the save goes on.
    if (target.st_gid != ::getegid() && ::fchown(fd.Get(), uid_t(-1), target.st_gid) != 0) {
    }
    struct stat status {};
    if (!WriteAll(fd.Get(), newBytes) || !WriteAll(fd.Get(), oldBytes) ||
        !WriteAll(fd.Get(), CompanionTrailer(newBytes, oldBytes, target)) || Sync(fd.Get()) != 0 ||
        ::fchmod(fd.Get(), target.st_mode & 0666) != 0 || ::fstat(fd.Get(), &status) != 0)
        return discard(errno);
    if (!PlaceCompanion(fd.Get(), namedPath, place)) {
        const int error = errno;
        discard(error);
        return error == EEXIST ? Blocked(place.companion) : Failed(WriteOutcome::WriteFailed, error);
    }
    SyncFolder(place.folder);
    written.state = Companion::Found;
    written.device = status.st_dev;
    written.inode = status.st_ino;
    return {};
}

// ---- Saving ------------------------------------------------------------------------------

// Rewrites the existing file in place: it is never shortened before all new
// bytes are in it, and gets its old bytes back when the writing fails. Used
// only where no temporary file can take the file's place. What a killed save
// left is dealt with first; the complete new bytes go to the companion before
// the file is touched (see WriteCompanion); only where the folder takes no new
// file at all is the file overwritten without one.
TryResult WriteInPlace(const QString& path, const QByteArray& bytes) {
    const Place place(path);
    const Descriptor fd(::open(place.native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0)
        return Failed(WriteOutcome::OpenFailed, errno);
    struct stat status {};
    QByteArray old;
    // The lock keeps a second instance from writing (or completing a killed
    // save) at the same time; the old bytes are the way back, and without
    // them nothing is overwritten.
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !LockWithin(fd.Get(), LOCK_EX, kSaveLockWaitMs) || !ReadContent(fd.Get(), old))
        return Failed(WriteOutcome::OpenFailed, errno);
    switch (Settle(place, status, fd.Get(), true, old)) {
    case Leftover::Foreign:
        return Blocked(place.companion);
    case Leftover::Pending:
        return Failed(WriteOutcome::WriteFailed, errno);
    case Leftover::None:
    case Leftover::Handled:
        break;
    }
    Companion companion;
    if (const TryResult result = WriteCompanion(place, bytes, old, status, companion);
        result.outcome != WriteOutcome::Done)
        return result;
    if (Overwrite(fd.Get(), bytes, true) && Sync(fd.Get()) == 0) {
        // Complete: the companion has done its work. Should its removal not
        // reach the disk, the next load finds the file holding its bytes.
        if (companion.state == Companion::Found)
            RemoveCompanion(place, companion);
        return {};
    }
    const int error = errno;
    struct stat now {};
    const bool flushOnly = ::fstat(fd.Get(), &now) == 0 && qint64(now.st_size) == bytes.size() && [&] {
        QByteArray content;
        return ReadContent(fd.Get(), content) && content == bytes;
    }();
    // Only the flush failed: the new bytes stay (putting the old ones back
    // could not keep the file a mix the companion fits at every moment).
    if (!flushOnly)
        Restore(fd.Get(), old);
    // The save failed: no load may complete it later.
    if (companion.state == Companion::Found)
        RemoveCompanion(place, companion);
    return Failed(WriteOutcome::WriteFailed, error);
}

// Writes a complete file beside the target and renames it over the target (or
// into its place when there is no target yet): the target is the old or the
// new complete file at every moment. The new file gets `mode` and, when they
// differ from the process's, the owner and group (-1 keeps them). Falls back
// to WriteInPlace where the folder takes no new file or the owner cannot be
// given, as long as a target exists.
TryResult WriteByRename(const QString& path, const QByteArray& bytes, bool exists, mode_t mode, uid_t owner,
                        gid_t group) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString fileName = info.fileName();
    QByteArray namedPath;
    Descriptor fd(CreateTemporary(folder, fileName, namedPath));
    if (fd.Get() < 0) {
        const int error = errno;
        if (exists)
            return WriteInPlace(path, bytes);  // the folder takes no new file
        return Failed(WriteOutcome::OpenFailed, error);
    }
    auto discard = [&](WriteOutcome outcome, int error) {
        fd.Close();
        if (!namedPath.isEmpty())
            ::unlink(namedPath.constData());
        return Failed(outcome, error);
    };
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd.Get(), owner, group) != 0) {
        discard(WriteOutcome::OpenFailed, errno);
        return WriteInPlace(path, bytes);
    }
    if (!WriteAll(fd.Get(), bytes) || Sync(fd.Get()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    // The file's own mode only now: until here only this process may read it.
    if (::fchmod(fd.Get(), mode) != 0) {
        if (!exists)
            return discard(WriteOutcome::OpenFailed, errno);
        discard(WriteOutcome::OpenFailed, errno);
        return WriteInPlace(path, bytes);
    }
    if (namedPath.isEmpty() && !LinkTemporary(fd.Get(), folder, fileName, namedPath))
        return discard(WriteOutcome::WriteFailed, errno);
    if (::rename(namedPath.constData(), QFile::encodeName(path).constData()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    fd.Close();
    SyncFolder(folder);
    return {};
}

// One try to write the file: a new file is created complete (kModeSecretFile),
// an existing one replaced by rename keeping its mode and owner, or rewritten
// in place where it must be (see WriteByRename).
TryResult WriteOnce(const QString& requestedPath, const QByteArray& bytes) {
    // Write through a symbolic link to its target, so that the link stays
    // (no target yet, or none at all: the name as it was given).
    const QString target = QFileInfo(requestedPath).canonicalFilePath();
    const QString path = target.isEmpty() ? requestedPath : target;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno != ENOENT)
            return Failed(WriteOutcome::OpenFailed, errno);
        return WriteByRename(path, bytes, false, mode_t(modFiles::kModeSecretFile), uid_t(-1), gid_t(-1));
    }
    if (!S_ISREG(status.st_mode))
        return Failed(WriteOutcome::OpenFailed, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    // The file is shared with the service program: when another user owns it
    // and that owner cannot be given to a new file, rewrite it in place.
    if (ForceInPlace() || (status.st_uid != ::geteuid() && ::geteuid() != 0))
        return WriteInPlace(path, bytes);
    const uid_t owner = status.st_uid != ::geteuid() ? status.st_uid : uid_t(-1);
    const gid_t group = status.st_gid != ::getegid() ? status.st_gid : gid_t(-1);
    const TryResult result = WriteByRename(path, bytes, true, status.st_mode & 07777, owner, group);
    // A companion a killed save left for the file just replaced has nothing
    // more to do. Any other stays for a load to settle under the lock: this
    // save holds none, and another instance may have begun an in-place save
    // of the new file since the rename, its companion already at the name.
    if (result.outcome == WriteOutcome::Done) {
        const Place place(path);
        if (const Companion left = Inspect(place, status, true); left.state == Companion::Found)
            RemoveCompanion(place, left);
    }
    return result;
}

// ---- Loading -------------------------------------------------------------------------------

// Reads the file while another instance holds its lock past the wait: while
// no one changes its bytes (a read lock on them held), the file with what a
// companion that fits makes of it; while a save overwrites them, the new
// content from that save's companion; else it waits and looks again.
enum class Beside { LockFree, Read, Failed };
Beside ReadBesideLock(int fd, const Place& place, const struct stat& file, bool writable, QByteArray& bytes) {
    for (;;) {
        if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return Beside::LockFree;
        if (LockBytes(fd, F_RDLCK, false)) {
            const bool read = ReadContent(fd, bytes);
            const Companion companion = Inspect(place, file, writable);
            UnlockBytes(fd);
            if (!read)
                return Beside::Failed;
            if (companion.state == Companion::Found && FitOf(companion, bytes) == Fit::Applies)
                bytes = companion.New().toByteArray();
            return Beside::Read;
        }
        if (const Companion companion = Inspect(place, file, writable); companion.state == Companion::Found) {
            bytes = companion.New().toByteArray();
            return Beside::Read;
        }
        QThread::msleep(5);
    }
}

#endif  // Q_OS_UNIX

}  // namespace

namespace SettingsFileTesting {
void SetWriteFunction(WriteFunction function) { WriteSeam() = std::move(function); }
void SetForceInPlace(bool force) { ForceInPlace() = force; }
void SetRetryWaitMs(int milliseconds) { RetryWaitMs() = milliseconds; }
void SetSyncToDisk(bool sync) { SyncToDisk() = sync; }
}  // namespace SettingsFileTesting

namespace modSettingsFile {

#ifdef Q_OS_UNIX
bool File_Read(const QString& requestedPath, QByteArray& bytes) {
    // Saves write through a symbolic link: their copies lie beside its target.
    const QString path = QFileInfo(requestedPath).canonicalFilePath();
    RemoveStaleCopies(path.isEmpty() ? requestedPath : path);
    if (path.isEmpty())
        return false;
    const Place place(path);
    const Descriptor fd(::open(place.native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Whoever may write the file decides about a companion alone (and may
    // complete the file); a reader shares the lock with other readers.
    const bool writable = ::faccessat(AT_FDCWD, place.native.constData(), W_OK, AT_EACCESS) == 0;
    if (!LockWithin(fd.Get(), writable ? LOCK_EX : LOCK_SH, kLoadLockWaitMs)) {
        if (const Beside beside = ReadBesideLock(fd.Get(), place, status, writable, bytes); beside != Beside::LockFree)
            return beside == Beside::Read;
    }
    if (!ReadContent(fd.Get(), bytes))
        return false;
    struct stat entry {};
    if (::lstat(place.companion.constData(), &entry) != 0 && errno == ENOENT)
        return true;
    // A companion to deal with: the file is opened for writing only now (an
    // opening for writing tells watchers of the file that it changed).
    const Descriptor writeFd(writable ? ::open(place.native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                                      : -1);
    struct stat same {};
    const bool sameFile = writeFd.Get() >= 0 && ::fstat(writeFd.Get(), &same) == 0 &&
                          same.st_dev == status.st_dev && same.st_ino == status.st_ino;
    Settle(place, status, sameFile ? writeFd.Get() : -1, writable, bytes);
    return true;
}
#else
bool File_Read(const QString& path, QByteArray& bytes) {
    QFile device(path);
    if (!QFileInfo(path).isFile() || !device.open(QIODevice::ReadOnly))
        return false;
    bytes = device.readAll();
    return true;
}
#endif

namespace {
#ifndef Q_OS_UNIX
TryResult WriteOnce(const QString& path, const QByteArray& bytes) {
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

bool File_Write(const QString& path, const QByteArray& bytes, QString& errorText) {
    constexpr int kTries = 5;
    errorText.clear();
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const TryResult result = WriteOnce(path, bytes);
        switch (result.outcome) {
        case WriteOutcome::Done:
            return true;
        case WriteOutcome::Blocked:
            errorText = result.text;
            return false;
        case WriteOutcome::WriteFailed:
            errorText = modFiles::SystemErrorText(result.error);
            return false;
        case WriteOutcome::OpenFailed:
            errorText = modFiles::SystemErrorText(result.error);
            if (attempt < kTries && RetryWaitMs() > 0)
                QThread::msleep(static_cast<unsigned long>(attempt * RetryWaitMs()));
            break;
        }
    }
    return false;
}

}  // namespace modSettingsFile
