#pragma once

#include <QStringList>

#include "core/values/CNamedValues.h"
#include "core/values/Color.h"
#include "lstKeyedRows.h"

class FolderItem;
class lstPopup;

// The program's keyed list box: one visible caption column and a hidden key
// column ("100%, 0").
//
// - Keys are stored as text: the integer 5 reads back as the text "5"; the
//   empty text is no key (reads nil, never found). Captions and keys compare
//   without regard to case except in the caption assignment.
// - A row whose caption is "-" is a separator: drawn as a grey line, and a
//   selection that lands on it moves on to the next row.
// - OnKeyChanged is raised when the selection settles on a row whose key
//   differs from Last_Key, or on a row without key; Last_Key takes the key
//   after the handler. After every Data_Add, and once after every batch
//   (Data_AddItems, Data_AddStrings, Data_AddNamedValues, Data_AddFiles,
//   Data_AddFromPopupList), Last_Key's row is selected again, so a refill
//   keeps the choice without OnKeyChanged.
// - A negative row argument stands for the selected row.
// - OnKeyDown is raised after the type-ahead by first letter; Tab moves the
//   focus along the chain unless the window handled it.
class lstListBox : public lstKeyedRows {
    Q_OBJECT
public:
    explicit lstListBox(QWidget* parent = nullptr);

    // ---- properties (evStored_Key, Last_Key: base) ------------------------------------
    bool Show_Selection = true;
    Variant Tag;

    // ---- events (DoubleClick, CellClick, OnGetNextFocusControl, OnKeyChanged, OnKeyDown: base)
    std::function<void()> OnChangeItem;
    std::function<void(qint64 row, Color& color)> OnDrawCellBackground;
    std::function<void(qint64 row, bool& bold, bool& italic, bool& underline, Color& color)> OnDrawCellText;

    // ---- filling ---------------------------------------------------------------------
    virtual void Data_Add(const QString& caption, const Variant& key, qint64 position = -1, bool unique = false);
    // One row per folder entry in name order: the absolute path as key; with a
    // filter (an extension, "*.ini", ".ini") only entries of that extension;
    // clean captions drop the filtered extension, decode umlaut spellings and
    // turn "_" into blanks.
    virtual void Data_AddFiles(const FolderItem& folder, const QString& filter, bool cleanCaptions);
    virtual void Data_AddFromListBox(lstListBox* source, bool move);
    virtual void Data_AddFromPopupList(lstPopup* popup, bool clear);
    virtual void Data_AddNamedValues(const CNamedValues* values, bool captionFromName);
    virtual void Data_AddSeparator(qint64 position = -1, bool avoidDoubles = false);

    // ---- rows (the shared ones: base) ----------------------------------------------------
    using lstKeyedRows::Data_Caption;
    // Makes the row anew in place: key and selection stay, bold and italic go.
    virtual void Data_Caption(qint64 row, const QString& caption);
    // The caption "-".
    bool Data_IsSeparator(qint64 row) const override;
    virtual void Data_TrimSeparators();

    // ---- drawing hooks ----------------------------------------------------------------------
    virtual bool Draw_CellBackground(CellGraphics& g, qint64 row);
    virtual bool Draw_CellText(CellGraphics& g, qint64 row, qint64 x, qint64 y);
    virtual void Draw_Open() {}

    // ---- selection ----------------------------------------------------------------------------
    virtual void Sel_Caption(const QString& caption, qint64 defaultPosition);
    virtual void Sel_Key(const Variant& key, qint64 defaultPosition);
    virtual void Sel_KeyAdding(const Variant& key, const QString& caption, bool addSeparator);
    virtual void Sel_Next();
    virtual void Sel_OnKeyDown(const QString& key);

    // Visible and enabled.
    virtual bool Writeable() const;

protected:
    void Event_Open() override;
    // OnChangeItem, then the shared selection rule.
    void Event_Change() override;
    bool Event_KeyDown(const QString& key) override;
    void Data_AddRow(const QString& caption, const Variant& key) override;
    void Data_AddRows(const RowBatch& rows) override;
    bool CellBackgroundPaint(CellGraphics& g, qint64 row, qint64 column) override;
    bool CellTextPaint(CellGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) override;
    void changeEvent(QEvent* event) override;

    bool IsSeparatorWithoutKey(qint64 row) const;
    void ApplyEnabledBackground();
};
