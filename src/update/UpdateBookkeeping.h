#pragma once

#include <QDate>
#include <QString>
#include <memory>

class CSettings;

// What the self-update keeps between runs in the service's settings file:
// the date of the last check and the number of completed downloads in
// [Update], the version an installation is expected to bring in
// [Application]. The keys that belong to this program carry the suffix
// "_<platform>_service" (lower case, no blanks): "lastcheck_osx_service".
// Every write is saved at once; the result of saving is not looked at.
namespace UpdateBookkeeping {

// "service".
QString Update_InternalName();
// name + "_" + App_Target() + "_" + Update_InternalName(), blanks removed,
// the suffix in lower case: "lastcheck" -> "lastcheck_osx_service".
QString Update_Settings_SetName(const QString& name);
// The application's settings store; none before the application has bound one.
std::shared_ptr<CSettings> Update_Settings_App();
// The per-user store: none in this program.
std::shared_ptr<CSettings> Update_Settings_UserLoc();

// Whether the periodic check is due today (Environment::Now()). Without a
// store: false. Without a stored last check (or the zero date): today is
// stored and the answer is false, so the first test starts the interval.
// A check today: false. Otherwise due once today reaches the last check plus
// [Update] CheckUpdate days (default 30, below 1 counts as 14); a due answer
// stores today as the last check.
bool Update_IsNextCheckFaellig();
// The same on a given store and day (tests and callers with a store at hand).
bool IsNextCheckDue(CSettings* store, const QDate& today);

// Stores the version under [Application] expectedversion_osx_service and
// saves; nothing without a store or when the store cannot be written.
void Write_ExpectedVersion(CSettings* store, const QString& version);

// [Update] count_osx_service, default 0; Count_Increment adds 1 and saves.
qint64 Count_Get(CSettings* store);
void Count_Increment(CSettings* store);
// Stores today as the last check and saves.
void LastCheck_Write(CSettings* store, const QDate& today);

}  // namespace UpdateBookkeeping
