#pragma once

#include "core/values/Color.h"
#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

#include <QPlainTextEdit>
#include <QString>
#include <functional>

class QAction;
class QMenu;

// The program's multi-line text control, always plain text. Tab moves the
// focus along the chain and Control+Return/Enter confirms the window (the
// shared text-control keys); a plain Return is a line break; Ctrl+F searches.
// Its context menu: the window's items (OnPopupMenu), a separator when there
// are any, the shared text items, a separator and "Suchen". The search asks
// through modControlMessages (input box and hint box).
class edtMemoBox : public QPlainTextEdit, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtMemoBox(QWidget* parent = nullptr);

    // A Return/Enter walk of the focus chain stops here only when true.
    bool EnterStop = false;
    Variant Tag;

    // Raised when OnMouseDown did not handle the press, with its position; true: handled.
    std::function<bool(qint64 x, qint64 y)> MouseDown;
    std::function<void()> OnEnableMenuItems;
    std::function<QWidget*()> OnGetNextFocusControl;
    // For a key that neither the shared handling nor Ctrl+F took; true: handled.
    std::function<bool(const QString& key)> OnKeyDown;
    // First on every mouse press; true: handled.
    std::function<bool()> OnMouseDown;
    // The window puts its own items into the menu before the box adds its own.
    std::function<void(QMenu* menu)> OnPopupMenu;
    std::function<bool(const QString& itemName)> OnPopupMenu_Action;
    // At the end of the opening.
    std::function<void()> OnOpen;

    // The opening: the control defaults, then OnOpen. The first show runs it
    // when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }

    // Appends the text as a new line (no line end in front in an empty box),
    // at the end whatever the selection.
    void Add(const QString& text);
    void Clear() { clear(); }
    // Copies the selection to the clipboard, then deletes it.
    void Cut() { cut(); }
    // The line that holds the end of the text becomes the top line, or the
    // line before it from the fourth line on; nothing in an empty box.
    void ScrollToEndOfText();
    // In dark mode Color_Important_Background becomes the system fill colour.
    void BackColor(const Color& color);
    // Mapped by modColors::DarkMode_Color_GUI in dark mode.
    void TextColor(const Color& color);
    // Focus; a non-empty text replaces the text; the caret goes to the end.
    void Text_Focus(const QString& text);
    bool Writeable() const;
    // Read-only = !value; background Color_Text_Background or Color_Background.
    void Writeable(bool value);

    // Asks for a text ("Suchen", "Text suchen:", prefilled with the last one)
    // and selects its next occurrence, letter case not counted: after the
    // selection when the same text is searched again while its last hit is
    // still selected, else from the start. No wrap-around. A miss shows
    // "Keine Übereinstimmung gefunden." (from the start) or "Keine weiteren
    // Übereinstimmungen gefunden." and keeps the selection.
    void Search();
    QString SearchValue() const { return esSearchValue; }

    bool ConstructContextualMenu(QMenu* menu);
    // OnPopupMenu_Action, else "popSearch" searches; then the shared action,
    // whose answer is the result.
    bool ContextualMenuAction(QAction* item);
    // Before a keyboard paste: the plain-text rule, then OnEnableMenuItems.
    void EnableMenuItems();

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::MemoBox; }
    bool FocusChain_EnterStop() const override { return EnterStop; }
    void FocusChain_TextFocus() override { Text_Focus(QString()); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString esSearchValue;
    bool ebOpened = false;
};
