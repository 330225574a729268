/*
 * Checks how WindowPositions saves a window's geometry into a CSettings store and reads it back,
 * using two fake screens. A value is x;y;w;h;screen with x and y relative to the screen of that
 * index. A value can also be x+parent;y+parent;w;h relative to a parent on the same screen.
 * Fixed-size windows leave w and h empty. Read returns false and leaves the window as it was when
 * the value is missing or cannot be used.
 */
#include "settings/CSettings.h"
#include "settings/WindowPositions.h"

#include "support/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace WindowPositions;

// Two screens side by side; windows are placed without being shown.
class WindowPos : public ::testing::Test {
protected:
    // Screen 0 starts at x=0 and screen 1 at x=1920, so the window at (2040, 80) lies on screen 1.
    void SetUp() override {
        Placement::SetScreensForTests({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
        eoWindow.resize(640, 480);
        eoWindow.move(1920 + 120, 80);
    }
    // Clears the screens set in SetUp.
    void TearDown() override { Placement::SetScreensForTests({}); }
    // Reads the raw stored value for a window name under the window section.
    QString Stored(const QString& name) { return eoStore.AsString(QStringLiteral("window=") + name); }

    CSettings eoStore;
    QWidget eoWindow;
};

TEST_F(WindowPos, SavesPositionSizeAndScreen) {
    WindowPos_Save(eoStore, &eoWindow, nullptr, QStringLiteral("dlgTest"));
    // 2040 minus screen 1's left edge of 1920 gives the stored 120.
    EXPECT_EQ(Stored(QStringLiteral("dlgtest")), QStringLiteral("120;80;640;480;1"));
    EXPECT_TRUE(eoStore.IsModified);
}

TEST_F(WindowPos, AFixedSizeWindowKeepsNoSize) {
    eoWindow.setFixedSize(640, 480);
    WindowPos_Save(eoStore, &eoWindow, nullptr, QStringLiteral("fest"));
    EXPECT_EQ(Stored(QStringLiteral("fest")), QStringLiteral("120;80;;;1"));
}

TEST_F(WindowPos, TheClassNameIsTheDefaultKey) {
    WindowPos_Save(eoStore, &eoWindow, nullptr, QString());
    EXPECT_EQ(Stored(QStringLiteral("QWidget")), QStringLiteral("120;80;640;480;1"));
}

TEST_F(WindowPos, RelativeToAParentOnTheSameScreen) {
    QWidget parent;
    parent.resize(800, 600);
    parent.move(1920 + 90, 40);
    WindowPos_Save(eoStore, &eoWindow, &parent, QStringLiteral("kind"));
    // Both widgets are on screen 1, so offsets are stored: 2040-2010=30 and 80-40=40, with no
    // screen index.
    EXPECT_EQ(Stored(QStringLiteral("kind")), QStringLiteral("30+parent;40+parent;640;480"));

    // The parent moved: the window follows it.
    parent.move(1920 + 300, 200);
    eoWindow.move(0, 0);
    EXPECT_TRUE(WindowPos_Read(eoStore, &eoWindow, &parent, QStringLiteral("kind")));
    // The parent is now at (2220, 200), and adding the offsets (30, 40) gives (2250, 240).
    EXPECT_EQ(eoWindow.pos(), QPoint(1920 + 330, 240));
    // Without a parent such a value cannot be used.
    EXPECT_FALSE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("kind")));
}

TEST_F(WindowPos, AParentOnAnotherScreenGivesScreenCoordinates) {
    QWidget parent;
    parent.resize(800, 600);
    parent.move(100, 100);
    WindowPos_Save(eoStore, &eoWindow, &parent, QStringLiteral("kind"));
    // The parent is on screen 0 and the window on screen 1, so screen coordinates are stored
    // instead of offsets.
    EXPECT_EQ(Stored(QStringLiteral("kind")), QStringLiteral("120;80;640;480;1"));
}

// A zero-width parent, a window 99 wide, or no window at all each leave the value empty.
TEST_F(WindowPos, NothingIsStoredForTinyWindowsOrParents) {
    QWidget flat;
    flat.resize(0, 300);
    WindowPos_Save(eoStore, &eoWindow, &flat, QStringLiteral("a"));
    eoWindow.resize(99, 300);
    WindowPos_Save(eoStore, &eoWindow, nullptr, QStringLiteral("b"));
    WindowPos_Save(eoStore, nullptr, nullptr, QStringLiteral("c"));
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(Stored(QLatin1String(name)), QString()) << name;
}

// Width 100 passes the save check, but the read applies only the position. 120 on screen 1 gives
// x=2040, and the size stays 500×400.
TEST_F(WindowPos, ASizeOfHundredIsStoredButNotApplied) {
    eoWindow.resize(100, 300);
    WindowPos_Save(eoStore, &eoWindow, nullptr, QStringLiteral("schmal"));
    EXPECT_EQ(Stored(QStringLiteral("schmal")), QStringLiteral("120;80;100;300;1"));
    eoWindow.resize(500, 400);
    eoWindow.move(10, 10);
    EXPECT_TRUE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("schmal")));
    EXPECT_EQ(eoWindow.size(), QSize(500, 400));
    EXPECT_EQ(eoWindow.pos(), QPoint(1920 + 120, 80));
}

TEST_F(WindowPos, RoundTripOnTheSameScreen) {
    WindowPos_Save(eoStore, &eoWindow, nullptr, QStringLiteral("rund"));
    eoWindow.resize(300, 200);
    eoWindow.move(5, 5);
    EXPECT_TRUE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("rund")));
    EXPECT_EQ(QRect(eoWindow.pos(), eoWindow.size()), QRect(1920 + 120, 80, 640, 480));
}

TEST_F(WindowPos, AScreenThatIsGoneLeavesTheWindowAlone) {
    // Only indexes 0 and 1 exist, so 2 and -1 name no screen.
    for (const char* value : {"120;80;640;480;2", "120;80;640;480;-1"}) {
        SCOPED_TRACE(value);
        eoStore.SetAsString(QStringLiteral("window=weg"), QLatin1String(value));
        EXPECT_FALSE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("weg")));
        EXPECT_EQ(QRect(eoWindow.pos(), eoWindow.size()), QRect(1920 + 120, 80, 640, 480));
        EXPECT_EQ(Stored(QStringLiteral("weg")), QLatin1String(value));  // kept for the next try
    }
}

TEST_F(WindowPos, FewerThanFiveFieldsAreAbsoluteCoordinates) {
    eoStore.SetAsString(QStringLiteral("window=alt"), QStringLiteral("300;200;700;500"));
    EXPECT_TRUE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("alt")));
    EXPECT_EQ(QRect(eoWindow.pos(), eoWindow.size()), QRect(300, 200, 700, 500));
}

TEST_F(WindowPos, SizesKeepToTheWindowsLimits) {
    eoWindow.setMinimumSize(400, 300);
    eoWindow.setMaximumSize(800, 600);
    // The width of 200 is raised to the minimum of 400, and the height of 900 is capped at the
    // maximum of 600.
    eoStore.SetAsString(QStringLiteral("window=grenzen"), QStringLiteral("10;10;200;900;0"));
    EXPECT_TRUE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("grenzen")));
    EXPECT_EQ(eoWindow.size(), QSize(400, 600));
}

TEST_F(WindowPos, AMissingValueIsRememberedAsAnEmptyDefault) {
    EXPECT_FALSE(eoStore.Section_Exists(QStringLiteral("window")));
    // A read of a missing value creates the window section but leaves IsModified false. A null
    // window also yields false.
    EXPECT_FALSE(WindowPos_Read(eoStore, &eoWindow, nullptr, QStringLiteral("neu")));
    EXPECT_TRUE(eoStore.Section_Exists(QStringLiteral("window")));
    EXPECT_FALSE(eoStore.IsModified);  // a read never marks the store
    EXPECT_FALSE(WindowPos_Read(eoStore, nullptr, nullptr, QStringLiteral("neu")));
}

}  // namespace
