#pragma once

#include "settings/store/modSettingsFile.h"

#include <functional>

// The state behind the test seams of the settings file (SettingsFileTesting
// in modSettingsFile.h sets it). Read by the parts of the settings file
// unit only.
namespace modSettingsFile::detail {

SettingsFileTesting::WriteFunction& WriteSeam();
bool& ForceInPlace();
int& RetryWaitMs();
bool& SyncToDisk();
bool& NfsLocks();
int& LockError();
int& RestoreError();
int& ReadError();
int& ReadsBeforeError();
int& ModeError();
bool& UnnamedTemporaries();
bool& TruncateRefusesGrowth();
std::function<void(int fd)>& AfterRestoreSeam();
std::function<void()>& BeforeCompanionOpenSeam();
std::function<void()>& AfterWalkSeam();
int& LoadLockWaitMs();
int& LoadDeadlineMs();

}  // namespace modSettingsFile::detail
