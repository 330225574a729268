/*
 * Tests the update bookkeeping kept in the settings store: key names that carry a platform suffix,
 * the due test for the next update check, the expected version and the check counter. Each case
 * builds an UpdateTestApp from INI text and then reads back the file bytes, so a case "writes"
 * when those bytes differ from the input. Update_IsNextCheckFaellig takes no store, so its tests
 * first install the app through ScopedApp. The other calls get the store passed in, or nullptr.
 */
#include <gtest/gtest.h>

#include "UpdateTestSupport.h"
#include "update/UpdateBookkeeping.h"

namespace {

// A store that refuses every write, whatever the file system says (CI runs as root).
class ReadOnlyStore : public CSettingsIni {
public:
    // Returning false makes the store read-only whatever the file's permissions are, so
    // Write_ExpectedVersion has to notice the refusal itself.
    bool IsWritable() override { return false; }
};

// Each settings key is the base name, then "_osx_", then the internal name, so "count" becomes
// "count_osx_service". The user location is expected to be null.
TEST(UpdateBookkeeping, KeyNamesCarryThePlatformSuffix) {
    EXPECT_EQ(UpdateBookkeeping::Update_InternalName(), QStringLiteral("service"));
    EXPECT_EQ(UpdateBookkeeping::Update_Settings_SetName(QStringLiteral("lastcheck")),
              QStringLiteral("lastcheck_osx_service"));
    EXPECT_EQ(UpdateBookkeeping::Update_Settings_SetName(QStringLiteral("count")), QStringLiteral("count_osx_service"));
    EXPECT_EQ(UpdateBookkeeping::Update_Settings_UserLoc(), nullptr);
}

// With no stored last check, the first test is not due. It stores today as yyyyMMdd, so 2024-02-18
// is written as 20240218, and that starts the interval.
TEST(UpdateBookkeeping, FirstTestStartsTheIntervalAndWritesToday) {
    UpdateTestApp app("[Update]\nCheckUpdate=30\n");
    AppAccess::ScopedApp scoped(&app);
    // The pinned clock is what makes the written date predictable.
    TestSupport::ScopedNow now(QDateTime(QDate(2024, 2, 18), QTime(15, 30, 12)));
    EXPECT_FALSE(UpdateBookkeeping::Update_IsNextCheckFaellig());
    EXPECT_TRUE(app.FileBytes().contains("lastcheck_osx_service=20240218")) << app.FileBytes().toStdString();
    // A second test the same day: not due, nothing new.
    EXPECT_FALSE(UpdateBookkeeping::Update_IsNextCheckFaellig());
}

TEST(UpdateBookkeeping, DueDateByInterval) {
    // Writes: today is stored as the last check.
    struct Case {
        const char* Name;
        QByteArray Ini;
        QDate Today;
        bool Due;
        bool Writes;
    };
    // Each case starts from a last check on 2024-01-20. With the default of 30 days, 2024-02-19 is
    // due (11 days left in January plus 19 is 30) and 2024-02-18 is not. A CheckUpdate of 0 or
    // less means 14 days, so 2024-02-03 is day 14 and is due. A zero date writes today without
    // being due. A last check in the future is neither due nor rewritten.
    const Case cases[] = {
        {"default 30, day before", "[Update]\nlastcheck_osx_service=20240120\n", QDate(2024, 2, 18), false, false},
        {"default 30, the day", "[Update]\nlastcheck_osx_service=20240120\n", QDate(2024, 2, 19), true, true},
        {"0 means 14, day 13", "[Update]\nlastcheck_osx_service=20240120\nCheckUpdate=0\n", QDate(2024, 2, 2), false,
         false},
        {"0 means 14, day 14", "[Update]\nlastcheck_osx_service=20240120\nCheckUpdate=0\n", QDate(2024, 2, 3), true,
         true},
        {"negative means 14", "[Update]\nlastcheck_osx_service=20240120\nCheckUpdate=-5\n", QDate(2024, 2, 3), true,
         true},
        {"one day", "[Update]\nlastcheck_osx_service=20240120\nCheckUpdate=1\n", QDate(2024, 1, 21), true, true},
        {"checked today", "[Update]\nlastcheck_osx_service=20240120\nCheckUpdate=1\n", QDate(2024, 1, 20), false,
         false},
        {"zero date counts as none", "[Update]\nlastcheck_osx_service=00000000\nCheckUpdate=1\n", QDate(2024, 1, 20),
         false, true},
        {"last check in the future", "[Update]\nlastcheck_osx_service=20250101\nCheckUpdate=1\n", QDate(2024, 6, 1),
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UpdateTestApp app(c.Ini);
        EXPECT_EQ(UpdateBookkeeping::IsNextCheckDue(app.Store().get(), c.Today), c.Due);
        const QByteArray stored = "lastcheck_osx_service=" + c.Today.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        // A change is found by comparing the whole file, so any rewrite counts, not only one that
        // touches the date key.
        const bool changed = app.FileBytes() != c.Ini;
        EXPECT_EQ(changed, c.Writes) << app.FileBytes().toStdString();
        if (c.Writes)
            EXPECT_TRUE(app.FileBytes().contains(stored)) << app.FileBytes().toStdString();
    }
}

// The app is built with false as its second argument, and every store call gets nullptr. None of
// these calls may fail, and the counter reads 0.
TEST(UpdateBookkeeping, NoStoreIsNeverDue) {
    UpdateTestApp app(QByteArray(), false);
    AppAccess::ScopedApp scoped(&app);
    EXPECT_FALSE(UpdateBookkeeping::Update_IsNextCheckFaellig());
    UpdateBookkeeping::Write_ExpectedVersion(nullptr, QStringLiteral("2024.2.0"));
    UpdateBookkeeping::Count_Increment(nullptr);
    EXPECT_EQ(UpdateBookkeeping::Count_Get(nullptr), 0);
}

// The counter goes from 4 to 5 under [Update]. The expected version is expected under
// [Application], a different section.
TEST(UpdateBookkeeping, ExpectedVersionAndCount) {
    UpdateTestApp app("[Update]\ncount_osx_service=4\n");
    UpdateBookkeeping::Write_ExpectedVersion(app.Store().get(), QStringLiteral("2024.10.0"));
    UpdateBookkeeping::Count_Increment(app.Store().get());
    const QByteArray bytes = app.FileBytes();
    EXPECT_TRUE(bytes.contains("[Application]")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("expectedversion_osx_service=2024.10.0")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("count_osx_service=5")) << bytes.toStdString();
}

// On a store that refuses writes, the file keeps its exact bytes and the key does not appear in
// memory either.
TEST(UpdateBookkeeping, ReadOnlyStoreGetsNoExpectedVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pedavo_Service.ini"));
    TestSupport::WriteFile(path, "[Application]\nEnv=1\n");
    ReadOnlyStore store;
    store.SetFile(FolderItem(path));
    store.Load();
    UpdateBookkeeping::Write_ExpectedVersion(&store, QStringLiteral("2024.10.0"));
    EXPECT_EQ(TestSupport::ReadFile(path), QByteArray("[Application]\nEnv=1\n"));
    EXPECT_EQ(
        store.AsString_ByNames(QStringLiteral("Application"), QStringLiteral("expectedversion_osx_service"), QString()),
        QString());
}

}  // namespace
