/*
 * Implements a key-value line edit that stays read-only until a change is confirmed in a
 * two-option dialog. Keys and menu actions that would edit the text call MsgBox_Ask, which unlocks
 * this field. With the second option it also sets the file-wide gbAllowToWriteDirectly flag, so
 * every key field constructed or opened afterwards starts writable. Writable ORs in that flag, so
 * while the flag is set no field can be made read-only through it. Losing focus trims the text
 * only in a writable field.
 */
#include "edtFieldKey.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>

#include "ListKeys.h"
#include "core/text/modKeys.h"
#include "ui/controls/ControlMessages.h"
#include "ui/controls/TextControlRules.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

namespace {

// Main thread only, like every control.
bool gbAllowToWriteDirectly = false;

}  // namespace

edtFieldKey::edtFieldKey(QWidget* parent) : QLineEdit(parent) {
    // The flag is applied here and again in Open, so a field built before the flag changed picks
    // it up on its first show.
    Writable(gbAllowToWriteDirectly);
}

bool edtFieldKey::AllowToWriteDirectly() {
    return gbAllowToWriteDirectly;
}
void edtFieldKey::AllowToWriteDirectly(bool value) {
    gbAllowToWriteDirectly = value;
}

void edtFieldKey::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
    Writable(gbAllowToWriteDirectly);
}

void edtFieldKey::showEvent(QShowEvent* event) {
    Open();
    QLineEdit::showEvent(event);
}

void edtFieldKey::Writable(bool value) {
    modTextControls::Writeable_Apply(this, gbAllowToWriteDirectly || value);
}

void edtFieldKey::MsgBox_Caption(QString& title, QString& message, QString& explanation,
                                 const QString& actionText) const {
    title = actionText;
    // Only the first '&' is removed, so a menu caption's accelerator mark does not show in the
    // dialog title.
    const qsizetype amp = title.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        title.remove(amp, 1);
    const QString caption = MsgBoxCaption.isEmpty() ? QStringLiteral("der Datenaustausch") : MsgBoxCaption;
    message = QStringLiteral("Möchten Sie den Wert wirklich verändern?");
    explanation = QStringLiteral("Der Schlüsselwert sollte nicht verändert werden, da sonst ") + caption +
                  QStringLiteral(" nicht mehr gewährleistet ist.");
}

bool edtFieldKey::MsgBox_Ask(const QString& actionText) {
    if (Writable())
        return true;
    // The selection or caret is saved before the dialog and restored after unlocking, so the
    // pending edit lands where it was aimed.
    const int start = selectionStart() >= 0 ? selectionStart() : cursorPosition();
    const int length = selectionLength();
    // With the shared flag already set, no question is asked and the field is simply unlocked.
    if (!gbAllowToWriteDirectly) {
        QString title, message, explanation;
        MsgBox_Caption(title, message, explanation, actionText);
        const qint64 answer = modControlMessages::TaskDialog_TwoOptions(
            title, 32, message, explanation, QStringLiteral("Ja, diesen Schlüssel nun ändern"),
            QStringLiteral("Ja, zudem weitere Schlüssel ändern"), true, nullptr);
        // Answer 1 unlocks only this field, answer 2 also sets the shared flag, and any other
        // answer refuses.
        if (answer == 2)
            gbAllowToWriteDirectly = true;
        else if (answer != 1)
            return false;
    }
    Writable(true);
    if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(start);
    return true;
}

bool edtFieldKey::Event_KeyDown(const QString& key) {
    // Enter and Tab move the focus and are always consumed, before any question can be asked.
    if (modControls::KeyDown_IsEnter(this, key)) {
        modExtends::SetNextFocus(this, true, false, true);
        return true;
    }
    const int code = ListsInternal::KeyCode(key);
    if (code == 9) {
        modExtends::SetNextFocus(this, false, true, false);
        return true;
    }
    // Control combinations and control codes other than Backspace go to the base editor without
    // asking. Any other key asks and is consumed only on refusal. Example: typing "a" in a
    // read-only field asks; on the first option MsgBox_Ask unlocks and returns true, so false
    // comes back and the base class inserts "a".
    if (KeyState::ControlKey() || (code <= 31 && code != 8))
        return false;
    return !MsgBox_Ask(QStringLiteral("Schlüssel ändern"));
}

bool edtFieldKey::event(QEvent* event) {
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::TabAndEnter,
                                   [this](QKeyEvent* press) { Event_KeyDown(modControls::KeyText(press)); }))
        return true;
    return QLineEdit::event(event);
}

void edtFieldKey::keyPressEvent(QKeyEvent* event) {
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] {
            if (modTextControls::IsPasteKey(event))
                Event_EnableMenuItems();
            QLineEdit::keyPressEvent(event);
        });
}

void edtFieldKey::Event_EnableMenuItems() {
    modTextControls::Clipboard_ToPlainText();
    if (OnEnableMenuItems)
        OnEnableMenuItems();
}

bool edtFieldKey::Event_ConstructContextualMenu(QMenu* menu) {
    if (!menu)
        return false;
    // The generate item is added only to an enabled menu, ahead of the standard text-edit items.
    if (menu->isEnabled()) {
        QAction* generate = menu->addAction(QStringLiteral("&Neuen Schlüsselwert generieren"));
        generate->setObjectName(QStringLiteral("Key_Generate"));
        menu->addSeparator()->setObjectName(QStringLiteral("Key_GenerateSep"));
    }
    return modControls::TextEditControl_ConstructContextualMenu(this, menu);
}

bool edtFieldKey::Event_ContextualMenuAction(QAction* item) {
    if (!item)
        return false;
    const QString name = item->objectName();
    // Copy and select-all only read, so they skip the question. Any other action asks first and is
    // swallowed (true) on refusal.
    const bool reading = name.compare(QLatin1String("edit_copy"), Qt::CaseInsensitive) == 0 ||
                         name.compare(QLatin1String("edit_selall"), Qt::CaseInsensitive) == 0;
    if (!reading && !MsgBox_Ask(item->text()))
        return true;
    if (name.compare(QLatin1String("Key_Generate"), Qt::CaseInsensitive) == 0) {
        // Handled here in full; the standard handler never sees Key_Generate.
        setText(modKeys::Key_Generate(QString()));
        return true;
    }
    if (name.compare(QLatin1String("edit_paste"), Qt::CaseInsensitive) == 0)
        Event_EnableMenuItems();
    return modControls::TextEditControl_ContextualMenuAction(this, item);
}

void edtFieldKey::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (!Event_ConstructContextualMenu(&menu) || menu.isEmpty())
        return;
    // A dismissed menu yields null, and Event_ContextualMenuAction returns false for null without
    // asking.
    Event_ContextualMenuAction(menu.exec(event->globalPos()));
}

void edtFieldKey::Event_LostFocus() {
    // A read-only field is left as it is, since its text cannot have been typed into.
    if (Writable())
        setText(modKeys::Key_Trim(text(), false));
}

void edtFieldKey::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Event_LostFocus();
}

QWidget* edtFieldKey::GetNextFocusControl() {
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}
