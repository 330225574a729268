#include "settings/store/SettingsFileCompanion.h"

#include "settings/store/SettingsFileCopies.h"
#include "settings/store/SettingsFileLocks.h"
#include "settings/store/SettingsFileSeams.h"
#include "settings/store/SettingsFileTexts.h"

#include <fcntl.h>

namespace modSettingsFile::detail {

namespace {

// The most a load reads of an entry at the companion's name.
constexpr qint64 kMostCompanionBytes = qint64(256) << 20;

}  // namespace

Companion Inspect(const Place& place, const Opened& file, bool testLive) {
    Companion found;
    if (::fstatat(place.folder.Get(), place.companionName.constData(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) {
        found.state = errno == ENOENT ? Companion::None : Companion::Unexamined;
        found.error = errno;
        return found;
    }
    found.trust = modCompanion::TrustOf(FactsOf(found.status), FactsOf(file.status), ::geteuid(),
                                        modCompanion::IsGroupMember);
    // An entry that does not count is read only for the load's notice.
    found.state = found.trust == modCompanion::Trust::Counts ? Companion::Unexamined : Companion::Foreign;
    if (!S_ISREG(found.status.st_mode))
        return found;
    if (const auto& seam = BeforeCompanionOpenSeam())
        seam();
    // What is read must be the inode that was judged.
    const Descriptor fd(
        ::openat(place.folder.Get(), place.companionName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0) {
        found.error = errno;
        return found;
    }
    if (!SameInode(opened, found.status) || !S_ISREG(opened.st_mode))
        return found;
    QByteArray bytes;
    if (qint64(opened.st_size) > kMostCompanionBytes) {
        found.error = EFBIG;
        return found;
    }
    if (!ReadContent(fd.Get(), bytes)) {
        found.error = errno;
        return found;
    }
    found.record = modCompanion::Parse(std::move(bytes));
    if (found.trust != modCompanion::Trust::Counts)
        return found;
    if (!found.record)
        found.state = Companion::Unusable;
    else if (!modCompanion::SameFile(found.record->file, file.identity))
        found.state = Companion::OtherFile;
    else
        found.state = Companion::Found;
    // A read lock is refused while the save that wrote it holds its lock; one
    // taken goes with the descriptor.
    if (testLive && found.record)
        found.live = LockRange(fd.Get(), Range::File, F_RDLCK, false) == Lock::Held;
    return found;
}

QString BlockText(const Place& place, const Companion& companion) {
    switch (companion.state) {
    case Companion::Foreign:
        return texts::EntryInTheWay(place.CompanionPath(), companion.trust);
    case Companion::OtherFile:
        // Left that long, only one that is not applied to the file's old bytes.
        if (IsStale(companion.status))
            return texts::CompanionNotAppliedInTheWay(place.FilePath(), place.CompanionPath());
        return texts::OtherSaveRunning(place.CompanionPath());
    case Companion::Unexamined:
        return texts::EntryNotExamined(place.CompanionPath(), companion.error);
    case Companion::Unusable:
        return texts::NoCompanionInTheWay(place.CompanionPath());
    case Companion::None:
    case Companion::Found:
        break;
    }
    // What was looked at is not what blocks.
    return texts::EntryNotExamined(place.CompanionPath(), 0);
}

bool RemoveCompanion(const Place& place, const Companion& companion) {
    struct stat entry {};
    if (::fstatat(place.folder.Get(), place.companionName.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!SameInode(entry, companion.status))
        return true;
    return ::unlinkat(place.folder.Get(), place.companionName.constData(), 0) == 0 || errno == ENOENT;
}

bool Overwrite(const Place& place, const Opened& file, QByteArrayView bytes, bool throughSeam) {
    const Descriptor fd = OpenAgain(place, file, O_WRONLY);
    if (fd.Get() < 0)
        return false;
    // A descriptor opened afresh writes from the file's start.
    const bool written = throughSeam ? WriteAll(fd.Get(), bytes) : WriteAllAt(fd.Get(), bytes, 0);
    // Only a file longer than the new bytes is cut: some file systems refuse
    // an ftruncate that does not shrink (FAT through FUSE answers EPERM).
    struct stat now {};
    return written && ::fstat(fd.Get(), &now) == 0 &&
           (qint64(now.st_size) <= bytes.size() || Truncate(fd.Get(), bytes.size()) == 0) && Sync(fd.Get()) == 0;
}

bool Restore(const Place& place, const Opened& file, QByteArrayView old) {
    constexpr qsizetype kPage = 4096;
    if (RestoreError() != 0) {
        errno = RestoreError();
        return false;
    }
    {
        const Descriptor fd = OpenAgain(place, file, O_WRONLY);
        struct stat status {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 ||
            (qint64(status.st_size) > old.size() && Truncate(fd.Get(), old.size()) != 0))
            return false;
    }
    Descriptor fd;
    for (qsizetype end = old.size(); end > 0;) {
        const qsizetype start = (end - 1) / kPage * kPage;
        fd = OpenAgain(place, file, O_WRONLY);
        if (fd.Get() < 0 || !WriteAllAt(fd.Get(), old.sliced(start, end - start), start))
            return false;
        end = start;
    }
    if (fd.Get() < 0)
        fd = OpenAgain(place, file, O_WRONLY);
    if (fd.Get() < 0 || Sync(fd.Get()) != 0)
        return false;
    if (const auto& seam = AfterRestoreSeam()) {
        fd = OpenAgain(place, file, O_WRONLY);
        seam(fd.Get());
    }
    return true;
}

void MarkNotWrittenSince(int companionFd, int fileFd) {
    struct stat file {};
    if (::fstat(fileFd, &file) != 0)
        return;
    struct timespec times[2] = {file.st_mtim, file.st_mtim};
    times[0].tv_sec += 2;
    times[1].tv_sec += 2;
    ::futimens(companionFd, times);
}

bool ModifiedPastReach(const Companion& companion, int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 &&
           Nanoseconds(status.st_mtim) - Nanoseconds(companion.status.st_mtim) > kCompanionReachSeconds * 1000000000;
}

Leftover Settle(const Place& place, const Opened& file, const Companion& companion, int writeFd, QByteArray& bytes,
                QString* notice, const QDeadlineTimer& deadline) {
    // A companion a load fails to remove here stays for the next one, which
    // decides the same way: the file as its new bytes, or one it does not
    // fit, is never changed through it.
    const bool writer = writeFd >= 0;
    switch (companion.state) {
    case Companion::None:
        return Leftover::None;
    case Companion::Foreign:
        // What the bytes show is told whatever the file's time.
        if (notice && companion.record && modCompanion::FitOf(*companion.record, bytes) == modCompanion::Fit::Mix)
            *notice = texts::MixNotice(place.FilePath(), place.CompanionPath(), companion.trust);
        return Leftover::Foreign;
    case Companion::Unexamined:
        return Leftover::Foreign;
    case Companion::Unusable:
        // Only a record that parses is this program's: anything else at the
        // name stays (an in-place save it blocks names it).
        return Leftover::Foreign;
    case Companion::OtherFile:
    case Companion::Found:
        break;
    }
    const modCompanion::Fit byBytes = modCompanion::FitOf(*companion.record, bytes);
    const bool pastReach = ModifiedPastReach(companion, file.fd.Get());
    // Its bytes say the file is what a killed save left, its time that it
    // may have been written since: neither is proof, so both stay for a user
    // to decide.
    if (notice && pastReach && (byBytes == modCompanion::Fit::Old || byBytes == modCompanion::Fit::Mix)) {
        *notice = texts::NotAppliedPastReach(place.FilePath(), place.CompanionPath(), byBytes == modCompanion::Fit::Mix,
                                             kCompanionReachSeconds);
        return Leftover::Kept;
    }
    const modCompanion::Fit fit = pastReach ? modCompanion::Fit::Other : byBytes;
    if (companion.state == Companion::OtherFile) {
        // A copy of the folder or another machine numbers the file anew. A
        // strict mix of the record's bytes is what only its save leaves: it
        // completes the file. The file as its new bytes needs nothing more;
        // as its old bytes it may be another file that a live save's old
        // bytes match, so it stays as it is, and so does the companion.
        switch (fit) {
        case modCompanion::Fit::Mix:
            break;
        case modCompanion::Fit::New:
            if (writer)
                RemoveCompanion(place, companion);
            return writer ? Leftover::Handled : Leftover::OtherFile;
        case modCompanion::Fit::Old:
            if (notice)
                *notice = texts::CompanionNotApplied(place.FilePath(), place.CompanionPath(),
                                                     texts::NotApplied::ForAnotherFile);
            return Leftover::OtherFile;
        case modCompanion::Fit::Other:
            if (!writer || !IsStale(companion.status))
                return Leftover::OtherFile;
            RemoveCompanion(place, companion);
            return Leftover::Handled;
        }
    }
    // A failed save left the file neither its old nor its new bytes and
    // marked its companion (see MarkNotWrittenSince): as long as the file was
    // not written since, a load leaves both and says so; a save replaces
    // them.
    if (fit == modCompanion::Fit::Other && notice) {
        struct stat now {};
        if (::fstat(file.fd.Get(), &now) == 0 && Nanoseconds(companion.status.st_mtim) > Nanoseconds(now.st_mtim)) {
            *notice = texts::NeitherOldNorNew(place.FilePath(), place.CompanionPath());
            return Leftover::Kept;
        }
    }
    if (fit == modCompanion::Fit::Old || fit == modCompanion::Fit::Mix) {
        bytes = companion.record->New().toByteArray();
        if (!writer)
            return Leftover::Read;
        // On a failure the companion stays for the next load: its times are
        // set around the overwrite, as the save's are, so that a file this
        // completion leaves cut off still counts as what its save left.
        const BytesLock lock(writeFd, int(deadline.remainingTime()));
        if (lock.Held())
            return Leftover::Busy;
        if (!lock.Taken())
            return Leftover::Pending;
        // Nothing is marked where the companion's name holds another entry
        // by now or the system refuses (as the save's own marks).
        const Descriptor looked = OpenIfSame(place, place.companionName, companion.status);
        auto touch = [&] {
            if (looked.Get() >= 0)
                ::futimens(looked.Get(), nullptr);
        };
        touch();
        const bool completed = Overwrite(place, file, bytes, false) && HoldsExactly(place, file, bytes);
        const int error = errno;
        touch();
        if (!completed) {
            errno = error;
            return Leftover::Pending;
        }
    }
    if (writer)
        RemoveCompanion(place, companion);
    return Leftover::Handled;
}

TryResult WriteCompanion(const Place& place, const Opened& file, QByteArrayView newBytes, QByteArrayView oldBytes,
                         Companion& written, Descriptor& held) {
    written = Companion();
    held.Reset(-1);
    QByteArray namedCopy;
    Descriptor fd(CreateTemporary(place, namedCopy, &file.status));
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
    if (status.st_gid != file.status.st_gid && ChangeOwner(fd.Get(), uid_t(-1), file.status.st_gid) != 0)
        mode &= ~mode_t(S_IRWXG);
    if (!WriteAll(fd.Get(), modCompanion::Encode(newBytes, oldBytes, file.identity)) || Sync(fd.Get()) != 0)
        return discard(errno);
    // Where the file system keeps no modes, the companion has what it gives
    // every file, as the settings file has.
    if (ChangeMode(fd.Get(), mode) != 0 || ::fstat(fd.Get(), &status) != 0)
        return discard(errno);
    if (!PlaceWithoutReplacing(fd.Get(), place, namedCopy, place.companionName)) {
        const int error = errno;
        discard(error);
        // An entry that came since the file's companion was settled.
        return error == EEXIST ? Stopped(BlockText(place, Inspect(place, file)))
                               : Failed(WriteOutcome::WriteFailed, error);
    }
    written.state = Companion::Found;
    written.status = status;
    // A companion whose name may not be on the disk does not protect the
    // file: the save fails before it touches a byte.
    if (!SyncFolder(place)) {
        const int error = errno;
        if (!RemoveCompanion(place, written))
            return Stopped(texts::CompanionLeftAfterFailure(place.FilePath(), place.CompanionPath(), error, errno));
        written = Companion();
        return Failed(WriteOutcome::WriteFailed, error);
    }
    held.Reset(fd.Release());
    return {};
}

}  // namespace modSettingsFile::detail
