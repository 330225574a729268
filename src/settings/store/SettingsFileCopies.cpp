#include "settings/store/SettingsFileCopies.h"

#include "settings/store/SettingsFileLocks.h"
#include "settings/store/SettingsFileSeams.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace modSettingsFile::detail {

namespace {

// The temporary copies of a file: "." + name + ".pv-kopie-", six letters or
// digits, then the saver's mark: "-" + its process id, "-" + its start time,
// "-" + the machine it runs on (16 hex digits: this boot of the system and
// its process id space), and "-" + 8 hex digits that seal all before them.
// Only a name of exactly that form is taken for a copy: a user's backup,
// notes or another program's temporary stay.
constexpr char kCopyInfix[] = ".pv-kopie-";
constexpr int kCopyLetters = 6;

// What a copy's name tells of the save that made it.
struct SaverMark {
    qint64 pid = 0;
    QByteArray start;    // the process's start time, in clock ticks since boot
    QByteArray machine;  // 16 hex digits
};

QByteArray Seal(QByteArrayView named) {
    return QCryptographicHash::hash(named, QCryptographicHash::Sha256).toHex().left(8);
}

// The start time of the process in clock ticks since boot (/proc/<pid>/stat,
// field 22); empty where it cannot be read (the process is gone, /proc hides
// it, or there is no /proc).
QByteArray StartOf(const QByteArray& pid) {
    QFile stat(QString::fromLatin1(QByteArrayLiteral("/proc/") + pid + QByteArrayLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    const QList<QByteArray> fields = name < 0 ? QList<QByteArray>() : line.mid(name + 2).split(' ');
    // The fields after the name start with the third.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// This boot of the system and this process's id space, as 16 hex digits;
// empty where the system does not tell them.
QByteArray ThisMachine() {
    static const QByteArray machine = [] {
        QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        const QByteArray space = QFile::symLinkTarget(QStringLiteral("/proc/self/ns/pid")).toUtf8();
        if (!boot.open(QIODevice::ReadOnly) || space.isEmpty())
            return QByteArray();
        const QByteArray both = boot.readAll().trimmed() + '/' + space;
        return QCryptographicHash::hash(both, QCryptographicHash::Sha256).toHex().left(16);
    }();
    return machine;
}

bool AllOf(QByteArrayView text, bool (*allowed)(char)) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), allowed);
}
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The saver's mark of a copy's name, or nothing for any other name.
std::optional<SaverMark> CopyMark(QByteArrayView entry, const QByteArray& fileName) {
    const QByteArray prefix = '.' + fileName + kCopyInfix;
    if (!entry.startsWith(prefix))
        return std::nullopt;
    const QList<QByteArray> parts = entry.sliced(prefix.size()).toByteArray().split('-');
    if (parts.size() != 5 || parts[0].size() != kCopyLetters || !AllOf(parts[0], IsAlnum) ||
        !AllOf(parts[1], IsDigit) || parts[1].size() > 10 || !AllOf(parts[2], IsDigit) || parts[3].size() != 16 ||
        !AllOf(parts[3], IsHex) || parts[4] != Seal(entry.chopped(parts[4].size() + 1)))
        return std::nullopt;
    return SaverMark{parts[1].toLongLong(), parts[2], parts[3]};
}

// A copy's name with the mark of the process `pid` on `machine` (read
// anew for every name: a process made by fork is another saver).
QByteArray CopyNameFor(const QByteArray& fileName, qint64 pid, const QByteArray& machine) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray number = QByteArray::number(pid);
    QByteArray name = '.' + fileName + kCopyInfix;
    for (int i = 0; i < kCopyLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    // Where the system tells neither, the mark says nothing ("0", zeros).
    const QByteArray start = StartOf(number);
    name += '-' + number + '-' + (start.isEmpty() ? QByteArrayLiteral("0") : start) + '-' +
            (machine.isEmpty() ? QByteArray(16, '0') : machine);
    return name + '-' + Seal(name);
}

QByteArray CopyName(const QByteArray& fileName) {
    return CopyNameFor(fileName, qint64(::getpid()), ThisMachine());
}

// Whether the save that made a copy still runs: known only for a save on
// this machine (this boot, this process id space).
enum class Saver { Alive, Gone, Unknown };
Saver SaverOf(const SaverMark& mark) {
    if (ThisMachine().isEmpty() || mark.machine != ThisMachine() || mark.start == "0" || mark.pid <= 0)
        return Saver::Unknown;
    // kill(pid, 0) tells whether any process has the number, also one of
    // another user that /proc hides.
    if (::kill(pid_t(mark.pid), 0) != 0 && errno == ESRCH)
        return Saver::Gone;
    // Another process under the same number: the saver is gone. One that
    // cannot be looked at may be the saver.
    const QByteArray start = StartOf(QByteArray::number(mark.pid));
    return start.isEmpty() || start == mark.start ? Saver::Alive : Saver::Gone;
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
        fd.Reset(::openat(place.folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kCreatedMode));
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
                          O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, kCreatedMode));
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
    mode_t mode = kCreatedMode;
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
            if (entry->d_name[0] == '.' && CopyMark(entry->d_name, place.name))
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
        // gone, so that a save that just created the copy finds it taken.
        // Where the lock cannot be tested (no locks, or no right to open the
        // copy), the saver's mark tells whether the save on this machine
        // still runs; only a copy of a save elsewhere goes once it is old.
        const Descriptor fd = OpenIfSame(place, copy, status);
        Lock lock = Lock::Failed;
        if (fd.Get() >= 0)
            lock = LockRange(fd.Get(), Range::File, F_RDLCK, false);
        bool removable = lock == Lock::Taken;
        if (lock != Lock::Taken && lock != Lock::Held) {
            switch (SaverOf(*CopyMark(copy, place.name))) {
            case Saver::Alive:
                break;
            case Saver::Gone:
                removable = true;
                break;
            case Saver::Unknown:
                removable = IsStale(status);
                break;
            }
        }
        // Where the folder does not let this user remove it (a sticky folder),
        // it stays for one who may.
        if (removable)
            ::unlinkat(place.folder.Get(), copy.constData(), 0);
    }
}

}  // namespace modSettingsFile::detail

namespace SettingsFileTesting {
QByteArray CopyNameOf(const QByteArray& fileName, qint64 pid, bool elsewhere) {
    using namespace modSettingsFile::detail;
    return CopyNameFor(fileName, pid, elsewhere ? QByteArrayLiteral("0123456789abcdef") : ThisMachine());
}
}  // namespace SettingsFileTesting
