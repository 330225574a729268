/*
 * Tests for the application-object interfaces: the version data and build date of this build, the
 * default answers AppObjectBase gives through infApp, the registration of an application object in
 * AppAccess, and the sink that receives log lines. AppAccess and the log sink are global, so each
 * test puts back what it sets. Scoped registrations return to the object registered before them,
 * and the sink is set back to empty after use.
 */
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "app/interfaces/VersionData.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionData, ThisBuild) {
    const VersionData version = VersionData::ThisBuild();
    EXPECT_EQ(version.Major, 24);
    EXPECT_EQ(version.Minor, 1);
    EXPECT_EQ(version.Bug, 1);
    EXPECT_EQ(version.NonRelease, 0);
    EXPECT_EQ(version.StageCode, VersionData::kStageFinal);
    EXPECT_EQ(version.VersionText, QStringLiteral("2024.1.1"));
    EXPECT_EQ(version.ProductTitle, QStringLiteral("Pedavo Service Konfiguration"));
    EXPECT_FALSE(version.CompanyName.isEmpty());
}

// BuildDate must give a new object on each call. Changing the year of the first object must leave
// the second untouched, which the pointer comparison and the year check prove. The time zone is
// pinned so the calendar fields do not depend on the machine's zone.
TEST(VersionData, BuildDateIsAFreshValueEveryCall) {
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    const DateRef first = BuildDate();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->TotalSeconds(), 3792493146.0);
    EXPECT_EQ(first->Year(), 2024);
    EXPECT_EQ(first->Month(), 3);
    EXPECT_EQ(first->Day(), 5);
    EXPECT_EQ(first->Hour(), 14);
    EXPECT_EQ(first->Minute(), 19);
    EXPECT_EQ(first->Second(), 6);
    first->SetYear(1999);
    const DateRef second = BuildDate();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->Year(), 2024);
}

// The checks go through the infApp reference, so they see the answers callers of the interface
// get. The base object has no windows, settings or commands, so each query answers null, false or
// empty.
TEST(AppObjectBase, AnswersOfTheApplicationObject) {
    AppObjectBase app;
    infApp& face = app;
    EXPECT_EQ(face.ActiveWindow(), nullptr);
    EXPECT_EQ(face.AppWindow(), nullptr);
    EXPECT_FALSE(face.Cmd_Action(nullptr, 7));
    EXPECT_FALSE(face.Cmd_Refresh(nullptr));
    EXPECT_FALSE(face.Data_UpdateTrigger(QStringLiteral("a"), QStringLiteral("b"), 1, nullptr));
    EXPECT_TRUE(face.Edition().isEmpty());
    EXPECT_FALSE(face.IsAppStoreVersion());
    EXPECT_FALSE(face.IsDBHosting());
    EXPECT_FALSE(face.IsDevVersion());
    EXPECT_FALSE(face.IsTestsuiteVersion());
    EXPECT_EQ(face.Settings_App(), nullptr);
    EXPECT_EQ(face.Settings_User(), nullptr);
    EXPECT_EQ(face.Title(), QStringLiteral("Pedavo Service"));
    EXPECT_TRUE(face.Version_Caption().isEmpty());
    EXPECT_EQ(face.AppVersion().VersionText, QStringLiteral("2024.1.1"));
}

// A declined password dialog returns false and must neither clear nor overwrite its in-out
// arguments, so callers keep the values they passed in.
TEST(AppObjectBase, PasswordDialogLeavesItsArgumentsUnchanged) {
    AppObjectBase app;
    QString user = QStringLiteral("anna");
    QString password = QStringLiteral("geheim");
    qint64 code = 42;
    EXPECT_FALSE(app.Password_Dialog(user, password, code, nullptr));
    EXPECT_EQ(user, QStringLiteral("anna"));
    EXPECT_EQ(password, QStringLiteral("geheim"));
    EXPECT_EQ(code, 42);
}

// Only stage code 0 counts as a development build, and stages 1 to 3 do not. The stage is streamed
// into the failure message so a failing case names itself.
TEST(AppObjectBase, DevelopmentBuildsOnlyAreDevVersions) {
    for (qint64 stage : {0, 1, 2, 3}) {
        VersionData version = VersionData::ThisBuild();
        version.StageCode = stage;
        AppObjectBase app(version);
        EXPECT_EQ(app.IsDevVersion(), stage == 0) << stage;
    }
}

// ScopedApp registrations nest like a stack. Leaving the inner scope brings back the outer object,
// and leaving the outer one brings back null. The test expects nothing registered on entry, so a
// test that left an object registered would break it.
TEST(AppAccess, NoneUntilRegisteredAndRestoredAfterwards) {
    EXPECT_EQ(AppAccess::App(), nullptr);
    AppObjectBase app;
    {
        AppAccess::ScopedApp registered(&app);
        EXPECT_EQ(AppAccess::App(), &app);
        AppObjectBase inner;
        {
            AppAccess::ScopedApp nested(&inner);
            EXPECT_EQ(AppAccess::App(), &inner);
        }
        EXPECT_EQ(AppAccess::App(), &app);
    }
    EXPECT_EQ(AppAccess::App(), nullptr);
}

}  // namespace

// Locale and clock are pinned, so the prefix is the short German day.month.year form plus the time
// of the fixed moment, followed by a space and the text. Only the line logged while the sink is
// set arrives. The lines before and after it go nowhere, and the boolean argument does not change
// the format.
TEST(AppObjectBase, LogLinesReachTheSinkWithDateAndTime) {
    TestSupport::ScopedLocale locale("de_DE");
    TestSupport::ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    AppObjectBase app;
    app.Log("ohne Senke", false);  // no sink: written nowhere, no failure
    QStringList lines;
    AppObjectBase::SetLogSink([&](const QString& line) { lines << line; });
    app.Log("CURL: libcurl.so.4", true);
    AppObjectBase::SetLogSink({});
    app.Log("danach", false);
    EXPECT_EQ(lines, QStringList{"05.03.24 07:08:09 CURL: libcurl.so.4"});
}
