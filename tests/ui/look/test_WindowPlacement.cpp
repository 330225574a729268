// Window placement on one screen (the offscreen platform's single screen).
#include "ui/look/WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace modExtends;

namespace {

// Every expected position below is an offset from this available area of the primary screen, so
// the checks hold whatever size the offscreen screen has.
QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Q_OBJECT gives the class a meta-object of its own, built by the .moc include at the end of the
// file; the last test expects WindowName to report this class name.
class wndMainWindow : public QMainWindow {
    Q_OBJECT
};

}  // namespace

TEST(WindowPlacementTest, OneScreenAnswersZeroAndPutOnScreenDoesNothing) {
    // The zero answers below only mean anything with a single screen, so the test stops here if
    // the platform offers more.
    ASSERT_EQ(MonitorCount(), 1);
    QWidget window;
    window.setGeometry(Available().right() + 500, 10, 100, 100);
    // The window starts 500 pixels right of the available area, yet both calls answer 0, as does
    // the rectangle at -5000 below, so with one screen 0 cannot tell on-screen from off-screen.
    EXPECT_EQ(IsOnScreen(&window), 0);
    EXPECT_EQ(IsOnMonitorIndex(&window), 0);
    EXPECT_EQ(IsOnScreen(QRect(-5000, -5000, 10, 10)), 0);
    const QRect before = window.geometry();
    PutOnScreen(&window, 0);
    EXPECT_EQ(window.geometry(), before);
}

TEST(WindowPlacementTest, FitOnScreenSizesAndPullsBack) {
    const QRect a = Available();
    QWidget empty;
    empty.setGeometry(a.left() + 10, a.top() + 10, 0, 0);
    // The call passes -1 as the screen index, and a window of size 0 x 0 is still given 640 x 480.
    FitOnScreen(&empty, -1);
    EXPECT_EQ(empty.width(), 640);
    EXPECT_EQ(empty.height(), 480);

    // Sticking out at the right and the bottom: shifted back flush with the edges.
    QWidget over;
    // The window starts 50 from the right edge and 40 from the bottom but is 200 x 100, so it is
    // moved back by 150 and by 60 rather than shrunk.
    over.setGeometry(a.left() + a.width() - 50, a.top() + a.height() - 40, 200, 100);
    FitOnScreen(&over, 0);
    EXPECT_EQ(over.frameGeometry().right(), a.right());
    EXPECT_EQ(over.frameGeometry().bottom(), a.bottom());
    EXPECT_EQ(over.width(), 200);

    // Wider than the available area: as wide, at its left edge.
    QWidget wide;
    // The window is 300 wider than the area, so its width is cut to the area's width and its left
    // edge moves from left + 30 to left.
    wide.setGeometry(a.left() + 30, a.top() + 5, a.width() + 300, 100);
    FitOnScreen(&wide, 7);  // beyond the screens: screen 0
    EXPECT_EQ(wide.frameGeometry().width(), a.width());
    EXPECT_EQ(wide.frameGeometry().left(), a.left());

    // Size limits come first.
    QWidget limited;
    limited.setMinimumSize(300, 200);
    limited.setMaximumSize(400, 250);
    // The 100 x 900 request ends as 300 x 250: the width rises to the minimum and the height falls
    // to the maximum.
    limited.setGeometry(a.left(), a.top(), 100, 900);
    FitOnScreen(&limited, -1);
    EXPECT_EQ(limited.size(), QSize(300, 250));
}

TEST(WindowPlacementTest, CenterToParent) {
    const QRect a = Available();
    QWidget parent;
    parent.setGeometry(a.left() + 100, a.top() + 50, 540, 600);
    QWidget dialog;
    dialog.setGeometry(a.left(), a.top(), 500, 157);
    SetPosition_CenterToParent(&dialog, &parent);
    // Horizontally centred: (540 - 500) / 2 + 100 = 120.
    EXPECT_EQ(dialog.frameGeometry().left(), a.left() + 120);
    EXPECT_EQ(dialog.frameGeometry().top(), a.top() + 271);  // (600 - 157) * 0.5 + 50, truncated

    QWidget large;
    large.setGeometry(a.left(), a.top(), 535, 595);
    SetPosition_CenterToParent(&large, &parent);
    // A dialog nearly the parent's size (535 x 595 against 540 x 600) is not centred; its corner
    // lands 20 right of and 40 below the parent's corner.
    EXPECT_EQ(large.frameGeometry().topLeft(), QPoint(a.left() + 120, a.top() + 90));

    const QRect before = dialog.geometry();
    // A null parent leaves the dialog where it was.
    SetPosition_CenterToParent(&dialog, nullptr);
    EXPECT_EQ(dialog.geometry(), before);
}

TEST(WindowPlacementTest, PositionsAndSmallOperations) {
    const QRect a = Available();
    QWidget window;
    window.resize(200, 100);
    // Screen index 5 does not exist here, and the corner still lands 40 and 30 from the available
    // area's top-left corner, which IsAtRelativeMonitorPosition then reads back.
    SetPosition_AtScreenPosition(&window, 5, 40, 30);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(a.left() + 40, a.top() + 30));
    qint64 left = 0, top = 0;
    IsAtRelativeMonitorPosition(&window, left, top);
    EXPECT_EQ(left, 40);
    EXPECT_EQ(top, 30);

    // With a null second argument the rectangle is applied unchanged, both position and size.
    SetPosition_UsingRect(&window, QRect(a.left() + 20, a.top() + 25, 300, 150), nullptr);
    EXPECT_EQ(window.geometry(), QRect(a.left() + 20, a.top() + 25, 300, 150));

    EXPECT_DOUBLE_EQ(GraphicsBackingScaleFactor(nullptr), 1.0);
    wndMainWindow main;
    EXPECT_EQ(WindowName(&main), "wndMainWindow");
    EXPECT_EQ(WindowName(nullptr), "");
}

#include "test_WindowPlacement.moc"
