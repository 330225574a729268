/*
 * Keeps the self-update's bookkeeping in the application's settings store: date of the last check,
 * download count and the expected version. Keys are built by Update_Settings_SetName from a base
 * name plus the target and "service" suffix; only the CheckUpdate interval key is read without it.
 * Every writer saves at once. IsNextCheckDue is the one reader that also writes: it stores today
 * on a first test and on every due answer.
 */
#include "UpdateBookkeeping.h"

#include "app/interfaces/AppAccess.h"
#include "core/values/Date.h"
#include "core/values/Environment.h"
#include "settings/CSettings.h"
#include "system/modSystem.h"

namespace UpdateBookkeeping {

namespace {

const QString kSectionUpdate = QStringLiteral("Update");
const QString kSectionApplication = QStringLiteral("Application");

// A missing date or one with zero total seconds gives an invalid QDate, which IsNextCheckDue
// treats as no last check at all.
QDate ToQDate(const DateRef& date) {
    if (!date || date->TotalSeconds() == 0)
        return {};
    return QDate(date->Year(), date->Month(), date->Day());
}

}  // namespace

QString Update_InternalName() {
    return QStringLiteral("service");
}

QString Update_Settings_SetName(const QString& name) {
    // Only the suffix is cleaned: blanks are removed and it is lower-cased. The base name is kept
    // as given, so "lastCheck" keeps its capital C.
    QString suffix = modSystem::App_Target() + QLatin1Char('_') + Update_InternalName();
    suffix.remove(QLatin1Char(' '));
    return name + QLatin1Char('_') + suffix.toLower();
}

std::shared_ptr<CSettings> Update_Settings_App() {
    infApp* app = AppAccess::App();
    return app ? app->Settings_App() : nullptr;
}

std::shared_ptr<CSettings> Update_Settings_UserLoc() {
    // Always null.
    return nullptr;
}

void LastCheck_Write(CSettings* store, const QDate& today) {
    if (!store)
        return;
    // Only year, month and day of today are stored.
    store->SetAsDateTime_ByNames(kSectionUpdate, Update_Settings_SetName(QStringLiteral("lastcheck")),
                                 Date::Create(today.year(), today.month(), today.day()));
    (void)store->Save();
}

bool IsNextCheckDue(CSettings* store, const QDate& today) {
    if (!store)
        return false;
    const QDate last = ToQDate(
        store->AsDateTime_ByNames(kSectionUpdate, Update_Settings_SetName(QStringLiteral("lastcheck")), nullptr));
    if (!last.isValid()) {
        LastCheck_Write(store, today);
        return false;
    }
    if (last == today)
        return false;
    // CheckUpdate has no suffix and is shared as it stands. Example: last check 1 March with
    // interval 30 is not due on 30 March and is due from 31 March on. An interval of 0 or less
    // counts as 14.
    qint64 interval = store->AsInteger_ByNames(kSectionUpdate, QStringLiteral("CheckUpdate"), 30);
    if (interval < 1)
        interval = 14;
    if (today < last.addDays(interval))
        return false;
    LastCheck_Write(store, today);
    return true;
}

bool Update_IsNextCheckFaellig() {
    const std::shared_ptr<CSettings> store = Update_Settings_App();
    // Only the date part of Environment::Now() counts, so several tests on one day give at most
    // one due answer.
    return IsNextCheckDue(store.get(), Environment::Now().date());
}

void Write_ExpectedVersion(CSettings* store, const QString& version) {
    // Only this writer checks IsWritable; the others write whenever a store is given.
    if (!store || !store->IsWritable())
        return;
    store->SetAsString_ByNames(kSectionApplication, Update_Settings_SetName(QStringLiteral("expectedversion")),
                               version);
    (void)store->Save();
}

qint64 Count_Get(CSettings* store) {
    return store ? store->AsInteger_ByNames(kSectionUpdate, Update_Settings_SetName(QStringLiteral("count")), 0) : 0;
}

void Count_Increment(CSettings* store) {
    if (!store)
        return;
    // Reads the current count (0 when missing) and stores it plus one.
    store->SetAsInteger_ByNames(kSectionUpdate, Update_Settings_SetName(QStringLiteral("count")), Count_Get(store) + 1);
    (void)store->Save();
}

}  // namespace UpdateBookkeeping
