#pragma once

#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ListsInternal {

// The key of a key event as the controls' key events pass it: one character
// whose code names the key for the keys without text (1 Home, 3 Enter, 4 End,
// 8 Backspace, 9 Tab and Backtab, 11 Page Up, 12 Page Down, 13 Return, 16 a
// function key, 27 Esc, 28 Left, 29 Right, 30 Up, 31 Down, 127 Delete), the
// event's text otherwise.
QString KeyEventText(const QKeyEvent* event);

// The code of the key text's first character; 0 for the empty text.
int KeyCode(const QString& key);

// The caption of a row added for a key without one: "Unbekannt (key)" for a
// key text that reads as a number other than 0, else "Unbekannt".
QString UnknownKeyCaption(const QString& keyText);

using KeyHandler = std::function<bool(const QString& key)>;

// For a control's keyPressEvent(): keyDown gets the key text while the press's
// modifiers are pinned. Handled, the press is accepted; otherwise platform runs,
// still pinned, for the platform's own handling of the press.
void KeyPress_Route(QKeyEvent* press, const QString& key, const KeyHandler& keyDown,
                    const std::function<void()>& platform);
// The same with the key text KeyEventText of the press.
void KeyPress_Route(QKeyEvent* press, const KeyHandler& keyDown, const std::function<void()>& platform);

// The last steps of a control's own key handling: the window's handler
// (missing: not handled), then Tab moves the focus along the chain, with the
// text of the next edit control selected when selectAll. True when taken.
bool KeyDown_WindowThenTab(QWidget* control, const KeyHandler& onKeyDown, const QString& key, bool selectAll = false);

}  // namespace ListsInternal
