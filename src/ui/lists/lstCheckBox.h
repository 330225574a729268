#pragma once

#include <QList>
#include <QStringList>

#include "core/values/CNamedValues.h"
#include "core/values/Color.h"
#include "lstKeyedRows.h"

class QAction;
class QMenu;

// The program's keyed check list: a check-box column (20 points), the caption
// column and a hidden key column ("20, 100%, 0").
//
// Rows: item rows (a check box), group rows (no check box, cell tag 99 on
// columns 0 and 1, bold caption, painted on a grey band) and separator rows
// (no check box, the caption of 60 em dashes). Every row has a check flag;
// the user ticks item rows only, the operations may set any row's flag.
// Keys are stored as text ("" is no key); captions and keys compare without
// regard to case except in the caption assignment. Text colours per key live
// apart from the rows and outlive them.
//
// Every change of a flag goes through Data_Check (assign), which raises
// OnCheckChanged once per real change. The selection rule moves off
// separators and raises OnKeyChanged when the selected key changes. Space
// ticks the selected row; Tab moves the focus along the chain unless the
// window handled it. A negative row stands for the selected row where noted;
// a row outside the rows raises OutOfBoundsException.
class lstCheckBox : public lstKeyedRows {
    Q_OBJECT
public:
    explicit lstCheckBox(QWidget* parent = nullptr);

    // The caption of separator rows: 60 em dashes (U+2014).
    static QString SeparatorLine();
    // The cell tag of group rows.
    static constexpr int kGroupTag = 99;

    // ---- properties ------------------------------------------------------------------
    CNamedValuesRef ecText_Color;  // text colour per key text; made on first use

    // ---- events (DoubleClick, CellClick, OnGetNextFocusControl, OnKeyChanged, OnKeyDown: base)
    std::function<bool(CellGraphics& g, qint64 row)> OnBackgroundPaint;
    std::function<void(bool value)> OnCheckAll_Begin;
    std::function<void(bool value)> OnCheckAll_End;
    std::function<void(qint64 row, bool value)> OnCheckChanged;
    std::function<void(qint64 row, bool selected, bool& bold, bool& italic, bool& underline, Color& color)>
        OnDrawCellText;
    std::function<bool(QMenu* menu)> OnPopupMenu;
    std::function<bool(const QString& itemName)> OnPopupMenu_Action;
    std::function<bool(CellGraphics& g, qint64 row)> OnTextPaint;

    // ---- filling ---------------------------------------------------------------------------
    virtual void Data_Add(const QString& caption, const Variant& key, bool checked = false, qint64 position = -1,
                          bool unique = false);
    // A group row; with unique, a row of the key with another caption becomes
    // that group row in place.
    virtual void Data_AddGruppe(const QString& caption, const Variant& key, qint64 position = -1, bool unique = false);
    virtual void Data_AddNamedValues(const CNamedValues* values, bool captionFromName, bool takeEmpty);
    virtual void Data_AddSeparator(qint64 position = -1);

    // ---- rows (the shared ones: base) ------------------------------------------------------
    using lstKeyedRows::Data_Caption;
    // Makes the row anew in place as an item row; its flag is set again
    // through Data_Check.
    virtual void Data_Caption(qint64 row, const QString& caption);
    virtual QString Data_CaptionOfKey(const Variant& key) const;
    // The caption SeparatorLine().
    bool Data_IsSeparator(qint64 row) const override;
    virtual void Data_Sort();

    // ---- check marks -------------------------------------------------------------------------
    // A negative row reads false and assigns nothing (no selected row here).
    virtual bool Data_Check(qint64 row) const;
    virtual void Data_Check(qint64 row, bool value);
    virtual void Data_Check_All(bool value);
    virtual void Data_Check_Invert();
    // Ticks the rows of the identifiers, last to first; missing ones are
    // appended ticked as "Unbekannt <id>" with addMissing.
    virtual void Data_Check_IDs(const QList<qint64>& ids, bool addMissing);
    virtual void Data_Check_Items(const QStringList& keys);
    virtual void Data_Check_Keys(const VariantList& keys, bool addMissing);
    virtual bool Data_Check_Key(const Variant& key) const;
    virtual void Data_Check_Key(const Variant& key, bool value);
    virtual qint64 Data_Count_Checked() const;
    virtual qint64 Data_Count_UnChecked() const;
    virtual VariantList Data_Keys_Checked() const;
    virtual QList<qint64> Data_KeysAsInteger_Checked() const;
    virtual QString Data_KeysAsItems_Checked(const QString& separator) const;

    // ---- formatting by key (bold and italic: base) ---------------------------------------------
    virtual Color Data_RowTextColor(const Variant& key) const;
    virtual void Data_RowTextColor(const Variant& key, const Color& color);

    // ---- selection -----------------------------------------------------------------------------
    virtual void Sel_Caption(const QString& caption, qint64 defaultPosition);
    virtual void Sel_Key(const Variant& key, qint64 defaultPosition);

    // ---- context menu --------------------------------------------------------------------------
    bool ContextualMenu_Construct(QMenu* base);
    bool ContextualMenu_Action(QAction* item);

    // True when the row's check column shows a check box; the cell tag of a cell.
    bool HasCheckBox(qint64 row) const;
    int CellTag(qint64 row, qint64 column) const;

protected:
    void Event_Open() override;
    bool Event_KeyDown(const QString& key) override;
    void Data_AddRow(const QString& caption, const Variant& key) override;
    void Data_AddRows(const RowBatch& rows) override;
    void Event_CellAction(qint64 row, qint64 column) override;
    bool CellBackgroundPaint(CellGraphics& g, qint64 row, qint64 column) override;
    bool CellTextPaint(CellGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The check column as a check box (unticked) or a plain cell keeping the flag.
    void MakeCheckCell(qint64 row, bool withCheckBox);
    void SetFlagQuietly(qint64 row, bool value);
    void SetGroupLook(qint64 row, bool group);
    // Makes the row anew in place with the caption, the key kept, unticked
    // quietly: an item row (check box, plain) or a group row (band, bold).
    void RemakeRow(qint64 row, const QString& caption, bool group);
    void SetRowFont(qint64 row, bool bold, bool italic);
    void TickByClipboard();
    void CopyCaptions(bool checkedOnly);
};
