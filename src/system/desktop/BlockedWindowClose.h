#pragma once

#include <functional>

class QWindow;

// The window manager's close of a window that a modal window blocks. Qt
// drops such a close without a word, as a modal dialog wants; a program
// that must hear it in a state of its own (a dialog that cannot be closed
// while it waits) installs a handler here. The handler runs on the main
// thread, from the event loop, with the window that was to close; Qt's own
// answer stays as it is (the window stays open).
//
// It is heard on X11, from the X server's WM_DELETE_WINDOW message; on other
// platforms nothing is heard (where a blocked window offers no close).
namespace BlockedWindowClose {

using Handler = std::function<void(QWindow* window)>;
// Installs the handler (an empty one stops listening). Needs the
// application object.
void SetHandler(Handler handler);

}  // namespace BlockedWindowClose
