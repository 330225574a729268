#include "edtLineBase.h"

#include "TextControlRules.h"
#include "ui/look/modControls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

edtLineBase::edtLineBase(QWidget* parent) : QLineEdit(parent) {
    // A disabled field shows the start of its text: setting a text puts the
    // caret, and with it the visible part, at the end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isEnabled())
            setCursorPosition(0);
    });
}

void edtLineBase::Text_Focus(const QString& text) {
    setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty())
        setText(text);
    setCursorPosition(int(this->text().size()));
    deselect();
}

bool edtLineBase::Writeable() const { return isVisibleTo(window()) && !isHidden() && isEnabled() && !isReadOnly(); }

void edtLineBase::Writeable(bool value) { modTextControls::Writeable_Apply(this, value); }

bool edtLineBase::KeyDown_Window(const QString& key) {
    if (OnKeyDown && OnKeyDown(key))
        return true;
    return modControls::KeyDown_IsEnter(this, key) && OnKeyEndOfLine && OnKeyEndOfLine(key);
}

bool edtLineBase::ConstructContextualMenu(QMenu* menu) {
    return modControls::TextEditControl_ConstructContextualMenu(this, menu);
}

bool edtLineBase::ContextualMenuAction(QAction* item) {
    return modControls::TextEditControl_ContextualMenuAction(this, item);
}

bool edtLineBase::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The shared entry also keeps a password-masked field's text from
        // Ctrl+C and Ctrl+X.
        if (modControls::TextEdit_KeyEvent(this, keyEvent, [this](QString& key) { return KeyDown(key); })) {
            event->accept();
            return true;
        }
        if (modExtends::IsChainKey(keyEvent, modExtends::ChainKeys::TabAndEnter)) {
            // Not handled: the platform's own handling, without asking the window again.
            QLineEdit::keyPressEvent(keyEvent);
            return true;
        }
    }
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setCursorPosition(0);
    return handled;
}

void edtLineBase::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (!ConstructContextualMenu(&menu) || menu.isEmpty())
        return;
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen);
}

QWidget* edtLineBase::GetNextFocusControl() { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }
