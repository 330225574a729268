#include "edtField.h"

#include "TextControlRules.h"
#include "core/values/Exceptions.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QValidator>
#include <algorithm>

namespace {

bool IsChainKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::Null;
}

// Runs on every change of the text, whichever way it came (typed, pasted,
// dropped, an input method, setText): a stored value with a line break would
// split the line it is written on. The caret keeps its place in the rest.
class SingleLineValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        if (std::none_of(input.cbegin(), input.cend(), IsLineBreak))
            return Acceptable;
        QString kept;
        kept.reserve(input.size());
        int caret = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (!IsLineBreak(input.at(i)))
                kept.append(input.at(i));
            else if (i < pos)
                --caret;
        }
        input = kept;
        pos = caret;
        return Acceptable;
    }
};

}  // namespace

edtField::edtField(QWidget* parent) : QLineEdit(parent) {
    setValidator(new SingleLineValidator(this));
}

void edtField::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
    if (OnOpen)
        OnOpen();
}

void edtField::showEvent(QShowEvent* event) {
    Open();
    QLineEdit::showEvent(event);
}

void edtField::Text_Focus(const QString& text) {
    setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty())
        setText(text);
    setCursorPosition(int(this->text().size()));
    deselect();
}

bool edtField::Writeable() const { return isVisibleTo(window()) && !isHidden() && isEnabled() && !isReadOnly(); }

void edtField::Writeable(bool value) {
    setReadOnly(!value);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base,
                     modColors::ToQColor(value ? modColors::Color_Text_Background() : modColors::Color_Background()));
    setPalette(palette);
}

bool edtField::KeyDown(QString& key) {
    if (OnKeyDown && OnKeyDown(key))
        return true;
    if (modControls::KeyDown_IsEnter(this, key) && OnKeyEndOfLine && OnKeyEndOfLine(key))
        return true;
    // Control+Return/Enter confirms through the shared handling, which never
    // pushes a hidden or disabled button.
    return modControls::KeyDown_TextEdit(this, key);
}

bool edtField::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The shared entry also keeps a password-masked field's text from
        // Ctrl+C and Ctrl+X.
        if (modControls::TextEdit_KeyEvent(this, keyEvent, [this](QString& key) { return KeyDown(key); })) {
            event->accept();
            return true;
        }
        if (IsChainKey(keyEvent->key())) {
            // Not handled: the platform's own handling, without asking the window again.
            QLineEdit::keyPressEvent(keyEvent);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void edtField::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown && OnKeyDown(modControls::KeyText(event))) {
        event->accept();
        return;
    }
    if (modTextControls::IsPasteKey(event))
        EnableMenuItems();
    QLineEdit::keyPressEvent(event);
}

void edtField::EnableMenuItems() {
    modTextControls::Clipboard_ToPlainText();
    if (OnEnableMenuItems)
        OnEnableMenuItems();
}

bool edtField::ConstructContextualMenu(QMenu* menu) {
    if (!menu)
        return false;
    if (OnPopupMenu && OnPopupMenu(menu))
        return true;
    return modControls::TextEditControl_ConstructContextualMenu(this, menu);
}

bool edtField::ContextualMenuAction(QAction* item) {
    if (!item)
        return false;
    if (OnPopupMenu_Action && OnPopupMenu_Action(item->objectName()))
        return true;
    return modControls::TextEditControl_ContextualMenuAction(this, item);
}

void edtField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (!ConstructContextualMenu(&menu) || menu.isEmpty())
        return;
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen);
}

void edtField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    DoLostFocus();
}

void edtField::DoLostFocus() {
    if (OnLostFocus)
        OnLostFocus();
}

QWidget* edtField::GetNextFocusControl() { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }

