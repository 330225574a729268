#include "settings/store/modSettingsFile.h"

#include "settings/store/SettingsFileCompanion.h"
#include "settings/store/SettingsFileCopies.h"
#include "settings/store/SettingsFileIo.h"
#include "settings/store/SettingsFileLocks.h"
#include "settings/store/SettingsFilePath.h"
#include "settings/store/SettingsFileSeams.h"
#include "settings/store/SettingsFileTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>

// The load of the settings file (see modSettingsFile.h).

using namespace modSettingsFile::detail;
namespace texts = modSettingsFile::texts;

namespace {

enum class ReadOutcome { Done, Failed, Restart };

// Settle for a load, its notice into the report; where the companion stays
// with the file (Leftover::Kept), the old bytes it kept are what a save
// writes onto (ReadReport::saveBase).
Leftover SettleForLoad(const Place& place, const Opened& file, const Companion& companion, int writeFd,
                       QByteArray& bytes, modSettingsFile::ReadReport& report, const QDeadlineTimer& deadline) {
    const Leftover left = Settle(place, file, companion, writeFd, bytes, &report.problem, deadline);
    if (left == Leftover::Kept)
        report.saveBase = companion.record->Old().toByteArray();
    else
        report.saveBase.reset();
    return left;
}

// Reads the file while another instance holds its lock past the wait, and
// gives only what that instance can no longer take back. While no one
// changes its bytes (a read lock on them held): the file with what a killed
// save's companion that fits makes of it; beside a live save's own companion
// (its lock held, see WriteCompanion) the file as it is, which is that
// save's old bytes (before its overwrite, or after a failed one put them
// back) or its new ones (once the overwrite is done, also where only the
// flush failed, it keeps them), and a strict mix only once putting the old
// bytes back failed, whose companion completes it. While bytes are
// overwritten: a live save's old bytes from its companion (the save may still
// fail and put them back), or the new content from a killed save's companion
// that the lock holder completes; else it waits and looks again, up to the
// deadline. Taken: the file's lock is free now and taken (shared);
// Unlocked: the file system gives no locks now (the file is read without).
enum class Beside { Taken, Unlocked, Read, Failed, Restart };
Beside ReadBesideLock(const Place& place, const Opened& file, const QDeadlineTimer& deadline, QByteArray& bytes,
                      modSettingsFile::ReadReport& report) {
    const int fd = file.fd.Get();
    for (;;) {
        const Lock free = LockRange(fd, Range::File, F_RDLCK, false);
        if (free == Lock::Taken)
            return Beside::Taken;
        if (free == Lock::Unsupported)
            return Beside::Unlocked;
        if (free == Lock::Failed) {
            report.problem = texts::LockRefused(place.FilePath(), errno);
            return Beside::Failed;
        }
        if (LockRange(fd, Range::Bytes, F_RDLCK, false) == Lock::Taken) {
            const bool read = ReadContent(fd, bytes);
            const int error = errno;
            if (read) {
                const Companion companion = Inspect(place, file, true);
                if (!companion.live || modCompanion::FitOf(*companion.record, bytes) == modCompanion::Fit::Mix)
                    SettleForLoad(place, file, companion, -1, bytes, report, deadline);
            }
            Unlock(fd, Range::Bytes);
            if (!read) {
                report.problem = texts::Unreadable(place.FilePath(), error);
                return Beside::Failed;
            }
            return StillNamed(place, file) ? Beside::Read : Beside::Restart;
        }
        if (const Companion companion = Inspect(place, file, true); companion.state == Companion::Found) {
            bytes = (companion.live ? companion.record->Old() : companion.record->New()).toByteArray();
            return Beside::Read;
        }
        if (deadline.hasExpired()) {
            report.problem = texts::LoadTimedOut(place.FilePath());
            return Beside::Failed;
        }
        QThread::msleep(5);
    }
}

// One try to read the file under its lock (see File_Read). Where the file
// system gives no locks, the file is read without one: a companion that
// applies gives its new content, and completing the file is left to a load
// that can lock (no load without the lock writes the file).
ReadOutcome ReadOnce(const Place& place, const QDeadlineTimer& deadline, QByteArray& bytes,
                     modSettingsFile::ReadReport& report) {
    Opened file;
    if (!OpenFile(place, O_RDONLY, file)) {
        // A file that is gone is no failure to tell: a save creates it.
        if (errno == ELOOP)
            report.problem = LinkAtName(place, false);
        else if (errno != ENOENT)
            report.problem = texts::Unreadable(place.FilePath(), errno);
        return ReadOutcome::Failed;
    }
    // Readers share the lock; a save holds it alone.
    const int wait = int(std::min<qint64>(LoadLockWaitMs(), deadline.remainingTime()));
    bool locked = true;
    switch (LockWithin(file.fd.Get(), Range::File, F_RDLCK, wait)) {
    case Lock::Taken:
        break;
    case Lock::Unsupported:
        locked = false;
        break;
    case Lock::Failed:
        report.problem = texts::LockRefused(place.FilePath(), errno);
        return ReadOutcome::Failed;
    case Lock::Held:
        switch (ReadBesideLock(place, file, deadline, bytes, report)) {
        case Beside::Taken:
            break;
        case Beside::Unlocked:
            locked = false;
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
    if (!locked)
        report.withoutLocks = texts::ReadWithoutLocks(place.FilePath());
    if (!StillNamed(place, file))
        return ReadOutcome::Restart;
    if (!ReadContent(file.fd.Get(), bytes)) {
        report.problem = texts::Unreadable(place.FilePath(), errno);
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
    const Leftover read = SettleForLoad(place, file, Inspect(place, file), -1, bytes, report, deadline);
    const bool mayWrite = ::faccessat(place.folder.Get(), place.name.constData(), W_OK, AT_EACCESS) == 0;
    if (!mayWrite && read == Leftover::Read)
        report.problem = texts::CompanionNotApplied(place.FilePath(), place.CompanionPath(),
                                                    texts::NotApplied::LoaderMayNotWrite);
    if (!locked || !mayWrite)
        return ReadOutcome::Done;
    // The companion gave other bytes than the file's: the file is to be
    // completed, and a load that cannot do it says so.
    const bool toComplete = read == Leftover::Read;
    // Every step that fails leaves what was read under the shared lock, and
    // a file to complete says why it was not.
    auto unfinished = [&](int error) {
        if (toComplete)
            report.problem =
                texts::NotCompleted(place.FilePath(), place.CompanionPath(), texts::Unfinished::Error, error);
        return ReadOutcome::Done;
    };
    Opened writable;
    if (!OpenFile(place, O_RDWR, writable))
        return unfinished(errno);
    if (!SameInode(writable.status, file.status))
        return ReadOutcome::Restart;
    // No lock of this process on the file may remain on another descriptor
    // (with locks of one owner, closing that one would release this lock).
    file.fd.Close();
    const int rest = int(std::min<qint64>(LoadLockWaitMs(), deadline.remainingTime()));
    if (const Lock alone = LockWithin(writable.fd.Get(), Range::File, F_WRLCK, rest); alone != Lock::Taken) {
        // What was read under the shared lock stands.
        if (toComplete)
            report.problem = texts::NotCompleted(place.FilePath(), place.CompanionPath(),
                                                 alone == Lock::Held ? texts::Unfinished::Locked
                                                                     : texts::Unfinished::Error,
                                                 errno);
        return ReadOutcome::Done;
    }
    if (!StillNamed(place, writable))
        return ReadOutcome::Restart;
    QByteArray fresh;
    if (!ReadContent(writable.fd.Get(), fresh))
        return unfinished(errno);
    report.problem.clear();
    switch (SettleForLoad(place, writable, Inspect(place, writable), writable.fd.Get(), fresh, report, deadline)) {
    case Leftover::Pending:
        report.problem =
            texts::NotCompleted(place.FilePath(), place.CompanionPath(), texts::Unfinished::Error, errno);
        break;
    case Leftover::Busy:
        report.problem = texts::NotCompleted(place.FilePath(), place.CompanionPath(), texts::Unfinished::Readers, 0);
        break;
    default:
        break;
    }
    // The new content also where the file could not be completed.
    bytes = std::move(fresh);
    return ReadOutcome::Done;
}

}  // namespace

namespace modSettingsFile {

bool File_Read(const QString& requestedPath, QByteArray& bytes, ReadReport* report) {
    ReadReport own;
    ReadReport& told = report ? *report : own;
    told = ReadReport();
    // Saves write through a symbolic link: their copies lie beside its target.
    Place place;
    switch (ReachPlace(requestedPath, false, place, told.problem)) {
    case PathOutcome::Opened:
        break;
    case PathOutcome::Refused:
        return false;
    case PathOutcome::NoFile:
        return false;  // a link at the name to a missing file: a save creates none
    case PathOutcome::Failed:
        // A folder that could not be reached is a failed load, a missing one
        // too: the file may be there once it is (a share not mounted).
        told.problem = texts::FolderUnreadable(requestedPath, QFileInfo(requestedPath).absolutePath(), errno);
        return false;
    }
    struct stat folder {};
    if (::fstat(place.folder.Get(), &folder) == 0)
        told.folder = FolderIdentity{quint64(folder.st_dev), quint64(folder.st_ino)};
    told.folderPlacedByOthers = FolderPlacedByOthers(place);
    RemoveStaleCopies(place);
    const QDeadlineTimer deadline(LoadDeadlineMs());
    for (int start = 0; start <= kRestarts; ++start) {
        switch (ReadOnce(place, deadline, bytes, told)) {
        case ReadOutcome::Done:
            return true;
        case ReadOutcome::Failed:
            return false;
        case ReadOutcome::Restart:
            told.problem.clear();
            told.saveBase.reset();
            break;
        }
    }
    told.problem = texts::ReplacedWhileLoading(place.FilePath());
    return false;
}

}  // namespace modSettingsFile
