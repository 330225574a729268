/*
 * Implements the multi-line text box. The first show runs the one-time opening. Key presses pass
 * the shared text-edit handling, then Ctrl+F, the window's OnKeyDown and the clipboard rewrite
 * before the platform sees them. The context menu puts the window's items above the shared text
 * items and a "Suchen" entry, and a chosen item goes to the window first. Search keeps the last
 * term in esSearchValue so that a repeated search continues after the current match.
 */
#include "edtMemoBox.h"

#include "ControlMessages.h"
#include "TextControlRules.h"
#include "ui/look/Appearance.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

edtMemoBox::edtMemoBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab is a focus move, never a tab character.
    setTabChangesFocus(true);
}

void edtMemoBox::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
    if (OnOpen)
        OnOpen();
}

void edtMemoBox::showEvent(QShowEvent* event) {
    Open();
    QPlainTextEdit::showEvent(event);
}

void edtMemoBox::Add(const QString& text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // A line break goes in only between entries: the first added text starts the document and each
    // later one begins a new line.
    end.insertText(document()->isEmpty() ? text : QStringLiteral("\n") + text);
}

void edtMemoBox::ScrollToEndOfText() {
    if (document()->isEmpty())
        return;
    const int last = document()->lastBlock().blockNumber();
    // The bar's value is used as a block number. A last block of 9 sets it to 8, while a last
    // block of 0, 1 or 2 is used as it stands.
    verticalScrollBar()->setValue(last >= 3 ? last - 1 : last);
}

void edtMemoBox::BackColor(const Color& color) {
    QColor shown = modColors::ToQColor(color);
    // In dark mode only the important background is swapped for the system fill colour; every
    // other colour is converted unchanged.
    if (Appearance::IsDarkMode() && color == modColors::Color_Important_Background())
        shown = Appearance::SystemFillColor();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, shown);
    setPalette(palette);
}

void edtMemoBox::TextColor(const Color& color) {
    const Color shown = Appearance::IsDarkMode() ? modColors::DarkMode_Color_GUI(color) : color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, modColors::ToQColor(shown));
    setPalette(palette);
}

void edtMemoBox::Text_Focus(const QString& text) {
    setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty())
        setPlainText(text);
    moveCursor(QTextCursor::End);
}

bool edtMemoBox::Writeable() const { return isVisibleTo(window()) && !isHidden() && isEnabled() && !isReadOnly(); }

void edtMemoBox::Writeable(bool value) {
    setReadOnly(!value);
    BackColor(value ? modColors::Color_Text_Background() : modColors::Color_Background());
}

void edtMemoBox::Search() {
    QString answer = esSearchValue;
    if (!modControlMessages::Input_Execute(answer, QStringLiteral("Suchen"), QStringLiteral("Text suchen:")))
        return;
    if (answer.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    // A search continues only when the term equals the previous one (case ignored) and the
    // selection is exactly that term, as after a hit; otherwise it starts at the beginning.
    // Example: last term "ab", with "ab" selected and ending at 12, so the next search starts at
    // 12.
    const bool continued = answer.compare(esSearchValue, Qt::CaseInsensitive) == 0 && cursor.hasSelection() &&
                           cursor.selectedText().compare(answer, Qt::CaseInsensitive) == 0;
    esSearchValue = answer;
    const qsizetype from = continued ? cursor.selectionEnd() : 0;
    const qsizetype found = toPlainText().indexOf(answer, from, Qt::CaseInsensitive);
    if (found < 0) {
        modControlMessages::MsgBox_Hint(QStringLiteral("Suchen"),
                                        continued ? QStringLiteral("Keine weiteren Übereinstimmungen gefunden.")
                                                  : QStringLiteral("Keine Übereinstimmung gefunden."));
        return;
    }
    // The hit becomes the selection, anchored at its start with the cursor at its end, which is
    // what the next search's continuation test looks for.
    QTextCursor hit(document());
    hit.setPosition(int(found));
    hit.setPosition(int(found + answer.size()), QTextCursor::KeepAnchor);
    setTextCursor(hit);
}

bool edtMemoBox::ConstructContextualMenu(QMenu* menu) {
    if (!menu)
        return false;
    if (OnPopupMenu)
        OnPopupMenu(menu);
    // A separator is added only when the window added items, so the menu never begins with one.
    if (!menu->isEmpty())
        menu->addSeparator();
    modControls::TextEditControl_ConstructContextualMenu(this, menu);
    menu->addSeparator();
    QAction* search = menu->addAction(QStringLiteral("Suchen"));
    search->setObjectName(QStringLiteral("popSearch"));
    modExtends::Icon_SetCommandIconName(search, QStringLiteral("cmdIconName_Find"));
    return true;
}

bool edtMemoBox::ContextualMenuAction(QAction* item) {
    if (!item)
        return false;
    if (OnPopupMenu_Action && OnPopupMenu_Action(item->objectName()))
        return true;
    if (item->objectName().compare(QLatin1String("popSearch"), Qt::CaseInsensitive) == 0)
        Search();
    return modControls::TextEditControl_ContextualMenuAction(this, item);
}

void edtMemoBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    ConstructContextualMenu(&menu);
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen);
}

void edtMemoBox::EnableMenuItems() {
    modTextControls::Clipboard_ToPlainText();
    if (OnEnableMenuItems)
        OnEnableMenuItems();
}

bool edtMemoBox::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        modControls::TextEdit_KeyEvent(this, static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void edtMemoBox::keyPressEvent(QKeyEvent* event) {
    // Ctrl+F opens the search before the window's OnKeyDown sees the key, so the window cannot
    // take it over.
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        Search();
        return;
    }
    if (OnKeyDown && OnKeyDown(modControls::KeyText(event))) {
        event->accept();
        return;
    }
    // The clipboard is rewritten to plain text before the platform's paste runs.
    if (modTextControls::IsPasteKey(event))
        EnableMenuItems();
    QPlainTextEdit::keyPressEvent(event);
}

void edtMemoBox::mousePressEvent(QMouseEvent* event) {
    // Either mouse handler may claim the press. MouseDown is asked only when OnMouseDown did not
    // claim it, and gets the position truncated to whole pixels.
    if ((OnMouseDown && OnMouseDown()) ||
        (MouseDown && MouseDown(qint64(event->position().x()), qint64(event->position().y())))) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

QWidget* edtMemoBox::GetNextFocusControl() { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }
