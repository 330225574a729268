#include "settings/store/modSettingsFile.h"

#include "settings/store/SettingsFileCompanion.h"
#include "settings/store/SettingsFileCopies.h"
#include "settings/store/SettingsFileIo.h"
#include "settings/store/SettingsFileLocks.h"
#include "settings/store/SettingsFilePath.h"
#include "settings/store/SettingsFileSeams.h"
#include "settings/store/SettingsFileTexts.h"
#include "system/FileHelpers.h"

#include <QFileInfo>
#include <QThread>

#include <fcntl.h>

// The save of the settings file: by rename where it may, else in place with
// a companion (see modSettingsFile.h).

using namespace modSettingsFile::detail;
namespace texts = modSettingsFile::texts;

namespace {

// What the file holds, read back (ReadAgain), to a save of `bytes` over `old`.
modCompanion::Fit FitNow(const Place& place, const Opened& file, const QByteArray& bytes, const QByteArray& old) {
    QByteArray content;
    const std::optional<modCompanion::Record> record = modCompanion::Parse(modCompanion::Encode(bytes, old, {}));
    if (!record || !ReadAgain(place, file, content))
        return modCompanion::Fit::Other;
    return modCompanion::FitOf(*record, content);
}

// Rewrites the existing file in place, its lock held on `file` (open for
// writing): it is never shortened before all new bytes are in it, and gets
// its old bytes back when the writing fails. What a killed save left is dealt
// with first; the complete new bytes go to the companion before the file is
// touched (see WriteCompanion); only where the folder refuses new files is
// the file overwritten without one. A load reading beside that keeps the
// file's bytes past the deadline fails the save, and so does a file system
// that gives no locks (`locked` false): without them no one would keep
// another instance out of the file while it is a mix. Success only once the
// file, read back, holds the new bytes (HoldsExactly): the overwrite's calls
// may all answer success while the bytes went elsewhere.
TryResult WriteInPlace(const Place& place, const Opened& file, const QByteArray& bytes, bool locked) {
    if (!locked)
        return Stopped(texts::InPlaceWithoutLocks(place.FilePath()));
    const QDeadlineTimer deadline(LoadDeadlineMs());
    QByteArray old;
    if (!ReadContent(file.fd.Get(), old))
        return Failed(WriteOutcome::OpenFailed, errno);
    const Companion left = Inspect(place, file);
    switch (Settle(place, file, left, file.fd.Get(), old, nullptr, deadline)) {
    case Leftover::Foreign:
    case Leftover::OtherFile:
    case Leftover::Kept:  // only where a notice is asked for
        return Stopped(BlockText(place, left));
    case Leftover::Pending:
        return Failed(WriteOutcome::WriteFailed, errno);
    case Leftover::Busy:
        return Stopped(texts::ReadersStall(place.FilePath()));
    case Leftover::None:
    case Leftover::Handled:
    case Leftover::Read:
        break;
    }
    Companion companion;
    Descriptor held;  // closed only after the companion is dealt with (declared before anything that removes it)
    if (const TryResult result = WriteCompanion(place, file, bytes, old, companion, held);
        result.outcome != WriteOutcome::Done)
        return result;
    // A failed save whose companion stays would be completed by the next load:
    // it says so.
    auto withdraw = [&](TryResult failed, int error) {
        if (companion.state == Companion::Found && !RemoveCompanion(place, companion))
            return Stopped(texts::CompanionLeftAfterFailure(place.FilePath(), place.CompanionPath(), error, errno));
        return failed;
    };
    const int fd = file.fd.Get();
    {
        const BytesLock lock(fd, int(deadline.remainingTime()));
        if (!lock.Taken()) {
            const int error = errno;
            return lock.Held() ? withdraw(Stopped(texts::ReadersStall(place.FilePath())), 0)
                               : withdraw(Failed(WriteOutcome::WriteFailed, error), error);
        }
        // The companion's times follow the writes into the file: a file
        // modified much later may have been changed by someone else
        // (ModifiedPastReach).
        auto mark = [&] {
            if (held.Get() >= 0)
                ::futimens(held.Get(), nullptr);
        };
        mark();
        const bool overwritten = Overwrite(place, file, bytes, true);
        mark();
        const bool unconfirmed = overwritten && !HoldsExactly(place, file, bytes);
        if (!overwritten || unconfirmed) {
            const int error = errno;
            // The bytes are written through the name (OpenAgain): a file put
            // at it meanwhile is not this save's, nor is its companion's
            // record for it.
            if (!StillNamed(place, file)) {
                if (companion.state == Companion::Found)
                    RemoveCompanion(place, companion);
                return Stopped(texts::ReplacedWhileSaving(place.FilePath()));
            }
            const bool kept = companion.state == Companion::Found;
            // Only where the new bytes are not all in place are the old ones
            // put back (with the new bytes kept, when only the flush failed,
            // putting the old ones back could not keep the file a mix the
            // companion fits at every moment). What the file holds then
            // counts only as read back: a file system may report writes it
            // did not keep.
            modCompanion::Fit now = FitNow(place, file, bytes, old);
            int restoreError = 0;
            if (now != modCompanion::Fit::New) {
                if (!Restore(place, file, old))
                    restoreError = errno;
                mark();
                now = FitNow(place, file, bytes, old);
            }
            switch (now) {
            case modCompanion::Fit::New:
                // The save failed: no load may complete it later. (With the
                // new bytes kept, a companion left would change nothing.)
                RemoveCompanion(place, companion);
                return Failed(WriteOutcome::WriteFailed, error);
            case modCompanion::Fit::Old:
                return withdraw(unconfirmed ? Stopped(texts::NotKeptAsWritten(place.FilePath()))
                                            : Failed(WriteOutcome::WriteFailed, error),
                                error);
            case modCompanion::Fit::Mix:
                return Stopped(texts::RestoreFailed(place.FilePath(), error, restoreError != 0 ? restoreError : EIO,
                                                    kept));
            case modCompanion::Fit::Other:
                break;
            }
            // Neither old nor new: the companion stays with both, marked so
            // that the next load says so rather than take the file for one
            // written since.
            if (kept)
                MarkNotWrittenSince(held.Get(), fd);
            return Stopped(texts::LeftNeitherOldNorNew(place.FilePath(), kept ? place.CompanionPath() : QString(),
                                                       error));
        }
    }
    // The bytes count only in the file at that name. The companion is this
    // file's, whose lock is held: it goes either way. One that cannot be
    // removed fits the file as its new bytes, as after a save killed right
    // here: the next load of a writer removes it and changes nothing.
    const bool named = StillNamed(place, file);
    if (companion.state == Companion::Found)
        RemoveCompanion(place, companion);
    return named ? TryResult{} : Stopped(texts::ReplacedWhileSaving(place.FilePath()));
}

// Writes a complete file beside the target and renames it over the target
// (`old`, its lock held; none for a new file, which must not exist by then):
// the target is the old or the new complete file at every moment. The new
// file gets `mode` and the owner and group (-1: what the folder gives),
// judged on what the new copy got (a set-group-ID folder gives it the
// folder's group). Falls back to WriteInPlace where the folder refuses
// new files or the owner cannot be given, as long as the old file is open
// for writing. Where the file system gives no locks (`locked` false), the
// rename goes on without them: a reader sees one whole file or the other.
TryResult WriteByRename(const Place& place, const Opened* old, bool oldWritable, bool locked, const QByteArray& bytes,
                        mode_t mode, uid_t owner, gid_t group) {
    QByteArray namedCopy;
    Descriptor fd(CreateTemporary(place, namedCopy, old ? &old->status : nullptr));
    if (fd.Get() < 0) {
        const int error = errno;
        if (old && oldWritable && RefusesNewFiles(error))
            return WriteInPlace(place, *old, bytes, locked);
        return Failed(old ? WriteOutcome::WriteFailed : WriteOutcome::OpenFailed, error);
    }
    auto discard = [&](WriteOutcome outcome, int error) {
        fd.Close();
        if (!namedCopy.isEmpty())
            ::unlinkat(place.folder.Get(), namedCopy.constData(), 0);
        return Failed(outcome, error);
    };
    // A file system that keeps no owners (or no modes) gives the new file what
    // it gives every file, as it gave the old one.
    struct stat copy {};
    if (::fstat(fd.Get(), &copy) != 0)
        return discard(WriteOutcome::OpenFailed, errno);
    owner = copy.st_uid != owner ? owner : uid_t(-1);
    group = copy.st_gid != group ? group : gid_t(-1);
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ChangeOwner(fd.Get(), owner, group) != 0) {
        const TryResult failed = discard(WriteOutcome::OpenFailed, errno);
        return old && oldWritable ? WriteInPlace(place, *old, bytes, locked) : failed;
    }
    if (!WriteAll(fd.Get(), bytes) || Sync(fd.Get()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    // The file's own mode only now: until here only this process, and those
    // who may read the old file, may read it.
    if (ChangeMode(fd.Get(), mode) != 0) {
        const TryResult failed = discard(WriteOutcome::OpenFailed, errno);
        return old && oldWritable ? WriteInPlace(place, *old, bytes, locked) : failed;
    }
    if (!old) {
        // A new file takes the name only where nothing lies yet; a file that
        // came into being meanwhile is saved under its lock.
        // Its bytes are in place once it has the name; where the folder could
        // not be flushed the save still fails, as a file whose flush failed.
        if (PlaceWithoutReplacing(fd.Get(), place, namedCopy, place.name))
            return SyncFolder(place) ? TryResult{} : Failed(WriteOutcome::WriteFailed, errno);
        const int error = errno;
        discard(WriteOutcome::WriteFailed, error);
        return error == EEXIST ? Restart() : Failed(WriteOutcome::WriteFailed, error);
    }
    if (namedCopy.isEmpty() && !NameTemporary(fd.Get(), place, namedCopy))
        return discard(WriteOutcome::WriteFailed, errno);
    // Without locks nothing keeps another writer out while the copy is
    // written: a file changed since it was opened (and read) is saved again
    // from the start, on what it holds now.
    if (!locked && !UnchangedSince(place, old->status)) {
        discard(WriteOutcome::WriteFailed, 0);
        return Restart();
    }
    if (::renameat(place.folder.Get(), namedCopy.constData(), place.folder.Get(), place.name.constData()) != 0)
        return discard(WriteOutcome::WriteFailed, errno);
    namedCopy.clear();
    fd.Close();
    // No companion at the name may apply to the bytes just saved, whatever
    // file its record names: one a killed save left for the file just
    // replaced, one copied along with the folder, one of an earlier file. Only
    // a live save's stays (a save in place of the new file that began after
    // the rename holds its companion's lock), and anything that is no record
    // (a user's own file at that name) is not this program's to remove.
    const Companion left = Inspect(place, *old, true);
    const bool counts = left.state == Companion::Found || left.state == Companion::OtherFile;
    if (counts && !left.live && !RemoveCompanion(place, left)) {
        // For the new file it names another one: only where the new bytes are
        // a strict mix of its bytes would the next load apply it (see Settle).
        const int error = errno;
        if (modCompanion::FitOf(*left.record, bytes) == modCompanion::Fit::Mix)
            return Stopped(texts::CompanionNotRemoved(place.FilePath(), place.CompanionPath(), error));
    }
    return SyncFolder(place) ? TryResult{} : Failed(WriteOutcome::WriteFailed, errno);
}

// One try to write the file: a new file is created complete (kModeSecretFile),
// an existing one replaced by rename keeping its mode and owner, or rewritten
// in place where it must be (see WriteByRename), always under its lock.
// With `compose`, the bytes are composed from the file's content as it is
// under the lock (what a killed save's companion makes of it), or from none
// where there is no file.
TryResult WriteOnce(const QString& requestedPath, const modSettingsFile::ComposeFunction* compose, QByteArray& bytes,
                    const std::optional<modSettingsFile::FolderIdentity>& expected) {
    // Write through a symbolic link to its target, so that the link stays.
    Place place;
    QString refusal;
    switch (ReachPlace(requestedPath, true, place, refusal)) {
    case PathOutcome::Opened:
        break;
    case PathOutcome::Refused:
        return Stopped(refusal);
    case PathOutcome::NoFile:
    case PathOutcome::Failed: {
        const int error = errno;
        return {WriteOutcome::OpenFailed, error,
                texts::FolderUnwritable(requestedPath, QFileInfo(requestedPath).absolutePath(), error)};
    }
    }
    if (expected) {
        struct stat folder {};
        if (::fstat(place.folder.Get(), &folder) != 0 ||
            modSettingsFile::FolderIdentity{quint64(folder.st_dev), quint64(folder.st_ino)} != *expected)
            return Stopped(texts::FolderChanged(place.folderPath));
    }
    Opened file;
    bool writable = OpenFile(place, O_RDWR, file);
    if (!writable && (errno == EACCES || errno == EPERM))
        OpenFile(place, O_RDONLY, file);  // its owner may still replace it
    QString refused;
    if (file.fd.Get() < 0) {
        if (errno == ELOOP)
            return Stopped(LinkAtName(place, true));
        if (errno != ENOENT)
            return Failed(WriteOutcome::OpenFailed, errno);
        std::optional<QByteArray> none;
        if (compose && !(*compose)(none, bytes, refused))
            return Stopped(refused);
        return WriteByRename(place, nullptr, false, true, bytes, mode_t(modFiles::kModeSecretFile), uid_t(-1),
                             gid_t(-1));
    }
    if (!S_ISREG(file.status.st_mode))
        return Failed(WriteOutcome::OpenFailed, S_ISDIR(file.status.st_mode) ? EISDIR : EINVAL);
    // The file's lock, exclusive on a descriptor open for writing (a save of a
    // file this user may only read shares it with loads). Where the file
    // system gives none, only a save in place needs it.
    bool locked = true;
    switch (LockWithin(file.fd.Get(), Range::File, writable ? F_WRLCK : F_RDLCK, kSaveLockWaitMs)) {
    case Lock::Taken:
        break;
    case Lock::Unsupported:
        locked = false;
        break;
    case Lock::Held:
        return {WriteOutcome::OpenFailed, EWOULDBLOCK, texts::HeldByAnotherInstance(place.FilePath())};
    case Lock::Failed:
        return Stopped(texts::SaveLockRefused(place.FilePath(), errno));
    }
    if (!StillNamed(place, file))
        return Restart();
    if (compose) {
        std::optional<QByteArray> current(std::in_place);
        if (!ReadContent(file.fd.Get(), *current))
            return Stopped(texts::UnreadableAtSave(place.FilePath(), errno));
        // Without a descriptor to write, settling only reads: a killed save's
        // companion that applies gives the content, the file stays as it is.
        // Where a load would keep the companion with the file (a failed save
        // left it neither old nor new, or it is torn or old but was modified
        // long after), the changes go onto the old bytes that companion kept,
        // the last content a save completed.
        const Companion left = Inspect(place, file);
        QString notice;
        if (Settle(place, file, left, -1, *current, &notice, QDeadlineTimer(LoadDeadlineMs())) == Leftover::Kept)
            *current = left.record->Old().toByteArray();
        if (!(*compose)(current, bytes, refused))
            return Stopped(refused);
    }
    // The file is shared with the service program: when another user owns it
    // and that owner cannot be given to a new file, rewrite it in place.
    if (ForceInPlace() || (file.status.st_uid != ::geteuid() && ::geteuid() != 0)) {
        if (!writable)
            return Failed(WriteOutcome::OpenFailed, EACCES);
        return WriteInPlace(place, file, bytes, locked);
    }
    return WriteByRename(place, &file, writable, locked, bytes, file.status.st_mode & 07777, file.status.st_uid,
                         file.status.st_gid);
}

// Whether another try may find what failed the open changed: another
// instance's lock released, or a passing shortage. Missing rights, a missing
// folder, a full disk and the like stay as they are.
bool RetryMayHelp(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case EBUSY:
    case ETXTBSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ESTALE:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace modSettingsFile {

namespace {

bool WriteTries(const QString& path, const ComposeFunction* compose, QByteArray& bytes, QString& errorText,
                const std::optional<FolderIdentity>& folder) {
    constexpr int kTries = 5;
    errorText.clear();
    int restarts = 0;
    for (int attempt = 1; attempt <= kTries;) {
        const TryResult result = WriteOnce(path, compose, bytes, folder);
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
            errorText = texts::ReplacedAllTheTime(path);
            return false;
        case WriteOutcome::OpenFailed:
            errorText = result.text.isEmpty() ? modFiles::SystemErrorText(result.error) : result.text;
            if (!RetryMayHelp(result.error))
                return false;
            if (attempt < kTries && RetryWaitMs() > 0)
                QThread::msleep(static_cast<unsigned long>(attempt * RetryWaitMs()));
            break;
        }
        ++attempt;
    }
    return false;
}

}  // namespace

bool File_Write(const QString& path, const QByteArray& bytes, QString& errorText,
                const std::optional<FolderIdentity>& folder) {
    QByteArray written = bytes;
    return WriteTries(path, nullptr, written, errorText, folder);
}

bool File_Write(const QString& path, const ComposeFunction& compose, QString& errorText,
                const std::optional<FolderIdentity>& folder) {
    QByteArray bytes;
    return WriteTries(path, &compose, bytes, errorText, folder);
}

}  // namespace modSettingsFile
