/*
 * Drives widgets in GUI tests without real input: Render paints a widget into an image, while
 * Click, Key and Type build mouse and key events and deliver them with QApplication::sendEvent.
 * Because sendEvent is synchronous, the widget has handled each event by the time the call
 * returns. Type goes through Key, one character at a time.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "TestInput.h"
#include "TestSupport.h"

namespace TestSupport {

QImage Render(QWidget& widget, qreal scale) {
    // The image has scale times the widget's size in pixels, and the ratio set next keeps painting
    // in widget units; at scale 2, a 100x30 widget gives a 200x60 image.
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

void Click(QWidget* widget, QPoint at) {
    // A point of (-1, -1) stands for the centre of the widget's rect.
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries LeftButton among the held buttons and the release carries none, as a
        // real click would.
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void Key(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes of the printable ASCII characters are their upper
        // case codes; the event's text is what a field inserts.
        const char16_t upper = c.toUpper().unicode();
        // Characters outside printable ASCII get Key_unknown but still carry their text.
        const int key = upper >= 0x20 && upper < 0x7f ? int(upper) : int(Qt::Key_unknown);
        Key(widget, key, QString(c));
    }
}

}  // namespace TestSupport
