#include "settings/store/SettingsFileLocks.h"

#include "settings/store/SettingsFileSeams.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace modSettingsFile::detail {

namespace {

// The one place that asks the system for a lock. The test seams give the
// answers of a file system without working locks, or those of NFS: an
// exclusive lock on a descriptor open only for reading fails with EBADF, and
// every lock of the process on a file has one owner (process-owned byte
// locks instead of open file description locks).
int SystemLock(int fd, struct flock& lock, bool wait) {
    if (LockError() != 0 && lock.l_type != F_UNLCK) {
        errno = LockError();
        return -1;
    }
#ifdef F_OFD_SETLK
    int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    int command = wait ? F_SETLKW : F_SETLK;
#endif
    if (NfsLocks()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (lock.l_type == F_WRLCK && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
        command = wait ? F_SETLKW : F_SETLK;
    }
    return ::fcntl(fd, command, &lock);
}

// The answers that mean "this file system gives no locks", not "held".
bool GivesNoLocks(int error) {
    return error == ENOLCK || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

Lock LockRange(int fd, Range range, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = range == Range::File ? kFileLockAt : 0;
    lock.l_len = range == Range::File ? 1 : kFileLockAt;
    for (;;) {
        if (SystemLock(fd, lock, wait) == 0)
            return Lock::Taken;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return Lock::Held;
        return GivesNoLocks(errno) ? Lock::Unsupported : Lock::Failed;
    }
}

void Unlock(int fd, Range range) { LockRange(fd, range, F_UNLCK, false); }

Lock LockWithin(int fd, Range range, short type, int milliseconds) {
    const QDeadlineTimer deadline(std::max(0, milliseconds));
    for (;;) {
        const Lock lock = LockRange(fd, range, type, false);
        if (lock != Lock::Held || deadline.hasExpired())
            return lock;
        QThread::msleep(5);
    }
}

BytesLock::BytesLock(int fd, int milliseconds)
    : eiFd(fd), eeLock(LockWithin(fd, Range::Bytes, F_WRLCK, milliseconds)) {}

BytesLock::~BytesLock() {
    if (eeLock == Lock::Taken) {
        const int error = errno;
        Unlock(eiFd, Range::Bytes);
        errno = error;
    }
}

}  // namespace modSettingsFile::detail
