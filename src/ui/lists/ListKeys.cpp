/*
 * Turns key events into one-character key texts and routes them through the window's handler
 * before the platform or the focus chain gets them. KeyPress_Route is the entry point of a
 * control's keyPressEvent. KeyDown_WindowThenTab is the fallback at the end of a control's own key
 * handling.
 */
#include "ListKeys.h"

#include <QKeyEvent>

#include "core/text/modConvert.h"
#include "ui/look/FocusChain.h"

namespace ListsInternal {

QString KeyEventText(const QKeyEvent* event) {
    if (!event)
        return QString();
    auto code = [](int c) { return QString(QChar(c)); };
    switch (event->key()) {
        case Qt::Key_Home:
            return code(1);
        case Qt::Key_Enter:
            return code(3);
        case Qt::Key_End:
            return code(4);
        case Qt::Key_Backspace:
            return code(8);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return code(9);
        case Qt::Key_PageUp:
            return code(11);
        case Qt::Key_PageDown:
            return code(12);
        case Qt::Key_Return:
            return code(13);
        case Qt::Key_Escape:
            return code(27);
        case Qt::Key_Left:
            return code(28);
        case Qt::Key_Right:
            return code(29);
        case Qt::Key_Up:
            return code(30);
        case Qt::Key_Down:
            return code(31);
        case Qt::Key_Delete:
            return code(127);
        default:
            // Every function key gives the same code 16, so which function key was pressed is not
            // passed on.
            if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35)
                return code(16);
            return event->text();
    }
}

int KeyCode(const QString& key) {
    // The first UTF-16 unit, so a character outside the basic plane gives its high surrogate.
    return key.isEmpty() ? 0 : key.at(0).unicode();
}

QString UnknownKeyCaption(const QString& keyText) {
    return !keyText.isEmpty() && modConvert::AlphaToInt(keyText) != 0
               ? QStringLiteral("Unbekannt (") + keyText + QStringLiteral(")")
               : QStringLiteral("Unbekannt");
}

void KeyPress_Route(QKeyEvent* press, const QString& key, const KeyHandler& keyDown,
                    const std::function<void()>& platform) {
    // The pin spans both the handler and the platform call.
    KeyState::ScopedKeyModifiers pinned(press->modifiers());
    if (keyDown && keyDown(key)) {
        press->accept();
        return;
    }
    if (platform)
        platform();
}

void KeyPress_Route(QKeyEvent* press, const KeyHandler& keyDown, const std::function<void()>& platform) {
    KeyPress_Route(press, KeyEventText(press), keyDown, platform);
}

bool KeyDown_WindowThenTab(QWidget* control, const KeyHandler& onKeyDown, const QString& key, bool selectAll) {
    if (onKeyDown && onKeyDown(key))
        return true;
    // Backtab also gives 9, so it reaches this step as well.
    if (KeyCode(key) == 9) {
        modExtends::SetNextFocus(control, false, selectAll, false);
        return true;
    }
    return false;
}

}  // namespace ListsInternal
