#include "settings/store/SettingsFileCopies.h"

#include "settings/store/SettingsFileLocks.h"
#include "settings/store/SettingsFileSeams.h"

#include <QRandomGenerator>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <vector>

namespace modSettingsFile::detail {

namespace {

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
    if (::linkat(place.folder.Get(), namedCopy.constData(), place.folder.Get(), target.constData(), 0) == 0) {
        // Should the copy's name stay, it is a second name of the file, which
        // the next load removes as a copy no save holds.
        ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        namedCopy.clear();
        return true;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // Neither an exclusive rename nor hard links (FAT): the name is looked at
    // first, so only an entry made in the moment between the look and the
    // rename would be replaced.
    struct stat entry {};
    if (::fstatat(place.folder.Get(), target.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT ||
        ::renameat(place.folder.Get(), namedCopy.constData(), place.folder.Get(), target.constData()) != 0)
        return false;
    namedCopy.clear();
    return true;
}

}  // namespace

int CreateTemporary(const Place& place, QByteArray& namedCopy, const struct stat* forFile) {
    namedCopy.clear();
    Descriptor fd;
#ifdef O_TMPFILE
    if (UnnamedTemporaries()) {
        fd.Reset(::openat(place.folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.Get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return -1;
        // Nothing else can hold an unnamed file's lock: only a refusal fails.
        // Where the file system gives no locks, a load cannot tell a live
        // copy from a killed save's by its lock and goes by its age alone.
        if (fd.Get() >= 0 && LockRange(fd.Get(), Range::File, F_WRLCK, false) == Lock::Failed)
            return -1;
    }
#endif
    for (int attempt = 0; fd.Get() < 0 && attempt < 100; ++attempt) {
        namedCopy = CopyName(place.name);
        fd.Reset(::openat(place.folder.Get(), namedCopy.constData(),
                          O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd.Get() < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Until its lock is taken, a load may take the new copy for a killed
        // save's and remove it: then it is left to that load and another name
        // is tried.
        const Lock lock = LockRange(fd.Get(), Range::File, F_WRLCK, false);
        if (lock == Lock::Failed) {
            const int error = errno;
            fd.Close();
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
            errno = error;
            return -1;
        }
        struct stat named {};
        struct stat held {};
        if (lock == Lock::Held ||
            ::fstatat(place.folder.Get(), namedCopy.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstat(fd.Get(), &held) != 0 || !SameInode(named, held))
            fd.Close();
    }
    if (fd.Get() < 0) {
        namedCopy.clear();
        errno = EEXIST;
        return -1;
    }
    auto fail = [&] {
        const int error = errno;
        fd.Close();
        if (!namedCopy.isEmpty())
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        errno = error;
        return -1;
    };
    // Those who read the file anyway may read its copy too, so that whoever
    // may remove a killed save's copy can open it and test its lock; the
    // group only when the copy has the file's group.
    mode_t mode = 0600;
    if (forFile) {
        struct stat copy {};
        if (::fstat(fd.Get(), &copy) != 0)
            return fail();
        mode |= forFile->st_mode & S_IROTH;
        if (copy.st_gid == forFile->st_gid)
            mode |= forFile->st_mode & S_IRGRP;
    }
    // Where the file system keeps no modes, the copy has what it gives every
    // file.
    if (ChangeMode(fd.Get(), mode) != 0)
        return fail();
    return fd.Release();
}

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

bool PlaceWithoutReplacing(int fd, const Place& place, QByteArray& namedCopy, const QByteArray& target) {
    if (namedCopy.isEmpty()) {
        if (LinkUnnamed(fd, place, target))
            return true;
        if (errno == EEXIST || !NameTemporary(fd, place, namedCopy))
            return false;
    }
    return MoveWithoutReplacing(place, namedCopy, target);
}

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
    if (copies.empty())
        return;
    // Whoever may write the file may also clear away what others' killed
    // saves of it left.
    const bool writer = ::faccessat(place.folder.Get(), place.name.constData(), W_OK, AT_EACCESS) == 0;
    for (const QByteArray& copy : copies) {
        struct stat status {};
        if (::fstatat(place.folder.Get(), copy.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || (status.st_uid != ::geteuid() && !writer))
            continue;
        // A live save holds its copy's lock. A read lock tests it on a copy
        // opened for reading, which its owner, root and (see CreateTemporary)
        // those who read the file anyway may do; it is kept until the name is
        // gone, so that a save that just created the copy finds it taken. A
        // copy that cannot be opened goes once it is old.
        Descriptor fd;
        bool removable = IsStale(status);
        if (!removable) {
            fd.Reset(::openat(place.folder.Get(), copy.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            struct stat opened {};
            removable = fd.Get() >= 0 && ::fstat(fd.Get(), &opened) == 0 && SameInode(opened, status) &&
                        LockRange(fd.Get(), Range::File, F_RDLCK, false) == Lock::Taken;
        }
        // Where the folder does not let this user remove it (a sticky folder),
        // it stays for one who may.
        if (removable)
            ::unlinkat(place.folder.Get(), copy.constData(), 0);
    }
}

}  // namespace modSettingsFile::detail
