#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Acts on the next modal window once it is open (polling from the event loop
// that the modal show runs), so that tests drive real modal windows without
// ever blocking. After 5 s without a modal window the action is given up; a
// modal window still open after 5 s more is closed, so a broken test fails
// instead of hanging.
namespace ModalHelper {

inline void WhenModal(std::function<void(QWidget*)> action, QWidget* notThis = nullptr) {
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> skip(notThis);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, skip] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != skip.data() && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Hides every modal window still open after 10 s (a safety net), for as
// long as the answered guard lives.
[[nodiscard]] inline std::unique_ptr<QTimer> Failsafe() {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [] {
        for (int i = 0; i < 10; ++i)
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->hide();
    });
    timer->start(10000);
    return timer;
}

// A key press and release sent to the widget (Qt Test is not linked).
inline void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Runs the event loop for the time given.
inline void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace ModalHelper
