/*
 * Places windows on screens indexed with the primary screen as 0. The full rectangle of each
 * screen decides which screen a window is on, and the available rectangle is the area it is fitted
 * into. The positioning calls move a window onto a screen with PutOnScreen, then set its geometry,
 * then finish with FitOnScreen, which bounds the size by the window's limits and keeps it inside
 * the available area. SetBounds converts frame rectangles to content geometry. Test screens
 * replace the platform's when set, and a process-wide flag records a requested quit.
 */
#include "ui/look/WindowPlacement.h"

#include "core/values/TestSeams.h"

#include <atomic>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace modExtends {

namespace {

// A screen's full rectangle and the part windows may use.
struct ScreenArea {
    QRect full;
    QRect available;
};

// Non-empty test screens replace the platform screens; each one's available area equals its full
// area.
QList<QRect> gScreensForTests;

// The screens with the primary screen first (the test screens when set).
QList<ScreenArea> Screens() {
    QList<ScreenArea> areas;
    if (!gScreensForTests.isEmpty()) {
        for (const QRect& rect : gScreensForTests)
            areas.append({rect, rect});
        return areas;
    }
    // Without a GUI application there are no screens, so MonitorCount answers 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens)
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

QRect FullRect(qint64 index) {
    const QList<ScreenArea> screens = Screens();
    // An index outside the list gives a null QRect, which callers treat as an empty area.
    if (index < 0 || index >= screens.size())
        return QRect();
    return screens.at(index).full;
}

QRect AvailableRect(qint64 index) {
    const QList<ScreenArea> screens = Screens();
    if (index < 0 || index >= screens.size())
        return QRect();
    return screens.at(index).available;
}

// Sets the window's outer rectangle, keeping the frame's extent around the content.
void SetBounds(QWidget* window, const QRect& bounds) {
    // Example: frame (0,0,820,640) around content (10,30,800,600) gives offsets 10,30 and extras
    // 20,40, so bounds (100,100,820,640) become content (110,130,800,600).
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    const int left = content.left() - frame.left();
    const int top = content.top() - frame.top();
    const int extraWidth = frame.width() - content.width();
    const int extraHeight = frame.height() - content.height();
    window->setGeometry(bounds.left() + left, bounds.top() + top, qMax(0, bounds.width() - extraWidth),
                        qMax(0, bounds.height() - extraHeight));
}

// 0 and QWIDGETSIZE_MAX are Qt's no-limit values, so only real limits bound the size.
bool HasLimit(int value) { return value > 0 && value < QWIDGETSIZE_MAX; }

}  // namespace

qint64 MonitorCount() { return Screens().size(); }

qint64 IsOnScreen(const QRect& rect) {
    const QList<ScreenArea> screens = Screens();
    // With fewer than two screens every rectangle counts as screen 0.
    if (screens.size() < 2)
        return 0;
    // Tries the centre, then the top-left corner, then the point just past the bottom-right, each
    // against full rectangles: rect (1900,100,200,100) with screen 1 starting at x 1920 has centre
    // x 2000 and answers 1. No hit falls back to 0.
    const double centreX = rect.left() + rect.width() / 2.0;
    const double centreY = rect.top() + rect.height() / 2.0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect s = screens.at(i).full;
        if (centreX >= s.left() && centreX < s.left() + s.width() && centreY >= s.top() &&
            centreY < s.top() + s.height())
            return i;
    }
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect s = screens.at(i).full;
        if (rect.left() >= s.left() && rect.left() < s.left() + s.width() && rect.top() >= s.top() &&
            rect.top() < s.top() + s.height())
            return i;
    }
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect s = screens.at(i).full;
        const int right = rect.left() + rect.width();
        const int bottom = rect.top() + rect.height();
        if (right >= s.left() && right < s.left() + s.width() && bottom >= s.top() && bottom < s.top() + s.height())
            return i;
    }
    return 0;
}

qint64 IsOnScreen(QWidget* window) {
    if (!window || MonitorCount() <= 1)
        return 0;
    return IsOnScreen(window->geometry());
}

qint64 IsOnMonitorIndex(QWidget* window) { return IsOnScreen(window); }

void IsAtRelativeMonitorPosition(QWidget* window, qint64& left, qint64& top) {
    if (!window)
        return;
    // Offsets of the content's top-left from the full rectangle of its screen;
    // SetPosition_AtScreenPosition takes them back.
    const QRect screen = FullRect(IsOnScreen(window));
    left = window->geometry().left() - screen.left();
    top = window->geometry().top() - screen.top();
}

void PutOnScreen(QWidget* window, qint64 index) {
    // Nothing happens on a single screen; an out-of-range index means the primary screen.
    if (!window || MonitorCount() < 2)
        return;
    if (index >= MonitorCount() || index < 0)
        index = 0;
    QRect r = window->frameGeometry();
    const QRect a = AvailableRect(index);
    if (r.width() > a.width())
        r.setWidth(a.width());
    if (r.height() > a.height())
        r.setHeight(a.height());
    // A window sticking out on either side goes to the area's left or top edge: with available
    // left 1920 and width 1920, a 600-wide window at left 3500 moves to 1920.
    if (r.left() < a.left() || a.left() + a.width() - r.width() < r.left())
        r.moveLeft(a.left());
    if (r.top() < a.top() || a.top() + a.height() - r.height() < r.top())
        r.moveTop(a.top());
    SetBounds(window, r);
}

void PutOnMonitorIndex(QWidget* window, qint64 index) { PutOnScreen(window, index); }

void FitOnScreen(QWidget* window, qint64 index) {
    if (!window)
        return;
    // -1 means the screen the window is on now.
    if (index == -1)
        index = IsOnScreen(window);
    if (index >= MonitorCount() || index < 0)
        index = 0;

    int width = window->width();
    int height = window->height();
    if (HasLimit(window->minimumWidth()) && width < window->minimumWidth())
        width = window->minimumWidth();
    if (HasLimit(window->minimumHeight()) && height < window->minimumHeight())
        height = window->minimumHeight();
    if (HasLimit(window->maximumWidth()) && width > window->maximumWidth())
        width = window->maximumWidth();
    if (HasLimit(window->maximumHeight()) && height > window->maximumHeight())
        height = window->maximumHeight();
    // A size still zero or negative becomes 640 by 480.
    if (width <= 0)
        width = 640;
    if (height <= 0)
        height = 480;
    if (width != window->width() || height != window->height())
        window->resize(width, height);

    QRect r = window->frameGeometry();
    const QRect a = AvailableRect(index);
    // Without a usable area, as with no screens, the window stays resized but unmoved.
    if (a.isEmpty())
        return;
    if (r.height() > a.height())
        r.setHeight(a.height());
    if (r.width() > a.width())
        r.setWidth(a.width());
    // Unlike PutOnScreen, the window moves only as far as needed: available (0,25,1440,875) and
    // frame left 1300, width 400 give left 1040.
    if (r.left() < a.left())
        r.moveLeft(a.left());
    if (a.left() + a.width() - r.width() < r.left())
        r.moveLeft(a.left() + a.width() - r.width());
    if (r.top() < a.top())
        r.moveTop(a.top());
    if (a.top() + a.height() - r.height() < r.top())
        r.moveTop(a.top() + a.height() - r.height());
    SetBounds(window, r);
}

void SetPosition_AtScreenPosition(QWidget* window, qint64 index, qint64 left, qint64 top) {
    if (!window)
        return;
    if (index < 0 || index >= MonitorCount())
        index = 0;
    // left and top are relative to the full screen rectangle and place the content, not the frame.
    const QRect screen = FullRect(index);
    const QRect content = window->geometry();
    window->setGeometry(int(left + screen.left()), int(top + screen.top()), content.width(), content.height());
    FitOnScreen(window, index);
}

void SetPosition_AtMonitorPosition(QWidget* window, qint64 index, qint64 left, qint64 top) {
    SetPosition_AtScreenPosition(window, index, left, top);
}

void SetPosition_CenterToParent(QWidget* window, QWidget* parent) {
    if (!window || !parent)
        return;
    // The window is first brought to the parent's screen, so centring and fitting use that screen.
    const qint64 screen = IsOnScreen(parent);
    PutOnScreen(window, screen);
    const QRect p = parent->frameGeometry();
    QRect r = window->frameGeometry();
    // A window within 10 pixels of the parent's size both ways is cascaded 20 right and 40 down
    // from the parent's frame instead of centred.
    if (window->width() >= parent->width() - 10 && window->height() >= parent->height() - 10) {
        r.moveTo(p.left() + 20, p.top() + 40);
    } else {
        // Example: parent frame (100,100,800,600) and a 400 by 300 frame give left 300 and top
        // 250; trunc drops half pixels.
        r.moveLeft(int(std::trunc((p.width() - r.width()) * 0.5 + p.left())));
        r.moveTop(int(std::trunc((p.height() - r.height()) * 0.5 + p.top())));
    }
    SetBounds(window, r);
    FitOnScreen(window, screen);
}

void SetPosition_UsingRect(QWidget* window, const QRect& rect, QWidget* parent) {
    if (!window)
        return;
    const qint64 count = MonitorCount();
    // With one screen the main screen is always used; with several and no parent, the rect's
    // top-left decides.
    bool onMainScreen = count == 1;
    if (count > 1 && !parent) {
        // The main screen's extent is its left + width and top + height, not its size alone.
        const QRect main = FullRect(0);
        onMainScreen = rect.left() >= main.left() && rect.left() < main.left() + main.width() &&
                       rect.top() >= main.top() && rect.top() < main.top() + main.height();
    }
    if (onMainScreen)
        PutOnMonitorIndex(window, 0);
    else if (parent)
        PutOnScreen(window, IsOnScreen(parent));
    else
        PutOnScreen(window, IsOnScreen(rect));

    // Width, height, left and top are applied one at a time, each against the geometry reported
    // after the previous change.
    auto content = [window] { return window->geometry(); };
    if (content().width() != rect.width())
        window->setGeometry(QRect(content().topLeft(), QSize(rect.width(), content().height())));
    if (content().height() != rect.height())
        window->setGeometry(QRect(content().topLeft(), QSize(content().width(), rect.height())));
    if (content().left() != rect.left())
        window->setGeometry(QRect(QPoint(rect.left(), content().top()), content().size()));
    if (content().top() != rect.top())
        window->setGeometry(QRect(QPoint(content().left(), rect.top()), content().size()));
    // Once more: the platform may have bounded the size while the window moved.
    if (content().width() != rect.width() || content().height() != rect.height())
        window->setGeometry(QRect(content().topLeft(), rect.size()));
    FitOnScreen(window, -1);
}

// nullptr answers 1.0.
double GraphicsBackingScaleFactor(QWidget* window) { return window ? window->devicePixelRatioF() : 1.0; }

void Icon_SetCommandIconName(QAction* item, const QString& name) {
    Q_UNUSED(name);
    if (item)
        item->setIcon(QIcon());
}

QString WindowName(QWidget* window) {
    if (!window)
        return QString();
    // The most derived class of the window known to the meta-object system.
    return QString::fromLatin1(window->metaObject()->className());
}

void SetScreensForTests(const QList<QRect>& screens) {
    // Non-empty test screens register a reset with TestSeams that clears them again; an empty list
    // returns to the platform's screens.
    if (!screens.isEmpty())
        TestSeams::Remember("modExtends.Screens", [] { SetScreensForTests({}); });
    gScreensForTests = screens;
}

namespace {
std::atomic<bool> gQuitRequested{false};
}  // namespace

void QuitApplication(bool flag, int exitCode) {
    Q_UNUSED(flag);
    // Set before leaving the event loop, so code after exec returns sees QuitRequested true until
    // ResetQuitRequestedForTests.
    gQuitRequested = true;
    QCoreApplication::exit(exitCode);
}

bool QuitRequested() { return gQuitRequested.load(); }

void ResetQuitRequestedForTests() { gQuitRequested = false; }

}  // namespace modExtends
