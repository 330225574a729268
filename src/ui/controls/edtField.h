#pragma once

#include "edtLineBase.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;

// The program's single-line text entry. Beside the platform's field it has the
// program's key handling (Tab and Return/Enter move the focus along the chain;
// Control+Return/Enter pushes the window's "btnOK", or without one its
// "btnNext"), the shared text context menu with hooks for the window, a
// rewrite of the clipboard to plain text before a keyboard paste, Text_Focus
// and the Writeable switch (edtLineBase).
//
// The text never holds CR, LF or NUL: they are dropped whichever way they
// arrive (typed, pasted, dropped, set by code), so a value taken from the
// field stays on one line of a settings file. The field's own validator does
// this; a window must not replace it.
class edtField : public edtLineBase {
    Q_OBJECT
public:
    explicit edtField(QWidget* parent = nullptr);

    // The window's handlers beside those of edtLineBase; a missing handler
    // counts as answering false (not handled).
    std::function<bool(QMenu* menu)> OnPopupMenu;
    std::function<bool(const QString& itemName)> OnPopupMenu_Action;

    // The opening: the control defaults, then OnOpen. Windows call it after
    // setting the design geometry; the first show runs it when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }

    // One key as text ("\t" Tab, "\r" Return, "\x03" Enter): OnKeyDown, then
    // OnKeyEndOfLine for Return/Enter, then the shared key handling
    // (modControls::KeyDown_TextEdit). True when handled (the key is then not
    // passed to the platform). A Control+Return/Enter pushes "btnOK" when it
    // is visible and enabled, else "btnNext" when that is; a hidden or
    // disabled button is never pushed, and when the window has one but none is
    // usable the key is consumed. In a password-masked field Ctrl+C and Ctrl+X
    // do nothing.
    bool KeyDown(QString& key) override;

    // The context menu: OnPopupMenu, else the shared text items. True when built.
    bool ConstructContextualMenu(QMenu* menu) override;
    // A chosen item: OnPopupMenu_Action, else the shared action.
    bool ContextualMenuAction(QAction* item) override;
    // The menu-enabling step before a keyboard paste: the clipboard's text is
    // written back as plain text (a clipboard without text is left alone),
    // then OnEnableMenuItems.
    void EnableMenuItems();

    FocusKind FocusChain_Kind() const override { return FocusKind::Field; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Raises OnLostFocus.
    void DoLostFocus();

private:
    bool ebOpened = false;
};
