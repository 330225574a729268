#pragma once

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
// Screens and placing come from WindowPlacement.h (modExtends). Main thread.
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

}  // namespace WindowPositions
