#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

#include "core/values/CNamedValues.h"
#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

class QAction;
class QMenu;

// The library's editable combo box: a text entry with suggested rows. Qt's own
// completer and auto-completion are off; while the user types, the text is
// completed as soon as exactly one row begins with the whole text plus the
// key, the completed rest selected. Map_Key maps one key to the row it stands
// for (grades, Roman numerals, first letters with umlauts). esLastText is the
// text last reported; OnValueChanged is raised once per real change of the
// text (letter case alone is no change). Rows compare without regard to case.
class edtList : public QComboBox, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtList(QWidget* parent = nullptr);

    bool EnterStop = true;
    QString esLastText;
    bool FixWidthWin32 = true;
    bool HelpTagWithValue = true;
    Variant Tag;

    std::function<void()> GotFocus;
    std::function<void(bool changed)> OnChange;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<bool(const QString& key)> OnKeyEndOfLine;
    std::function<bool(qint64 x, qint64 y)> OnMouseDown;
    std::function<void(bool changed)> OnTextChanged;
    std::function<void(bool fromList, bool fromText)> OnValueChanged;

    // The opening: the text emptied, then the control defaults.
    void Open();

    // ---- rows ---------------------------------------------------------------------------
    virtual void AddItem(const QString& text, bool allowDuplicates);
    virtual void AddItems(const QString& text, const QString& separator, bool allowDuplicates);
    virtual void AddStrings(const QStringList& texts, bool allowDuplicates);
    virtual void AddValues(const CNamedValues* values, bool useValues, bool allowDuplicates);
    virtual void ClearItems();
    virtual void CopyItemsFrom(edtList* other, bool clearFirst);
    virtual void InsertItem(qint64 position, const QString& text, bool allowDuplicates);
    // The last row equal to the text, -1 for none.
    virtual qint64 ListFind(const QString& text) const;
    virtual void SortItems();

    // ---- text ---------------------------------------------------------------------------
    virtual void Copy();
    virtual void Paste();
    virtual void SelectAll();
    virtual QString SelText() const;
    virtual void SelText(const QString& text);
    virtual void SetText(const QString& text);
    virtual qint64 Text_CountLeft(const QString& prefix) const;
    virtual void Text_Focus(const QString& text, bool mapKey);
    virtual void Text_Select(const QString& prefix);
    virtual bool Writeable() const;
    QString Map_Key(const QString& key) const;
    void List_SetFixWidth() {}

    // ---- events -------------------------------------------------------------------------
    void Event_Change();
    void Event_TextChanged();
    // One key; true when handled.
    bool Event_KeyDown(const QString& key);
    bool ContextualMenu_Construct(QMenu* menu);
    bool ContextualMenu_Action(QAction* item);

    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::List; }
    bool FocusChain_EnterStop() const override { return EnterStop; }
    void FocusChain_TextFocus() override { Text_Focus(QString(), false); }
    void FocusChain_SelectAll() override { SelectAll(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList Rows() const;
    void ChangeRule(bool fromList);
    bool ebOpened = false;
};
