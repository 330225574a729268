/*
 * Reports whether a file carries the Linux immutable attribute, read through the FS_IOC_GETFLAGS
 * ioctl, unless a test function set by SetTestForTests answers instead; elsewhere the answer is
 * false.
 */
#include "FileLockFlag.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#if defined(__linux__)
#include <linux/fs.h>
#endif

namespace FileLockFlag {

namespace {
std::function<bool(const QString&)> gTest;
}  // namespace

bool IsLocked(const QString& nativePath) {
    if (gTest)
        return gTest(nativePath);
#if defined(__linux__) && defined(FS_IOC_GETFLAGS) && defined(FS_IMMUTABLE_FL)
    const QByteArray path = QFile::encodeName(nativePath);
    // O_NONBLOCK keeps a FIFO or device from blocking the open; a path that cannot be opened
    // counts as not locked.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
#else
    Q_UNUSED(nativePath);
    return false;
#endif
}

// An empty function brings back the real check.
void SetTestForTests(std::function<bool(const QString&)> test) {
    gTest = std::move(test);
}

}  // namespace FileLockFlag
