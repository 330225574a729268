#pragma once

// A drag with real mouse events, for a platform whose drag follows the
// pointer (QT_QPA_PLATFORM=minimal; offscreen drops every drag at once).
// The press and the moves past the drag distance go to the widget, which
// starts the platform's drag loop; the moves and the release that the loop
// reads are sent to the widget's window while the loop runs.

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace TestSupport {

inline void SendMouse(QObject* target, QEvent::Type type, QPointF local, QPointF global, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags with the left button from `from` to `to`, both in the widget's
// coordinates; returns when the drop is done.
inline void MouseDrag(QWidget* widget, QPoint from, QPoint to) {
    // What the last drag left to be done later (its drag object) goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QWindow* window = widget->window()->windowHandle();
    const QPoint globalFrom = widget->mapToGlobal(from);
    const QPoint globalTo = widget->mapToGlobal(to);
    QTimer::singleShot(20, window, [window, globalTo] {
        const QPointF local = window->mapFromGlobal(globalTo);
        SendMouse(window, QEvent::MouseMove, local, globalTo, Qt::NoButton, Qt::LeftButton);
        SendMouse(window, QEvent::MouseMove, local, globalTo, Qt::NoButton, Qt::LeftButton);
        SendMouse(window, QEvent::MouseButtonRelease, local, globalTo, Qt::LeftButton, Qt::NoButton);
    });
    SendMouse(widget, QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton);
    const QPoint step(0, (to.y() >= from.y() ? 1 : -1) * (QApplication::startDragDistance() + 2));
    for (int i = 1; i <= 2; ++i)
        SendMouse(widget, QEvent::MouseMove, from + i * step, globalFrom + i * step, Qt::NoButton, Qt::LeftButton);
}

}  // namespace TestSupport
