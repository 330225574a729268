#pragma once

#include <fcntl.h>

// The locks of the settings file: open file description locks (which NFS
// passes on to its server) on two disjoint ranges of the file.
namespace modSettingsFile::detail {

// How long a save waits for another instance's save of the same file, and a
// load for the lock, before it gives up (a save then counts as not opened
// and is tried again; a load reads beside the live save).
constexpr int kSaveLockWaitMs = 1000;

// The two lock ranges of a file: its lock (one byte far past any content)
// and its bytes (from the start up to that byte). Disjoint, so that taking
// or releasing one never changes the other, even where both are locks of one
// owner.
constexpr off_t kFileLockAt = off_t(1) << 62;
enum class Range { File, Bytes };

enum class Lock {
    Taken,
    Held,         // another holder has it
    Unsupported,  // the file system gives no locks (errno: NFS without a lock service, a FUSE server
                  // that rejects them, a system without open file description locks)
    Failed,       // any other refusal (errno): no lock to rely on
};

// Takes (F_RDLCK, F_WRLCK) or releases (F_UNLCK) the range as an open file
// description lock, waiting for another holder when `wait` is set.
Lock LockRange(int fd, Range range, short type, bool wait);

void Unlock(int fd, Range range);

// Takes the range, waiting up to `milliseconds` for its holder.
Lock LockWithin(int fd, Range range, short type, int milliseconds);

// Holds the lock on the file's bytes for a change of them. Loads that read
// beside the file's lock holder share it for the time of a read; one that is
// stopped meanwhile holds it for good, so the wait for it is bounded.
class BytesLock {
public:
    BytesLock(int fd, int milliseconds);
    ~BytesLock();
    BytesLock(const BytesLock&) = delete;
    BytesLock& operator=(const BytesLock&) = delete;
    bool Taken() const { return eeLock == Lock::Taken; }
    // Still held by a reader when the wait ended.
    bool Held() const { return eeLock == Lock::Held; }

private:
    int eiFd;
    Lock eeLock;
};

}  // namespace modSettingsFile::detail
