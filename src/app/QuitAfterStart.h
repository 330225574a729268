#pragma once

#include <QStringList>

class QCoreApplication;

// The start-up probe of the "--quit-after-start" switch: the program starts as
// usual and quits, from a zero timer, right after the first paint of the
// first window it shows (whichever window that is), so that a whole start up
// to the first picture on screen can be timed from outside.
//
// Depends on Qt alone, so a bare comparison program can use the same probe.
namespace QuitAfterStart {

// The switch as given on the command line.
inline constexpr char kSwitch[] = "--quit-after-start";

// True when the arguments hold the switch.
bool Requested(const QStringList& arguments);

// Watches the application's events: after the first paint of a widget in a
// visible top-level window, quits the event loop from a zero timer (so that
// paint completes first). Installed once per application; later calls do
// nothing.
void Install(QCoreApplication& application);

}  // namespace QuitAfterStart
