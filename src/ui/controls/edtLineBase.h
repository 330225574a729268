#pragma once

#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

#include <QLineEdit>
#include <QString>
#include <functional>

class QAction;
class QMenu;

// What the program's single-line entries (edtField, edtNumber) share: the key
// handling of the text controls (Tab and Return/Enter move the focus along the
// chain; Control+Return/Enter pushes the window's "btnOK", or without one its
// "btnNext"; in a password-masked field Ctrl+C and Ctrl+X do nothing), the
// shared text context menu, Text_Focus and the Writeable switch. A disabled
// field shows the start of its text.
class edtLineBase : public QLineEdit, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtLineBase(QWidget* parent = nullptr);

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

    // Focus; a non-empty text replaces the field's text; the caret goes to the
    // end of the text, nothing selected.
    void Text_Focus(const QString& text);
    // Visible, enabled and not read-only.
    bool Writeable() const;
    // Read-only = !value; background Color_Text_Background (true) or
    // Color_Background (false). Enabled and visible stay.
    void Writeable(bool value);

    // One key as text ("\t" Tab, "\r" Return, "\x03" Enter); true when handled
    // (the key is then not passed to the platform).
    virtual bool KeyDown(QString& key) = 0;

    // The context menu: the shared text items. True when built.
    virtual bool ConstructContextualMenu(QMenu* menu);
    // A chosen item: the shared action.
    virtual bool ContextualMenuAction(QAction* item);

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    bool FocusChain_EnterStop() const override { return EnterStop; }
    void FocusChain_TextFocus() override { Text_Focus(QString()); }
    void FocusChain_SelectAll() override { selectAll(); }

protected:
    // OnKeyDown, then OnKeyEndOfLine for Return/Enter: true when one took the
    // key. The first steps of KeyDown.
    bool KeyDown_Window(const QString& key);

    // Tab, Backtab, Return and Enter go to KeyDown; one it leaves gets the
    // platform's own handling, without asking the window again.
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
