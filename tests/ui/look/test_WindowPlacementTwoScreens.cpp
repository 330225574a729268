// Window placement on two screens: the offscreen platform is given two screens
// through its configuration file before the test main creates the application.
#include "ui/look/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace modExtends;

namespace {

// Screen 0 at 0, 0 (1000 x 800), screen 1 to its right at 1000, 0 (800 x 600).
const bool ebTwoScreens = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/pv_look_two_screens.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(R"({"windowFrameMargins": false, "screens": [
            {"name": "main", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "second", "x": 1000, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})");
        file.close();
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
    return true;
}();

}  // namespace

class TwoScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (MonitorCount() != 2)
            GTEST_SKIP() << "the platform offers " << MonitorCount() << " screen(s)";
    }
};

TEST_F(TwoScreensTest, IsOnScreenPasses) {
    EXPECT_EQ(IsOnScreen(QRect(1100, 100, 50, 50)), 1);
    // Centre on screen 1, top-left corner on screen 0.
    EXPECT_EQ(IsOnScreen(QRect(900, 100, 400, 100)), 1);
    // Centre on no screen, top-left on screen 1.
    EXPECT_EQ(IsOnScreen(QRect(1700, 500, 400, 400)), 1);
    // Only the bottom-right corner on screen 1.
    EXPECT_EQ(IsOnScreen(QRect(950, -700, 100, 800)), 1);
    EXPECT_EQ(IsOnScreen(QRect(-5000, -5000, 10, 10)), 0);
    QWidget window;
    window.setGeometry(1200, 100, 100, 100);
    EXPECT_EQ(IsOnScreen(&window), 1);
    qint64 left = 0, top = 0;
    IsAtRelativeMonitorPosition(&window, left, top);
    EXPECT_EQ(left, 200);
    EXPECT_EQ(top, 100);
}

TEST_F(TwoScreensTest, PutOnScreenMovesToLeftEdgeFitOnScreenFlush) {
    QWidget put;
    put.setGeometry(1700, 100, 200, 100);  // right edge beyond screen 1
    PutOnScreen(&put, 1);
    EXPECT_EQ(put.geometry().topLeft(), QPoint(1000, 100));

    QWidget fit;
    fit.setGeometry(1700, 100, 200, 100);
    FitOnScreen(&fit, 1);
    EXPECT_EQ(fit.geometry().topLeft(), QPoint(1600, 100));

    QWidget beyond;
    beyond.setGeometry(1200, 100, 200, 100);
    PutOnScreen(&beyond, 9);  // no such screen: screen 0
    EXPECT_EQ(beyond.geometry().topLeft(), QPoint(0, 100));
}

TEST_F(TwoScreensTest, ScreenPositionsAndRectangles) {
    QWidget window;
    window.resize(200, 100);
    SetPosition_AtScreenPosition(&window, 1, 50, 60);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(1050, 60));
    SetPosition_AtScreenPosition(&window, 5, 50, 60);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(50, 60));

    // A rectangle on the second screen is placed there, not pulled to screen 0:
    // the main screen ends at its left + width.
    SetPosition_UsingRect(&window, QRect(1100, 50, 300, 200), nullptr);
    EXPECT_EQ(window.geometry(), QRect(1100, 50, 300, 200));
    SetPosition_UsingRect(&window, QRect(100, 50, 300, 200), nullptr);
    EXPECT_EQ(window.geometry(), QRect(100, 50, 300, 200));
}
