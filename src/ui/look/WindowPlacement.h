#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

class QAction;
class QWidget;

// Placement of top-level windows on the screens: the one place that asks the
// system for screens (WindowPositions places through it as well). Screens are numbered from 0,
// screen 0 being the primary screen. A window's content rectangle is its
// geometry(); its bounds are its frameGeometry() (what the placement sets back).
// Width and height limits of 0 (or Qt's maximum) mean no limit.
namespace modExtends {

qint64 MonitorCount();

// The screen that shows the rectangle: the first screen holding its centre,
// then its top-left corner, then its bottom-right corner; 0 with fewer than two
// screens or when none does.
qint64 IsOnScreen(const QRect& rect);
// The screen that shows the window's content rectangle (0 with one screen).
qint64 IsOnScreen(QWidget* window);
qint64 IsOnMonitorIndex(QWidget* window);
// The window's content left and top relative to its screen's full rectangle.
void IsAtRelativeMonitorPosition(QWidget* window, qint64& left, qint64& top);

// Moves the window onto the screen's available rectangle (to its left/top edge);
// nothing with fewer than two screens; an index beyond the screens means 0.
void PutOnScreen(QWidget* window, qint64 index);
void PutOnMonitorIndex(QWidget* window, qint64 index);
// Applies the size limits (0 becomes 640 x 480) and keeps the window inside the
// screen's available rectangle, right/bottom edges flush; -1: the window's screen.
void FitOnScreen(QWidget* window, qint64 index);

// Content left/top relative to screen index's full rectangle, then FitOnScreen.
void SetPosition_AtScreenPosition(QWidget* window, qint64 index, qint64 left, qint64 top);
void SetPosition_AtMonitorPosition(QWidget* window, qint64 index, qint64 left, qint64 top);
// Centres the window over its parent (or 20/40 off the parent's corner when it
// is about as large); nothing without a parent.
void SetPosition_CenterToParent(QWidget* window, QWidget* parent);
// Puts the window on the rectangle's (or the parent's) screen, sets its content
// rectangle and fits it on screen.
void SetPosition_UsingRect(QWidget* window, const QRect& rect, QWidget* parent);

// The window's device pixel ratio; 1 for nullptr.
double GraphicsBackingScaleFactor(QWidget* window);
// Menu items show no icon on this platform: clears the icon whatever the name.
void Icon_SetCommandIconName(QAction* item, const QString& name);
// The class name of the window ("wndMainWindow" for the main window); "" for nullptr.
QString WindowName(QWidget* window);
// Tests: replaces the screens by these rectangles (each its own available
// part, the first the primary screen); an empty list returns to the system's.
void SetScreensForTests(const QList<QRect>& screens);

// Quits the application with the exit code and records that a quit was
// requested (QuitRequested); the flag has no effect.
void QuitApplication(bool flag, int exitCode);
// True once QuitApplication has been called in this run; windows that
// restart their timers after a modal step ask it.
bool QuitRequested();
// Tests: forgets an earlier request.
void ResetQuitRequestedForTests();

}  // namespace modExtends
