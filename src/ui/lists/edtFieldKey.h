#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

#include "ui/look/FocusChain.h"

class QAction;
class QMenu;

// A one-line field for a key value that other data depends on. It opens
// read-only; the first attempt to change the value (a printable key,
// Backspace, Delete, cut, paste, delete or "&Neuen Schlüsselwert generieren")
// asks "Schlüssel ändern" through the message seam. "Ja, diesen Schlüssel nun
// ändern" makes this field writable; "Ja, zudem weitere Schlüssel ändern"
// also allows direct writing in every key field for the rest of the run
// (one process-wide main-thread flag); cancel changes nothing. Navigation
// keys, copy and select-all never ask. Leaving a writable field stores
// modKeys::Key_Trim of its text. The focus walk never stops here.
class edtFieldKey : public QLineEdit, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtFieldKey(QWidget* parent = nullptr);

    // The shared "allow direct writing" flag of all key fields.
    static bool AllowToWriteDirectly();
    static void AllowToWriteDirectly(bool value);

    // What the key guarantees, named in the question ("der Datenaustausch" when empty).
    QString MsgBoxCaption;

    std::function<void()> OnEnableMenuItems;
    std::function<QWidget*()> OnGetNextFocusControl;

    // The opening: the control defaults, then Writable(AllowToWriteDirectly()).
    void Open();

    bool Writable() const { return !isReadOnly(); }
    // True (or direct writing allowed): editable on the text background;
    // false: read-only on the window background.
    void Writable(bool value);

    // True when the value may be changed now (asks once while read-only).
    bool MsgBox_Ask(const QString& actionText);
    void MsgBox_Caption(QString& title, QString& message, QString& explanation, const QString& actionText) const;

    // One key; true when consumed.
    bool Event_KeyDown(const QString& key);
    bool Event_ConstructContextualMenu(QMenu* menu);
    bool Event_ContextualMenuAction(QAction* item);
    void Event_EnableMenuItems();
    void Event_LostFocus();

    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::FieldKey; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool ebOpened = false;
};
