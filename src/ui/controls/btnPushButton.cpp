/*
 * Wires the push button's behaviour: every click, from mouse, keyboard or code, reaches Pressed,
 * which runs Action under a reentrancy flag. The first show runs the one-time opening. A key press
 * goes first to the window's OnKeyDown, then to the focus chain, and only then to the platform.
 */
#include "btnPushButton.h"

#include "ui/look/modControls.h"

#include <QKeyEvent>

btnPushButton::btnPushButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &btnPushButton::Pressed);
}

btnPushButton::btnPushButton(const QString& caption, QWidget* parent) : btnPushButton(parent) { setText(caption); }

void btnPushButton::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
}

void btnPushButton::showEvent(QShowEvent* event) {
    Open();
    QPushButton::showEvent(event);
}

void btnPushButton::Pressed() {
    // A press while Action still runs (a handler that pushes its own button,
    // or one that yields to the event loop) is dropped, not queued.
    if (ebAlreadyInAction || !Action)
        return;
    ebAlreadyInAction = true;
    // The guard's destructor clears the flag on every exit from Action, an exception included, so
    // a throwing handler does not silence the button for good.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ebAlreadyInAction};
    Action();
}

QWidget* btnPushButton::GetNextFocusControl() { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }


bool btnPushButton::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (OnKeyDown && OnKeyDown(modControls::KeyText(key))) {
            event->accept();
            return true;
        }
        if (modExtends::FocusChain_KeyEvent(this, event))
            return true;
    }
    return QPushButton::event(event);
}
