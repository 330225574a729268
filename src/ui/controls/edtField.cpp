#include "edtField.h"

#include "TextControlRules.h"
#include "core/values/Exceptions.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/look/modControls.h"

#include <QKeyEvent>
#include <QMenu>
#include <QValidator>
#include <algorithm>

namespace {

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

edtField::edtField(QWidget* parent) : edtLineBase(parent) {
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

bool edtField::KeyDown(QString& key) {
    if (KeyDown_Window(key))
        return true;
    // Control+Return/Enter confirms through the shared handling, which never
    // pushes a hidden or disabled button.
    return modControls::KeyDown_TextEdit(this, key);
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
    return edtLineBase::ConstructContextualMenu(menu);
}

bool edtField::ContextualMenuAction(QAction* item) {
    if (!item)
        return false;
    if (OnPopupMenu_Action && OnPopupMenu_Action(item->objectName()))
        return true;
    return edtLineBase::ContextualMenuAction(item);
}

void edtField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    DoLostFocus();
}

void edtField::DoLostFocus() {
    if (OnLostFocus)
        OnLostFocus();
}
