#pragma once

#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

#include <QLineEdit>
#include <QString>
#include <functional>

class QAction;
class QMenu;

// The program's single-line text entry. Beside the platform's field it has the
// program's key handling (Tab and Return/Enter move the focus along the chain;
// Control+Return/Enter pushes the window's "btnOK", or without one its
// "btnNext"), the shared text context menu with hooks for the window, a
// rewrite of the clipboard to plain text before a keyboard paste, Text_Focus
// and the Writeable switch.
//
// The text never holds CR, LF or NUL: they are dropped whichever way they
// arrive (typed, pasted, dropped, set by code), so a value taken from the
// field stays on one line of a settings file. The field's own validator does
// this; a window must not replace it.
class edtField : public QLineEdit, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtField(QWidget* parent = nullptr);

    // A Return/Enter walk of the focus chain stops here only when true.
    bool EnterStop = true;
    // Free for the window; the field never reads it.
    Variant Tag;

    // The window's handlers; a missing handler with a Boolean result counts
    // as answering false (not handled).
    std::function<void()> OnEnableMenuItems;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<bool(const QString& key)> OnKeyEndOfLine;
    std::function<void()> OnLostFocus;
    std::function<void()> OnOpen;
    std::function<bool(QMenu* menu)> OnPopupMenu;
    std::function<bool(const QString& itemName)> OnPopupMenu_Action;

    // The opening: the control defaults, then OnOpen. Windows call it after
    // setting the design geometry; the first show runs it when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }

    // Focus; a non-empty text replaces the field's text; the caret goes to the
    // end of the text, nothing selected.
    void Text_Focus(const QString& text);
    // Visible, enabled and not read-only.
    bool Writeable() const;
    // Read-only = !value; background Color_Text_Background (true) or
    // Color_Background (false). Enabled and visible stay.
    void Writeable(bool value);

    // One key as text ("\t" Tab, "\r" Return, "\x03" Enter): OnKeyDown, then
    // OnKeyEndOfLine for Return/Enter, then the shared key handling
    // (modControls::KeyDown_TextEdit). True when handled (the key is then not
    // passed to the platform). A Control+Return/Enter pushes "btnOK" when it
    // is visible and enabled, else "btnNext" when that is; a hidden or
    // disabled button is never pushed, and when the window has one but none is
    // usable the key is consumed. In a password-masked field Ctrl+C and Ctrl+X
    // do nothing.
    bool KeyDown(QString& key);

    // The context menu: OnPopupMenu, else the shared text items. True when built.
    bool ConstructContextualMenu(QMenu* menu);
    // A chosen item: OnPopupMenu_Action, else the shared action.
    bool ContextualMenuAction(QAction* item);
    // The menu-enabling step before a keyboard paste: the clipboard's text is
    // written back as plain text (a clipboard without text is left alone),
    // then OnEnableMenuItems.
    void EnableMenuItems();

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::Field; }
    bool FocusChain_EnterStop() const override { return EnterStop; }
    void FocusChain_TextFocus() override { Text_Focus(QString()); }
    void FocusChain_SelectAll() override { selectAll(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Raises OnLostFocus.
    void DoLostFocus();

private:
    bool ebOpened = false;
};
