#pragma once

#include <QString>
#include <functional>

// The file system's lock flag of a file or folder: the immutable attribute
// (FS_IMMUTABLE_FL, read with ioctl FS_IOC_GETFLAGS). False where the file
// system does not keep the flag, for a missing item and on any failure.
namespace FileLockFlag {

bool IsLocked(const QString& nativePath);
// Tests: answers in place of the file system (empty: the real test).
void SetTestForTests(std::function<bool(const QString& nativePath)> test);

}  // namespace FileLockFlag
