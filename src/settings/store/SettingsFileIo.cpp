#include "settings/store/SettingsFileIo.h"

#include "settings/store/SettingsFileSeams.h"

#include <QDateTime>
#include <QFile>

#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>

namespace modSettingsFile::detail {

int Sync(int fd) { return SyncToDisk() ? ::fsync(fd) : 0; }

namespace {

// Whether a failed fchmod or fchown says that the call is not supported,
// which a file system without modes or owners answers.
bool Unsupported(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

// Whether the copy shows that its file system keeps no modes: it has the mode
// asked for already, or bits it was never given.
bool KeepsNoModes(int fd, mode_t mode) {
    struct stat now {};
    return ::fstat(fd, &now) == 0 &&
           ((now.st_mode & 07777) == mode || (now.st_mode & 07777 & ~kCreatedMode) != 0);
}

// Whether the copy shows that its file system keeps no owners: it has the
// owner and group asked for already, or an owner other than its maker.
bool KeepsNoOwners(int fd, uid_t owner, gid_t group) {
    struct stat now {};
    return ::fstat(fd, &now) == 0 &&
           (((owner == uid_t(-1) || now.st_uid == owner) && (group == gid_t(-1) || now.st_gid == group)) ||
            now.st_uid != ::geteuid());
}

// The result of a change; an unsupported one only where the copy shows it
// changes nothing that file system keeps.
int Kept(int result, const std::function<bool()>& shown) {
    if (result == 0 || !Unsupported(errno))
        return result;
    const int error = errno;
    if (shown())
        return 0;
    errno = error;
    return -1;
}

}  // namespace

int ChangeMode(int fd, mode_t mode) {
    int result = -1;
    if (ModeError() != 0)
        errno = ModeError();
    else
        result = ::fchmod(fd, mode);
    return Kept(result, [&] { return KeepsNoModes(fd, mode); });
}

int ChangeOwner(int fd, uid_t owner, gid_t group) {
    int result = -1;
    if (ModeError() != 0)
        errno = ModeError();
    else
        result = ::fchown(fd, owner, group);
    return Kept(result, [&] { return KeepsNoOwners(fd, owner, group); });
}

int Truncate(int fd, qint64 size) {
    struct stat now {};
    if (TruncateRefusesGrowth() && (::fstat(fd, &now) != 0 || qint64(now.st_size) <= size)) {
        errno = EPERM;
        return -1;
    }
    return ::ftruncate(fd, off_t(size));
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
static void PrepareForWriting(char* data, qsizetype size) {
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
    if (ReadError() != 0 && ReadsBeforeError()-- <= 0) {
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

bool IsStale(const struct stat& status) {
    return QDateTime::currentSecsSinceEpoch() - qint64(status.st_mtime) > kStaleSeconds;
}

bool SyncFolder(const Place& place) {
    if (!SyncToDisk())
        return true;
    // The place's descriptor only names the folder; a flush needs it opened.
    // A folder this user may search but not read cannot be opened so, and is
    // then left as by a file system that cannot flush folders.
    const Descriptor folder(::openat(place.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (folder.Get() < 0)
        return errno == EACCES;
    if (::fsync(folder.Get()) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

Descriptor OpenIfSame(const Place& place, const QByteArray& name, const struct stat& status, int flags) {
    Descriptor fd(::openat(place.folder.Get(), name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (fd.Get() >= 0 && ::fstat(fd.Get(), &opened) != 0) {
        const int error = errno;
        fd.Close();
        errno = error;
    } else if (fd.Get() >= 0 && !SameInode(opened, status)) {
        fd.Close();
        errno = ESTALE;
    }
    return fd;
}

Descriptor OpenAgain(const Place& place, const Opened& file, int flags) {
    return OpenIfSame(place, place.name, file.status, flags);
}

bool ReadAgain(const Place& place, const Opened& file, QByteArray& bytes) {
    const Descriptor fd = OpenAgain(place, file, O_RDONLY);
    return fd.Get() >= 0 && ReadContent(fd.Get(), bytes);
}

bool HoldsExactly(const Place& place, const Opened& file, QByteArrayView bytes) {
    QByteArray now;
    if (!ReadAgain(place, file, now))
        return false;
    if (now == bytes)
        return true;
    errno = EIO;
    return false;
}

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

bool UnchangedSince(const Place& place, const struct stat& status) {
    struct stat named {};
    return ::fstatat(place.folder.Get(), place.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameInode(named, status) && named.st_size == status.st_size &&
           Nanoseconds(named.st_mtim) == Nanoseconds(status.st_mtim) &&
           Nanoseconds(named.st_ctim) == Nanoseconds(status.st_ctim);
}

}  // namespace modSettingsFile::detail
