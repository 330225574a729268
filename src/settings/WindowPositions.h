#pragma once

#include <QList>
#include <QRect>
#include <QString>

class CSettings;
class QWidget;

// The position and size of a window kept as one settings value under section
// "window", key = the window's name (the caller's text or the window's class
// name), so that it can reappear on the same screen or at the same place
// relative to its parent:
//
//   "left;top;width;height;screen"   e.g. 120;80;640;480;1
//   "30+parent;40+parent;640;480"    relative to the parent window
//
// Width and height only for resizable windows (minimum size differs from the
// maximum); the screen only when the position does not count from the parent.
// Main thread.
namespace WindowPositions {

// Builds the value and stores it in memory (the owner saves the store).
// Nothing is stored without a window or name, for a parent narrower or lower
// than 1, or for a resizable window smaller than 100 in either direction.
// Errors pass to the caller.
void WindowPos_Save(CSettings& store, QWidget* window, QWidget* parent, const QString& name);

// Applies a stored value; true when one was applied. False without a window,
// name or value, for a "+parent" value without parent, and for a screen that
// is no longer there. Sizes of 100 or less are ignored (the position is still
// applied). Catches every run-time error (false).
bool WindowPos_Read(CSettings& store, QWidget* window, QWidget* parent, const QString& name);

// The window placement services the two use (screens counted from 0).
namespace Placement {
QString WindowName(const QWidget* window);
qint64 MonitorCount();
// The screen showing the window's centre; 0 with one screen or none found.
qint64 IsOnMonitorIndex(const QWidget* window);
void IsAtRelativeMonitorPosition(const QWidget* window, qint64& left, qint64& top);
void SetPosition_AtMonitorPosition(QWidget* window, qint64 screen, qint64 left, qint64 top);
void SetPosition_UsingRect(QWidget* window, const QRect& rect, QWidget* parent);

// Tests: replaces the screens' geometries (an empty list returns to the
// system's screens).
void SetScreensForTests(const QList<QRect>& screens);
}  // namespace Placement

}  // namespace WindowPositions
