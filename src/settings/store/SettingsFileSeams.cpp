/*
 * Holds the process-wide state behind the settings file's test seams. Each accessor returns a
 * reference to a function-local static, so the value is made on first use and every part of the
 * unit reads and writes the same one. The SettingsFileTesting setters write that state, and the
 * newer ones also hand TestSeams::Remember a lambda that puts the starting value back. The two
 * Hold functions take locks through LockRange, so a test can act as another holder of the file.
 */
#include "settings/store/SettingsFileSeams.h"

#include "core/values/TestSeams.h"
#include "settings/store/SettingsFileLocks.h"

namespace modSettingsFile::detail {

SettingsFileTesting::WriteFunction& WriteSeam() {
    // Stays empty until SetWriteFunction stores a function; no reset is registered for it.
    static SettingsFileTesting::WriteFunction function;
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

bool& NfsLocks() {
    static bool nfs = false;
    return nfs;
}

// While this is non-zero, SystemLock fails every take with it as errno, but lets every release
// (F_UNLCK) through.
int& LockError() {
    static int error = 0;
    return error;
}

int& RestoreError() {
    static int error = 0;
    return error;
}

int& ReadError() {
    static int error = 0;
    return error;
}

// SetReadError sets this as the number of reads before the error, and its reset clears it together
// with ReadError.
int& ReadsBeforeError() {
    static int reads = 0;
    return reads;
}

int& ModeError() {
    static int error = 0;
    return error;
}

bool& UnnamedTemporaries() {
    static bool available = true;
    return available;
}

bool& TruncateRefusesGrowth() {
    static bool refuses = false;
    return refuses;
}

std::function<void(int fd)>& AfterRestoreSeam() {
    static std::function<void(int fd)> function;
    return function;
}

std::function<void()>& BeforeCompanionOpenSeam() {
    static std::function<void()> function;
    return function;
}

std::function<void()>& AfterWalkSeam() {
    static std::function<void()> function;
    return function;
}

// The defaults 2000 and 10000 are written again in the reset lambdas of SetLoadLockWaitMs and
// SetLoadDeadlineMs, so a change must be made in both places.
int& LoadLockWaitMs() {
    static int milliseconds = 2000;
    return milliseconds;
}

int& LoadDeadlineMs() {
    static int milliseconds = 10000;
    return milliseconds;
}

}  // namespace modSettingsFile::detail

using namespace modSettingsFile::detail;

namespace SettingsFileTesting {
// These four setters register no reset, so a value set in one test stays until something sets it
// again.
void SetWriteFunction(WriteFunction function) { WriteSeam() = std::move(function); }
void SetForceInPlace(bool force) { ForceInPlace() = force; }
void SetRetryWaitMs(int milliseconds) { RetryWaitMs() = milliseconds; }
void SetSyncToDisk(bool sync) { SyncToDisk() = sync; }
// The newer seams undo themselves at the end of every test.
void SetNfsLocks(bool nfs) {
    TestSeams::Remember("modSettingsFile.NfsLocks", [] { NfsLocks() = false; });
    NfsLocks() = nfs;
}
void SetLockError(int error) {
    TestSeams::Remember("modSettingsFile.LockError", [] { LockError() = 0; });
    LockError() = error;
}
void SetRestoreError(int error) {
    TestSeams::Remember("modSettingsFile.RestoreError", [] { RestoreError() = 0; });
    RestoreError() = error;
}
void SetReadError(int error, int after) {
    TestSeams::Remember("modSettingsFile.ReadError", [] {
        ReadError() = 0;
        ReadsBeforeError() = 0;
    });
    ReadError() = error;
    ReadsBeforeError() = after;
}
void SetModeError(int error) {
    TestSeams::Remember("modSettingsFile.ModeError", [] { ModeError() = 0; });
    ModeError() = error;
}
void SetUnnamedTemporaries(bool available) {
    // The reset goes back to true, this static's starting value, where the other flags fall back
    // to false.
    TestSeams::Remember("modSettingsFile.UnnamedTemporaries", [] { UnnamedTemporaries() = true; });
    UnnamedTemporaries() = available;
}
void SetTruncateRefusesGrowth(bool refuses) {
    TestSeams::Remember("modSettingsFile.TruncateRefusesGrowth", [] { TruncateRefusesGrowth() = false; });
    TruncateRefusesGrowth() = refuses;
}
void SetAfterRestore(std::function<void(int fd)> function) {
    TestSeams::Remember("modSettingsFile.AfterRestore", [] { AfterRestoreSeam() = {}; });
    AfterRestoreSeam() = std::move(function);
}
void SetLoadDeadlineMs(int milliseconds) {
    TestSeams::Remember("modSettingsFile.LoadDeadline", [] { LoadDeadlineMs() = 10000; });
    LoadDeadlineMs() = milliseconds;
}
void SetLoadLockWaitMs(int milliseconds) {
    TestSeams::Remember("modSettingsFile.LoadLockWait", [] { LoadLockWaitMs() = 2000; });
    LoadLockWaitMs() = milliseconds;
}
void SetBeforeCompanionOpen(std::function<void()> function) {
    TestSeams::Remember("modSettingsFile.BeforeCompanionOpen", [] { BeforeCompanionOpenSeam() = {}; });
    BeforeCompanionOpenSeam() = std::move(function);
}
void SetAfterWalk(std::function<void()> function) {
    TestSeams::Remember("modSettingsFile.AfterWalk", [] { AfterWalkSeam() = {}; });
    AfterWalkSeam() = std::move(function);
}
// Takes the one-byte file range without waiting. Only Taken gives true; Held, Unsupported and
// Failed all give false.
bool HoldFileLock(int fd, bool exclusive) {
    return LockRange(fd, Range::File, exclusive ? F_WRLCK : F_RDLCK, false) == Lock::Taken;
}
// Takes a shared lock on the bytes range without waiting, as a load reading beside a save does;
// only Taken gives true.
bool HoldBytesReadLock(int fd) {
    return LockRange(fd, Range::Bytes, F_RDLCK, false) == Lock::Taken;
}
}  // namespace SettingsFileTesting
