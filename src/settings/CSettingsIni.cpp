#include "settings/CSettingsIni.h"

#include "settings/SettingsLocation.h"
#include "settings/modFilesAuth.h"

#include "core/text/modDecode.h"
#include "core/text/modKeys.h"
#include "core/values/TextCodec.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QRandomGenerator>
#include <QDateTime>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// ---- Test seams --------------------------------------------------------------

SettingsIniTesting::WriteFunction& WriteSeam() {
    static SettingsIniTesting::WriteFunction function;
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

// ---- Reading -------------------------------------------------------------------

// White space that the reader drops at the start of a line (and, for the
// header test, at its end). Only blanks and tabs and their ASCII relatives:
// a non-breaking space is part of the text.
inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

// Whether the reader takes the line (without leading white space) for a
// section header: "[" first and, trailing white space dropped, "]" last.
bool ReadsAsHeader(QStringView line) {
    qsizetype last = line.size();
    while (last > 0 && IsBlank(line[last - 1]))
        --last;
    return last >= 2 && line.front() == u'[' && line[last - 1] == u']';
}

// The lines of a byte range that carry something, as the format reads them:
// CR LF, LF and a lone CR end a line; leading white space is dropped; empty
// lines and lines starting with ";" are skipped; "[" first and, trailing white
// space dropped, "]" last make a header. A range starts at a line's start.
class LineReader {
public:
    struct Line {
        qsizetype begin;  // where the line starts, white space included
        qsizetype start;  // its text without leading white space
        qsizetype end;    // the end of the text (of a header: without trailing white space)
        bool header;
    };

    // lineFeedsOnly: the range holds no CR, so a line ends at the next LF.
    LineReader(const char* data, qsizetype from, qsizetype to, bool lineFeedsOnly)
        : ep(data), ei(from), eiEnd(to), ebLineFeedsOnly(lineFeedsOnly) {}

    // The next line that carries something; false at the end of the range.
    bool Next(Line& line) {
        while (ei < eiEnd) {
            const qsizetype begin = ei;
            qsizetype end;
            if (ebLineFeedsOnly) {
                const void* found = std::memchr(ep + begin, '\n', size_t(eiEnd - begin));
                end = found ? static_cast<const char*>(found) - ep : eiEnd;
            } else {
                end = begin;
                while (end < eiEnd && ep[end] != '\n' && ep[end] != '\r')
                    ++end;
            }
            ei = end;
            if (ei < eiEnd)
                ei += (ep[ei] == '\r' && ei + 1 < eiEnd && ep[ei + 1] == '\n') ? 2 : 1;

            qsizetype start = begin;
            while (start < end && IsBlank(QLatin1Char(ep[start])))
                ++start;
            if (start == end || ep[start] == ';')
                continue;
            line = {begin, start, end, false};
            if (ep[start] == '[') {
                qsizetype last = end;
                while (last > start && IsBlank(QLatin1Char(ep[last - 1])))
                    --last;
                if (last - start >= 2 && ep[last - 1] == ']') {
                    line.header = true;
                    line.end = last;
                }
            }
            return true;
        }
        return false;
    }

    // Where the line after the last one read starts.
    qsizetype Position() const { return ei; }

private:
    const char* ep;
    qsizetype ei;
    qsizetype eiEnd;
    bool ebLineFeedsOnly;
};

// Whether the line "key=value" (key not empty) reads as a header.
bool ItemReadsAsHeader(QStringView key, QStringView value) {
    if (key.front() != u'[')
        return false;
    qsizetype last = value.size();
    while (last > 0 && IsBlank(value[last - 1]))
        --last;
    // Without a non-blank in the value the line ends in "=".
    return last > 0 && value[last - 1] == u']';
}

// ---- Name fallback -------------------------------------------------------------

// Every letter after a blank (or at the start) upper case, all other letters lower case.
QString TitleCase(const QString& text) {
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

// ---- Writing the file -------------------------------------------------------------

enum class WriteOutcome { Done, OpenFailed, WriteFailed };

// One try's outcome with the system's error number of a failure.
struct TryResult {
    WriteOutcome outcome = WriteOutcome::Done;
    int error = 0;
};

TryResult Failed(WriteOutcome outcome, int error) { return {outcome, error != 0 ? error : EIO}; }

#ifdef Q_OS_UNIX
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

// Writes every byte from the start of the file (not through the test seam).
// False when not all were written.
bool WriteAllFromStart(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool ReadAll(int fd, qint64 size, QByteArray& bytes) {
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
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

// ---- The companion of an in-place save -------------------------------------------------

// How long a save waits for another instance's save of the same file, and a
// load for a save in progress, before it gives up (a save then counts as not
// opened and is tried again; a load reads the file as it is).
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

// The complete new bytes of an in-place save, written beside the file before
// it is overwritten: "." + name + ".neu", the bytes followed by a trailer of
// their length and the device and inode numbers of the file they are for
// (8 bytes each, little endian), the SHA-256 of all that and a mark. A file
// replaced since (by a rename or the privileged replacement) is another
// inode: the companion is not for it.
constexpr char kCompanionMark[] = "PVSAVE02";
constexpr qsizetype kCompanionTrailerSize = 3 * 8 + 32 + 8;

QByteArray CompanionPath(const QString& folder, const QString& fileName) {
    return QFile::encodeName(folder + QStringLiteral("/.") + fileName + QStringLiteral(".neu"));
}

QByteArray CompanionTrailer(QByteArrayView bytes, const struct stat& target) {
    const quint64 fields[3] = {qToLittleEndian(quint64(bytes.size())), qToLittleEndian(quint64(target.st_dev)),
                               qToLittleEndian(quint64(target.st_ino))};
    QByteArray trailer(reinterpret_cast<const char*>(fields), sizeof fields);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(bytes);
    hash.addData(trailer);
    trailer += hash.result();
    trailer.append(kCompanionMark, 8);
    return trailer;
}

// Whether the companion's bytes are complete and for the target: its trailer
// matches what precedes it.
bool CompanionCompleteFor(QByteArrayView companion, const struct stat& target) {
    if (companion.size() < kCompanionTrailerSize)
        return false;
    const qsizetype size = companion.size() - kCompanionTrailerSize;
    return companion.sliced(size) == QByteArrayView(CompanionTrailer(companion.first(size), target));
}

// Writes the companion complete (unnamed while it is written where the file
// system allows, mode 0600, flushed) and puts it in place by a rename, over
// any older one. `written` tells whether there is one now; a folder that
// takes no new file gives none and no error.
TryResult WriteCompanion(const QString& folder, const QString& fileName, const QByteArray& bytes,
                         const struct stat& target, bool& written) {
    written = false;
    QByteArray namedPath;
    const int fd = CreateTemporary(folder, fileName, namedPath);
    if (fd < 0)
        return {};
    auto discard = [&](int error) {
        ::close(fd);
        if (!namedPath.isEmpty())
            ::unlink(namedPath.constData());
        return Failed(WriteOutcome::WriteFailed, error);
    };
    if (!WriteAll(fd, bytes) || !WriteAll(fd, CompanionTrailer(bytes, target)) || Sync(fd) != 0)
        return discard(errno);
    if (namedPath.isEmpty() && !LinkTemporary(fd, folder, fileName, namedPath))
        return discard(errno);
    if (::rename(namedPath.constData(), CompanionPath(folder, fileName).constData()) != 0)
        return discard(errno);
    ::close(fd);
    SyncFolder(folder);
    written = true;
    return {};
}

// Finishes a save that was killed while it overwrote the file (open for
// writing and locked): the companion's bytes go into the file, which keeps
// its owner and mode, and the companion is removed. An incomplete companion
// (killed while it was written), or one for a file since replaced, is removed
// and the file left as it is.
void FinishInterruptedSave(int fd, const QByteArray& companionPath) {
    struct stat target {};
    if (::fstat(fd, &target) != 0)
        return;
    const int companion = ::open(companionPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (companion < 0)
        return;  // finished by the save that held the lock
    struct stat status {};
    QByteArray bytes;
    const bool read =
        ::fstat(companion, &status) == 0 && S_ISREG(status.st_mode) && ReadAll(companion, status.st_size, bytes);
    ::close(companion);
    if (!read)
        return;
    if (CompanionCompleteFor(bytes, target)) {
        const qsizetype size = bytes.size() - kCompanionTrailerSize;
        // On a failure the companion stays for the next load.
        if (!WriteAllFromStart(fd, QByteArrayView(bytes).first(size)) || ::ftruncate(fd, off_t(size)) != 0 ||
            Sync(fd) != 0)
            return;
    }
    ::unlink(companionPath.constData());
}

// Holds the settings file locked while it is read: a save of another
// instance in progress is waited for, and a save that was killed while it
// overwrote the file is finished first. A file that this process may not
// write, or that stays locked, is read as it is.
class ReadLock {
public:
    explicit ReadLock(const QString& requestedPath) {
        const QString path = QFileInfo(requestedPath).canonicalFilePath();
        if (path.isEmpty())
            return;
        const QFileInfo info(path);
        const QByteArray companion = CompanionPath(info.absolutePath(), info.fileName());
        const QByteArray native = QFile::encodeName(path);
        struct stat status {};
        const bool interrupted = ::lstat(companion.constData(), &status) == 0;
        int fd = interrupted ? ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
        const bool writable = fd >= 0;
        if (fd < 0)
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        eiFd = fd;
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            return;
        if (LockWithin(fd, writable ? LOCK_EX : LOCK_SH, kLoadLockWaitMs) && writable)
            FinishInterruptedSave(fd, companion);
    }
    ~ReadLock() {
        if (eiFd >= 0)
            ::close(eiFd);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    // Whether a killed in-place save of the file left its companion.
    static bool Interrupted(const QString& path) {
        const QFileInfo info(path);
        struct stat status {};
        return ::lstat(CompanionPath(info.absolutePath(), info.fileName()).constData(), &status) == 0;
    }

private:
    int eiFd = -1;
};

// Rewrites the existing file in place: it is never shortened before all new
// bytes are in it, and gets its old bytes back when the writing fails. Used
// only where no temporary file can take the file's place. The complete new
// bytes go to the companion first (see WriteCompanion), so that a save killed
// while it overwrites the file is finished by the next load; only where the
// folder takes no new file at all is the file overwritten without one.
TryResult WriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Failed(WriteOutcome::OpenFailed, errno);
    struct stat status {};
    QByteArray old;
    // The lock keeps a second instance from writing (or finishing a killed
    // save) at the same time; the old bytes are the way back, and without
    // them nothing is overwritten.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !LockWithin(fd, LOCK_EX, kSaveLockWaitMs) ||
        !ReadAll(fd, status.st_size, old)) {
        const int error = errno;
        ::close(fd);
        return Failed(WriteOutcome::OpenFailed, error);
    }
    const QFileInfo info(path);
    const QByteArray companion = CompanionPath(info.absolutePath(), info.fileName());
    bool companionWritten = false;
    if (const TryResult result = WriteCompanion(info.absolutePath(), info.fileName(), bytes, status, companionWritten);
        result.outcome != WriteOutcome::Done) {
        ::close(fd);
        return result;
    }
    if (::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
        Sync(fd) == 0) {
        // Complete: the companion has done its work. Should its removal not
        // reach the disk, the next load writes the same bytes once more.
        if (companionWritten)
            ::unlink(companion.constData());
        return ::close(fd) == 0 ? TryResult{} : Failed(WriteOutcome::WriteFailed, errno);
    }
    const int error = errno;
    // Back to the old bytes: they fit where they stood before.
    WriteAllFromStart(fd, old);
    if (::ftruncate(fd, off_t(old.size())) != 0) {
        // Nothing more can be done; the error below reports the failed save.
    }
    Sync(fd);
    // The save failed: no load may finish it later.
    if (companionWritten)
        ::unlink(companion.constData());
    ::close(fd);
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
    const int fd = CreateTemporary(folder, fileName, namedPath);
    if (fd < 0) {
        const int error = errno;
        if (exists)
            return WriteInPlace(path, bytes);  // the folder takes no new file
        return Failed(WriteOutcome::OpenFailed, error);
    }
    auto discard = [&](WriteOutcome outcome, int error) {
        ::close(fd);
        if (!namedPath.isEmpty())
            ::unlink(namedPath.constData());
        return Failed(outcome, error);
    };
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0) {
        discard(WriteOutcome::OpenFailed, errno);
        return WriteInPlace(path, bytes);
    }
    if (!WriteAll(fd, bytes) || Sync(fd) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    // The file's own mode only now: until here only this process may read it.
    if (::fchmod(fd, mode) != 0) {
        if (!exists)
            return discard(WriteOutcome::OpenFailed, errno);
        discard(WriteOutcome::OpenFailed, errno);
        return WriteInPlace(path, bytes);
    }
    if (namedPath.isEmpty() && !LinkTemporary(fd, folder, fileName, namedPath))
        return discard(WriteOutcome::WriteFailed, errno);
    if (::rename(namedPath.constData(), QFile::encodeName(path).constData()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    ::close(fd);
    SyncFolder(folder);
    return {};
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

// One try to write the file: a new file is created complete (kModeSecretFile),
// an existing one replaced by rename keeping its mode and owner, or rewritten
// in place where it must be (see WriteByRename).
TryResult WriteOnce(const QString& requestedPath, const QByteArray& bytes) {
    const QFileInfo requested(requestedPath);
    // Write through a symbolic link to its target, so that the link stays.
    const QString path = requested.exists() ? requested.canonicalFilePath() : requestedPath;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno != ENOENT)
            return Failed(WriteOutcome::OpenFailed, errno);
        return WriteByRename(path, bytes, false, mode_t(modFiles::kModeSecretFile), uid_t(-1), gid_t(-1));
    }
    if (!S_ISREG(status.st_mode))
        return Failed(WriteOutcome::OpenFailed, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    // A killed in-place save is finished first, so that no later load can
    // put its older bytes over these.
    if (ReadLock::Interrupted(path))
        ReadLock{path};
    if (ForceInPlace())
        return WriteInPlace(path, bytes);
    // The file is shared with the service program: when another user owns it
    // and that owner cannot be given to a new file, rewrite it in place.
    if (status.st_uid != ::geteuid() && ::geteuid() != 0)
        return WriteInPlace(path, bytes);
    const uid_t owner = status.st_uid != ::geteuid() ? status.st_uid : uid_t(-1);
    const gid_t group = status.st_gid != ::getegid() ? status.st_gid : gid_t(-1);
    return WriteByRename(path, bytes, true, status.st_mode & 07777, owner, group);
}
#else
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

void RemoveStaleCopies(const QString&) {}

class ReadLock {
public:
    explicit ReadLock(const QString&) {}
};
#endif

// Up to five tries to open the file for writing, waiting try x 200 ms after
// each failed one. A failure while writing is not retried: the old file is
// intact and the caller learns of it at once. The system's error number of
// the failure in `error`.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, int& error) {
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const TryResult result = WriteOnce(path, bytes);
        error = result.error;
        switch (result.outcome) {
        case WriteOutcome::Done:
            return true;
        case WriteOutcome::WriteFailed:
            return false;
        case WriteOutcome::OpenFailed:
            if (attempt < kTries && RetryWaitMs() > 0)
                QThread::msleep(static_cast<unsigned long>(attempt * RetryWaitMs()));
            break;
        }
    }
    return false;
}

// One pass over the text: every key and value of a save is checked.
bool HasLineEnd(const QString& text) {
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] <= u'\r' && (units[i] == u'\r' || units[i] == u'\n'))
            return true;
    }
    return false;
}

// Whether the encoder (of that encoding) writes the text so that it reads
// back unchanged. ASCII is held by every encoding of the files.
bool HeldByEncoding(const QString& text, TextCodec::Encoder& encoder, const QByteArray& encoding) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return TextCodec::Decode(encoder(text), encoding.constData()) == text;
    }
    return true;
}

}  // namespace

namespace SettingsIniTesting {
void SetWriteFunction(WriteFunction function) { WriteSeam() = std::move(function); }
void SetForceInPlace(bool force) { ForceInPlace() = force; }
void SetRetryWaitMs(int milliseconds) { RetryWaitMs() = milliseconds; }
void SetSyncToDisk(bool sync) { SyncToDisk() = sync; }
}  // namespace SettingsIniTesting

CSettingsIni::CSettingsIni() = default;

CSettingsIni::~CSettingsIni() = default;

// ---- File ----------------------------------------------------------------------------

void CSettingsIni::SetFile(const FolderItem& file) {
    FolderItem chosen = file;
    if (!file.IsNull() && !file.Exists()) {
        const FolderItem parent = file.Parent();
        if (!parent.IsNull()) {
            const QString name = file.Name();
            const FolderItem lower = parent.Child(name.toLower());
            const FolderItem title = parent.Child(TitleCase(name));
            if (!lower.IsNull() && lower.Exists())
                chosen = lower;
            else if (!title.IsNull() && title.Exists())
                chosen = title;
        }
    }
    eiIsWriteable = -1;
    eoFile = chosen;
}

void CSettingsIni::SetFilename(const QString& absolutePathText) {
    if (absolutePathText.isEmpty())
        return;
    SetFile(modFiles::FolderItem_From(absolutePathText));
}

void CSettingsIni::Load(const FolderItem& file) {
    if (!file.IsNull())
        SetFile(file);
    if (!eoFile.IsNull())
        Init();
}

// ---- Hooks ---------------------------------------------------------------------------------

bool CSettingsIni::Item_Init() { return File_Load(eoFile); }

qint64 CSettingsIni::Item_SaveAll() { return Item_SaveAll_ToFile(eoFile); }

bool CSettingsIni::IsWritable() {
    if (eoFile.IsNull())
        return false;
    if (eiIsWriteable != -1)
        return eiIsWriteable == 1;

    eiIsWriteable = 1;
    // This platform has no lock flag; the permission test alone speaks for the
    // attributes. A file that does not exist yet may be written when its
    // folder takes new files.
    const QFileInfo info(eoFile.NativePath());
    if (info.exists())
        eiIsWriteable = info.isWritable() && info.isFile() ? 1 : 0;
    else
        eiIsWriteable = QFileInfo(info.absolutePath()).isWritable() ? 1 : 0;

    if (eiIsWriteable == 0) {
        // The attributes may be wrong (network shares, ACLs): a real write decides.
        try {
            Section_Add(QStringLiteral("WriteTestSection"));
            SetAsString(QStringLiteral("WriteTestSection=WriteTestString"),
                        QStringLiteral("WriteTestValue_") + modKeys::Key_Generate(QString()));
            if (Item_SaveAll() >= 1)
                eiIsWriteable = 1;
        } catch (...) {
        }
        Section_Delete(QStringLiteral("WriteTestSection"));
        if (eiIsWriteable == 1)
            Item_SaveAll();
    }
    return eiIsWriteable == 1;
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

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

}  // namespace

bool CSettingsIni::File_Load(const FolderItem& file) {
    if (file.IsNull())
        return false;
    RemoveStaleCopies(file.NativePath());
    const ReadLock lock(file.NativePath());
    QFile device(file.NativePath());
    // Only a regular file: a folder, a device or a pipe in its place is none.
    if (!QFileInfo(device.fileName()).isFile() || !device.open(QIODevice::ReadOnly))
        return false;
    // A regular file is read in one call into a buffer of its size; a device
    // without a size (a pipe, a special file) is read to its end.
    QByteArray bytes;
    if (const qint64 size = device.size(); size > 0 && !device.isSequential()) {
        bytes.resize(size);
        PrepareForWriting(bytes.data(), bytes.size());
        const qint64 read = device.read(bytes.data(), size);
        if (read < 0)
            return false;
        bytes.truncate(read);
        if (read == size && !device.atEnd())
            bytes += device.readAll();  // the file grew while it was read
    } else {
        bytes = device.readAll();
    }
    device.close();
    return Load_FromBytes(bytes);
}

namespace {

// The bytes of one load, shared by the parts of it that are still unread.
struct LoadedBytes {
    // ownEncoding: for a file marked as UTF-8, the mode's own 8-bit encoding;
    // empty otherwise.
    LoadedBytes(const QByteArray& loaded, const QByteArray& encoding, const QByteArray& ownEncoding,
                bool onlyLineFeeds)
        : bytes(loaded), decode(encoding), lineFeedsOnly(onlyLineFeeds) {
        if (!ownEncoding.isEmpty())
            decodeOwn.emplace(ownEncoding);
    }

    QByteArray bytes;
    TextCodec::Decoder decode;
    std::optional<TextCodec::Decoder> decodeOwn;
    bool lineFeedsOnly;  // no CR in the bytes: a line ends at the next LF

    // A name or value of these bytes as text. A file marked as UTF-8 may
    // still hold a piece that is no UTF-8 (written by a program that kept the
    // mark but not the encoding): that piece is read in the mode's own
    // encoding, which holds every byte, so that it is written back as it
    // stood instead of as replacement characters that no save can write.
    QString Text(QByteArrayView raw) const {
        QString text = decode(raw);
        if (decodeOwn && text.contains(QChar::ReplacementCharacter) && !TextCodec::IsValid(raw, "UTF-8"))
            return (*decodeOwn)(raw);
        return text;
    }

    // A piece as the mode's own encoding reads it (a marked file only).
    QString TextInOwnEncoding(QByteArrayView raw) const { return decodeOwn ? (*decodeOwn)(raw) : Text(raw); }

    // A key of these bytes as text. Sections of one file mostly repeat the
    // same keys, so each distinct key is decoded once and its text shared by
    // every item that has it (up to a bounded number of distinct keys).
    // A file whose keys hardly repeat (one long section) stops sharing after
    // its first kMinSharedKeys distinct keys, which saves a table search per
    // key.
    QString Key(QByteArrayView raw) const {
        if (!sharing)
            return Text(raw);
        const std::string_view name(raw.data(), size_t(raw.size()));
        if (const auto found = keys.find(name); found != keys.end()) {
            ++shared;
            return found->second;
        }
        QString text = Text(raw);
        if (keys.size() < kMaxSharedKeys)
            keys.emplace(name, text);
        if (keys.size() >= kMinSharedKeys && shared < keys.size()) {
            sharing = false;
            keys = {};
        }
        return text;
    }

    // A value of these bytes as text. Short values repeat across sections
    // (flags, small numbers): one that was decoded a moment ago shares its
    // text, found in a small table by its bytes; a longer value is decoded.
    QString Value(QByteArrayView raw) const {
        if (raw.isEmpty() || raw.size() > qsizetype(sizeof(quint64)))
            return Text(raw);
        quint64 packed = 0;
        std::memcpy(&packed, raw.data(), size_t(raw.size()));
        ShortValue& slot = shortValues[((packed * 0x9E3779B97F4A7C15ull) >> 58) ^ quint64(raw.size())];
        if (slot.size != raw.size() || slot.packed != packed) {
            slot.text = Text(raw);
            slot.packed = packed;
            slot.size = raw.size();
        }
        return slot.text;
    }

    static constexpr size_t kMaxSharedKeys = 4096;
    static constexpr size_t kMinSharedKeys = 256;
    // Views into `bytes`, which stays unchanged while this exists.
    mutable std::unordered_map<std::string_view, QString> keys;
    mutable size_t shared = 0;  // keys found in the table
    mutable bool sharing = true;
    // The last short value decoded per slot (its bytes packed into the
    // number, the rest zero): 64 slots by a hash of the bytes.
    struct ShortValue {
        quint64 packed = 0;
        qsizetype size = 0;  // 0: free
        QString text;
    };
    mutable std::array<ShortValue, 64> shortValues;
};

}  // namespace

struct CSettingsIni::UnreadPart {
    std::shared_ptr<LoadedBytes> source;
    QString section;       // the header's text, as Item_Add is given it
    qsizetype start, end;  // the lines after the header, up to the next one
    qint64 items;          // how many of them are items
};

struct CSettingsIni::UnreadSection {
    CListedValuesRef items;  // held, so that its address names no other list
    std::vector<UnreadPart> parts;  // in the order of the loads and the file
};

bool CSettingsIni::Load_FromBytes(const QByteArray& bytes) {
    const QByteArray ownEncoding = Encoding_Default(true);
    QByteArray encoding = ownEncoding;
    qsizetype offset = 0;
    // A byte order mark means UTF-8 in every mode and is no text of the first
    // line; the next save writes the mode's own encoding. Every further mark
    // right after it (a U+FEFF once decoded) goes too: a file that two
    // editors each gave a mark starts with two, and its first line must still
    // read as what it is.
    if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = QByteArrayLiteral("UTF-8");
        offset = 3;
        while (QByteArrayView(bytes).sliced(offset).startsWith(QByteArrayView(kUtf8Bom, 3)))
            offset += 3;
    }
    // The lines are split on the bytes (line ends, blanks, "[", ";" and "="
    // are ASCII in every encoding the file may have); only names and values
    // are decoded, each straight from the file's bytes.
    const bool marked = offset > 0;
    const auto source =
        std::make_shared<LoadedBytes>(bytes, encoding, marked ? ownEncoding : QByteArray(),
                                      !std::memchr(bytes.constData() + offset, '\r', size_t(bytes.size() - offset)));
    // A save of the Windows ANSI mode refuses a section name that Windows-1252
    // cannot hold. A marked file can give one: such a name is read as the
    // code page reads its bytes, so that it is written back as it stood and
    // the file can still be saved.
    const bool namesIn1252 = marked && WindowsANSI && !WindowsANSIorUTF8;
    std::optional<TextCodec::Encoder> encoder1252;
    if (namesIn1252)
        encoder1252.emplace(ownEncoding);

    // Only the headers are looked at now: the parts of the file between them
    // become the sections' unread lines. A header without items adds nothing.
    struct Found {
        qsizetype nameStart, nameEnd;  // the header's text; none above the first header
        UnreadPart part;
    };
    std::vector<Found> found;
    found.push_back({0, -1, {source, QString(), offset, bytes.size(), 0}});
    LineReader reader(bytes.constData(), offset, bytes.size(), source->lineFeedsOnly);
    LineReader::Line line;
    while (reader.Next(line)) {
        if (!line.header) {
            ++found.back().part.items;
            continue;
        }
        found.back().part.end = line.begin;
        found.push_back({line.start + 1, line.end - 1, {source, QString(), reader.Position(), bytes.size(), 0}});
    }
    for (Found& entry : found) {
        if (entry.part.items == 0)
            continue;
        if (entry.nameEnd >= entry.nameStart) {
            const QByteArrayView raw(bytes.constData() + entry.nameStart, entry.nameEnd - entry.nameStart);
            entry.part.section = source->Text(raw);
            if (namesIn1252 && !HeldByEncoding(entry.part.section, *encoder1252, ownEncoding))
                entry.part.section = source->TextInOwnEncoding(raw);
        }
        Section_AddLines(std::move(entry.part));
    }
    IsModified = false;
    return true;
}

void CSettingsIni::Section_AddLines(UnreadPart part) {
    CListedValuesRef items = CSettings::Section_Find(part.section);
    if (!items) {
        items = Section_Add(part.section);
        auto unread = std::make_unique<UnreadSection>();
        unread->items = items;
        unread->parts.push_back(std::move(part));
        eaUnread.emplace(items.get(), std::move(unread));
        return;
    }
    if (const auto found = eaUnread.find(items.get()); found != eaUnread.end()) {
        found->second->parts.push_back(std::move(part));
        return;
    }
    // A section that is read already (or was made before this load) may be in
    // a caller's hands: it takes its lines now.
    items->Reserve(items->Count() + part.items);
    Part_Read(items, part);
}

void CSettingsIni::Part_Read(const CListedValuesRef& items, const UnreadPart& part) {
    const LoadedBytes& source = *part.source;
    const char* const begin = source.bytes.constData();
    LineReader reader(begin, part.start, part.end, source.lineFeedsOnly);
    LineReader::Line line;
    while (reader.Next(line)) {
        const QByteArrayView text(begin + line.start, line.end - line.start);
        const qsizetype equals = text.indexOf('=');
        if (equals < 0) {
            Item_AddTo(items, part.section, source.Text(text), QString(), true, 0);
        } else {
            Item_AddTo(items, part.section, source.Key(text.first(equals)), source.Value(text.sliced(equals + 1)),
                       true, 0);
        }
    }
}

void CSettingsIni::Section_ReadUnread(const CListedValues* items) {
    const auto found = eaUnread.find(items);
    if (found == eaUnread.end())
        return;
    // Out of the table first: reading it happens once.
    const std::unique_ptr<UnreadSection> unread = std::move(found->second);
    eaUnread.erase(found);
    qint64 count = unread->items->Count();
    for (const UnreadPart& part : unread->parts)
        count += part.items;
    unread->items->Reserve(count);
    // As read at the load, which ends with IsModified cleared.
    const bool modified = IsModified;
    for (const UnreadPart& part : unread->parts)
        Part_Read(unread->items, part);
    IsModified = modified;
    // The bytes of a load that no unread part needs any more become the buffer
    // of the next save, whose bytes are about as many: memory that is in use
    // already instead of fresh pages.
    for (UnreadPart& part : unread->parts) {
        const std::shared_ptr<LoadedBytes> source = std::move(part.source);
        if (source.use_count() == 1 && source->bytes.isDetached() &&
            source->bytes.capacity() > eaSaveBuffer.capacity()) {
            eaSaveBuffer = std::move(source->bytes);
        }
    }
}

void CSettingsIni::Sections_ReadAllUnread() {
    Init();
    while (!eaUnread.empty())
        Section_ReadUnread(eaUnread.begin()->first);
}

CListedValuesRef CSettingsIni::Section_Find(const QString& name) {
    CListedValuesRef items = CSettings::Section_Find(name);
    if (items && !eaUnread.empty())
        Section_ReadUnread(items.get());
    return items;
}

void CSettingsIni::Section_DropUnread(const QString& name) {
    if (eaUnread.empty())
        return;
    if (const CListedValuesRef old = eoSections->ValueOfName(name).ObjectAs<CListedValues>())
        eaUnread.erase(old.get());
}

void CSettingsIni::Section_AddByValues(const QString& name, const CListedValuesRef& values) {
    Section_DropUnread(name);  // the replaced list's unread lines go with it
    CSettings::Section_AddByValues(name, values);
}

void CSettingsIni::Section_Delete(const QString& name) {
    Init();
    Section_DropUnread(name);
    CSettings::Section_Delete(name);
}

void CSettingsIni::Clear() {
    eaUnread.clear();
    eaSaveBuffer = QByteArray();
    CSettings::Clear();
}

QString CSettingsIni::WriteToStream() {
    Sections_ReadAllUnread();
    return CSettings::WriteToStream();
}

// ---- Writing -----------------------------------------------------------------------------------

namespace {

QByteArrayView LineEndOf(bool windows) {
    static const QByteArray native = modDecode::NativeLineEnd().toLatin1();
    return windows ? QByteArrayView("\r\n", 2) : QByteArrayView(native);
}

}  // namespace

QByteArray CSettingsIni::LineEnd() const { return LineEndOf(WindowsANSI || WindowsANSIorUTF8).toByteArray(); }

void CSettingsIni::Item_Save_WriteLine(QByteArray& stream, QByteArrayView line) {
    // One step for the line and its end: a save writes every item this way.
    const QByteArrayView end = LineEndOf(WindowsANSI || WindowsANSIorUTF8);
    const qsizetype at = stream.size();
    stream.resize(at + line.size() + end.size());
    char* const out = stream.data() + at;
    if (!line.isEmpty())
        std::memcpy(out, line.data(), size_t(line.size()));
    std::memcpy(out + line.size(), end.data(), size_t(end.size()));
}

qint64 CSettingsIni::SaveAll_ToBytes(QByteArray& output) {
    output.clear();
    Sections_ReadAllUnread();
    output = std::exchange(eaSaveBuffer, QByteArray());
    output.truncate(0);
    const qint64 sectionCount = Section_Count();
    // One converter for every line; a character the encoding cannot hold
    // becomes "?".
    const QByteArray encoding = Encoding_Default(false);
    TextCodec::Encoder encoder(encoding);
    const bool windows1252 = WindowsANSI && !WindowsANSIorUTF8;

    // The file's size in characters (one byte each in the 8-bit modes), so
    // that the output is not copied while it grows.
    qsizetype size = 64;
    qint64 emptyName = -1;
    for (qint64 i = 0; i < sectionCount; ++i) {
        if (const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>()) {
            const qint64 last = items->Last();
            for (qint64 j = 0; j <= last; ++j)
                size += items->Name(j).size() + items->Value(j).StringValue().size() + 2;
        }
        size += Section_Name(i).size() + 4;
        if (emptyName < 0 && Section_Name(i).isEmpty())
            emptyName = i;
    }
    output.reserve(size);

    if (WindowsANSIorUTF8)
        Item_Save_WriteLine(output, QByteArrayView(kUtf8Bom, 3));

    auto refuse = [&](const QString& reason) {
        output.clear();
        esSaveErrorText = reason;
        return qint64(-1);
    };

    qint64 written = 0;
    bool firstSection = true;
    // One byte buffer for every line, so that a line costs no allocation of
    // its own. Its parts are encoded one after the other: "[", "]" and "="
    // are ASCII, so they split no character, and each part encodes as it
    // would inside the whole line.
    QByteArray bytes;
    // The section with the empty name has no header of its own: only above
    // the first header do items read back into it, so it is written first.
    for (qint64 n = 0; n < sectionCount; ++n) {
        const qint64 i = emptyName < 0 ? n : n == 0 ? emptyName : n <= emptyName ? n - 1 : n;
        const QString name = Section_Name(i);
        const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>();
        bool holdsValues = false;
        if (items) {
            for (qint64 j = 0; j <= items->Last() && !holdsValues; ++j)
                holdsValues = items->Tag(j) != 3;
        }
        // A section that only a read created appears with its first value.
        if (!holdsValues && Section_CreatedByRead(i))
            continue;
        // A line end in a name would start a line of its own (a new section or
        // item on the next read): refuse to write rather than corrupt the file.
        if (HasLineEnd(name))
            return refuse(QStringLiteral("Der Abschnittsname „%1“ enthält einen Zeilenumbruch.").arg(name));
        // A Windows-1252 file would get "?" for what the code page lacks, and
        // the name would merge with another section on the next read.
        if (windows1252 && !HeldByEncoding(name, encoder, encoding))
            return refuse(
                QStringLiteral("Der Abschnittsname „%1“ enthält Zeichen, die Windows-1252 nicht darstellen kann.")
                    .arg(name));
        if (!firstSection)
            Item_Save_WriteLine(output, QByteArrayView());
        firstSection = false;
        if (!name.isEmpty()) {
            bytes.truncate(0);
            bytes.append('[');
            encoder.Append(bytes, name);
            bytes.append(']');
            Item_Save_WriteLine(output, bytes);
        }
        else if (!holdsValues)
            Item_Save_WriteLine(output, "[]");  // kept as a section, as every empty one

        if (!items)
            continue;
        const qint64 last = items->Last();
        for (qint64 j = 0; j <= last; ++j) {
            if (items->Tag(j) == 3)
                continue;
            const QString key = items->Name(j);
            QString value = items->Value(j).StringValue();
            if (HasLineEnd(value))
                value = modDecode::Text_Encode(value);
            bytes.truncate(0);
            if (key.isEmpty()) {
                bytes.append('=');
                encoder.Append(bytes, value);
            } else {
                // Keys that would read back as something else: a comment, a
                // shorter key, another line or a header.
                const QString problem = HasLineEnd(key)              ? QStringLiteral("enthält einen Zeilenumbruch")
                                        : key.front() == u';'        ? QStringLiteral("würde als Kommentar gelesen")
                                        : IsBlank(key.front())       ? QStringLiteral("beginnt mit einem Leerzeichen")
                                        : ItemReadsAsHeader(key, value)
                                            ? QStringLiteral("würde als Abschnittsüberschrift gelesen")
                                            : QString();
                if (!problem.isEmpty()) {
                    return refuse(
                        QStringLiteral("Der Schlüssel „%1“ im Abschnitt „%2“ %3.").arg(key, name, problem));
                }
                encoder.Append(bytes, key);
                if (!value.isEmpty()) {
                    bytes.append('=');
                    encoder.Append(bytes, value);
                } else if (ReadsAsHeader(key)) {
                    bytes.append('=');  // "[x]" alone would start a section
                }
            }
            Item_Save_WriteLine(output, bytes);
            ++written;
        }
    }
    // A file whose first bytes look like a UTF-8 byte order mark would be read
    // as UTF-8: an empty first line keeps them text.
    if (!WindowsANSIorUTF8 && output.startsWith(QByteArrayView(kUtf8Bom, 3)))
        output.prepend(LineEnd());
    return written;
}

qint64 CSettingsIni::Item_SaveAll_ToFile(const FolderItem& file) {
    esSaveErrorText.clear();
    if (file.IsNull()) {
        esSaveErrorText = QStringLiteral("Den Einstellungen ist keine Datei zugeordnet.");
        return -1;
    }
    QByteArray bytes;
    qint64 written = -1;
    try {
        written = SaveAll_ToBytes(bytes);
    } catch (const std::exception& error) {
        esSaveErrorText = QString::fromLocal8Bit(error.what());
        return -1;
    } catch (...) {
        return -1;
    }
    if (written < 0)
        return -1;
    int error = 0;
    if (!WriteFileSafely(file.NativePath(), bytes, error)) {
        esSaveErrorText = modFiles::SystemErrorText(error);
        return -1;
    }
    return written;
}

void CSettingsIni::Filename_App(bool writeTest, const QString& name, bool writing) {
    SettingsLocation::Filename_App(*this, writeTest, name, writing);
}

qint64 CSettingsIni::SaveWithAuth() { return modFilesAuth::SaveWithAuth(*this); }

// ---- Snapshot ------------------------------------------------------------------------------------

CSettings::SnapshotRef CSettingsIni::Snapshot_Take() {
    Sections_ReadAllUnread();
    return CSettings::Snapshot_Take();
}

void CSettingsIni::Snapshot_Restore(const SnapshotRef& snapshot) {
    if (!snapshot)
        return;
    eaUnread.clear();
    CSettings::Snapshot_Restore(snapshot);
}
