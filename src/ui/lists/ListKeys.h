#pragma once

#include <QString>

class QKeyEvent;

namespace ListsInternal {

// The key of a key event as the controls' key events pass it: one character
// whose code names the key for the keys without text (1 Home, 3 Enter, 4 End,
// 8 Backspace, 9 Tab and Backtab, 11 Page Up, 12 Page Down, 13 Return, 16 a
// function key, 27 Esc, 28 Left, 29 Right, 30 Up, 31 Down, 127 Delete), the
// event's text otherwise.
QString KeyEventText(const QKeyEvent* event);

// The code of the key text's first character; 0 for the empty text.
int KeyCode(const QString& key);

}  // namespace ListsInternal
