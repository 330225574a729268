#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "ListKeyIndex.h"
#include "ListRowBatch.h"
#include "core/values/CNamedValues.h"
#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

class CDataTableAncestor;
class QAction;
class QMenu;

// The program's keyed pop-up menu: a non-editable combo box whose rows carry
// a key (any Variant, kept unchanged as item data) beside their caption.
//
// Rows. A row whose caption is "-" is a separator (Data_IsSeparator); "-"
// with a nil key is a separator without key, drawn as a grey line and left
// by the change processing. Keys compare as Variants (texts without regard to
// case); a nil key is never found. Captions compare without regard to case,
// except in Data_Caption(row, caption).
//
// Selection. The selected index is the combo box's current index (-1: none).
// Every change of it, by the user or by code, runs the change processing:
// the overridable check Event_Change_Check, then the window's OnCanChange may
// veto (the previous key's row comes back); a separator without key is left in
// the direction of the last key press (down unless Home, Page Up or Up); and
// OnKeyChanged is raised only when the selected key differs from Last_Key (or
// is nil), before Last_Key takes it. A selection made while a change is
// processed is put back to the row being established. A handler that throws
// leaves the pop-up idle again; the exception goes on to the caller.
//
// Filling. After every Data_Add, and once after every batch (the other
// Data_Add... operations and Data_Copy, each one model insertion), the row of
// Last_Key is selected again, so a cleared and refilled pop-up comes back to
// its key without OnKeyChanged. Lookups by key use an index kept with the
// rows, built once after a batch, so filling n rows costs O(n). Main thread
// only.
class lstPopup : public QComboBox, public infNextFocusControl {
    Q_OBJECT
public:
    explicit lstPopup(QWidget* parent = nullptr);
    ~lstPopup() override;

    // ---- properties ----------------------------------------------------------
    bool DoChangeEvent = true;     // false: no change processing, keys swallowed
    bool EnterStop = true;         // Return/Enter walks stop here only when true
    bool FixWidthWin32 = true;     // read by nothing here
    bool HelpTagWithValue = true;  // the tooltip shows the selected caption
    Variant Last_Key;              // key last reported through OnKeyChanged
    qint64 Tag = 0;                // free for the window
    Variant evStored_Key;          // remembered by Sel_Store for Sel_Restore
    bool ebChange_Allowed = true;  // false while a change is processed
    bool ebChange_Down = true;     // direction for leaving a separator
    qint64 eiChange_Counter = 0;   // depth of the change processing
    qint64 eiCurrent_Index = -1;   // the index the running processing establishes

    // ---- events (one handler each; a missing boolean handler answers false) ----
    std::function<bool(qint64 x, qint64 y)> MouseDown;
    std::function<void(const Variant& lastKey, const Variant& newKey, bool& allow)> OnCanChange;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<void()> OnGotFocus;
    std::function<void()> OnKeyChanged;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnLostFocus;
    std::function<bool(QMenu* menu)> OnPopupMenu;
    std::function<bool(const QString& itemName)> OnPopupMenu_Action;

    // The opening: the control defaults, once. The first show runs it.
    void Open();

    // ---- filling ---------------------------------------------------------------
    // Adds a data row (appended for a negative position, inserted before the
    // row at the position otherwise). With unique, a row of the key only takes
    // the caption when it differs (case ignored). Then Last_Key's row is
    // selected again.
    virtual void Data_Add(const QString& caption, const Variant& key, qint64 position = -1, bool unique = false);
    // "key;caption" items split by itemSeparator; a missing caption is the key.
    virtual void Data_AddItems(const QString& items, const QString& itemSeparator, const QString& fieldSeparator,
                               bool unique);
    // One row per item; "-" named "-" appends a separator (see the flags).
    virtual void Data_AddNamedValues(const CNamedValues* values, bool captionFromName, bool allowEmpty,
                                     bool skipExistingKeys);
    // A separator "-" without key; with avoidDouble none is added to an empty
    // pop-up, past the end, or next to a following/last separator without key.
    virtual void Data_AddSeparator(qint64 position = -1, bool avoidDouble = false);
    // Each text as caption and text key; without allowDuplicates a caption
    // present already is passed over.
    virtual void Data_AddStrings(const QStringList& strings, bool allowDuplicates);
    // One row per record: the field's text as caption, the record ID as key.
    virtual void Data_AddTable(CDataTableAncestor* table, const QString& fieldName);
    // Clears this pop-up, then copies the rows of the source (a caption of ten
    // em dashes and more becomes a separator).
    virtual void Data_Copy(lstPopup* source);

    // ---- rows ------------------------------------------------------------------
    // A negative row stands for the selected row ("" / nil when none).
    virtual QString Data_Caption(qint64 row) const;
    // Replaces the caption (case counts in the test); key and selection stay.
    virtual void Data_Caption(qint64 row, const QString& caption);
    virtual void Data_Caption_Change(qint64 row, bool select, const QString& caption);
    virtual void Data_Clear(bool storeSelection = false);
    virtual qint64 Data_Count() const;
    virtual void Data_DeleteByKey(const Variant& key);
    virtual qint64 Data_FirstDataPos() const;
    // One item per row (caption, key), separators included.
    virtual CNamedValuesRef Data_GetNamedValues() const;
    virtual qint64 Data_ID(qint64 row) const;
    virtual QList<qint64> Data_IDs() const;
    virtual bool Data_IsSeparator(qint64 row) const;
    // nil for no selection and for rows past the end.
    virtual Variant Data_Key(qint64 row) const;
    virtual qint64 Data_PosOfCaption(const QString& caption, bool exact = false) const;
    virtual qint64 Data_PosOfKey(const Variant& key) const;
    virtual void Data_Sort();
    virtual void Data_TrimSeparators();

    // ---- selection ---------------------------------------------------------------
    // Default position -1 stands for the last row here.
    virtual void Sel_Caption(const QString& caption, qint64 defaultPosition);
    virtual void Sel_First();
    virtual bool Sel_Item(const Variant& key);
    // Default position -9: the last row; -1 clears; past the end: nothing.
    virtual void Sel_Key(const Variant& key, qint64 defaultPosition);
    // Selects the key's row, appending it first ("Unbekannt (key)" for an
    // empty caption, after a separator with addSeparator on a non-empty pop-up).
    virtual void Sel_KeyAdding(const Variant& key, const QString& caption, bool addSeparator);
    virtual void Sel_Last();
    virtual qint64 Sel_Pos() const;
    virtual void Sel_Pos(qint64 position);
    virtual qint64 Sel_PosDefault_Last() const;
    // Selects evStored_Key's row, else the default key's, else row 0.
    virtual void Sel_Restore(const Variant& defaultKey);
    virtual void Sel_Store();

    // ---- separators and width hooks ------------------------------------------------
    static QString SeparatorCaption() { return QStringLiteral("-"); }
    QString SeparatorCaptionToAdd() const { return SeparatorCaption(); }
    static bool IsSeparatorCaption(const QString& caption) { return caption == SeparatorCaption(); }
    void List_SetFixWidth() {}
    void List_SetMaxWidthOfNewCaption(const QString&) {}
    virtual void Show_DropDownList() {}

    // ---- change handling, keys, menu -------------------------------------------------
    // The change processing of one notification.
    virtual void Event_Change_Item();
    // Overridable check: false refuses; a changed newKey redirects.
    virtual bool Event_Change_Check(const Variant& lastKey, Variant& newKey);
    // One key ("\t", "\r", code 30 for Up ...); true when handled.
    virtual bool Event_KeyDown(const QString& key);
    // A mouse press; rightButton is the context click. True when handled.
    virtual bool Event_MouseDown(qint64 x, qint64 y, bool contextClick, const QPoint& globalPos);
    // The context menu: "&Kopieren", "&Gehe zu..." (enabled pop-up) and, in
    // development or test-suite builds, "Interne ID anzeigen...".
    virtual bool ContextualMenu_Construct(QMenu* base);
    virtual bool ContextualMenu_Action(QAction* item);
    // Visible and enabled.
    virtual bool Writeable() const;

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::Popup; }
    bool FocusChain_EnterStop() const override { return EnterStop; }

    // The open list draws separator rows as lines.
    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The closed pop-up's caption ends in "…" when it does not fit.
    void paintEvent(QPaintEvent* event) override;

private:
    // The open list's view is made by the combo box when it is first needed;
    // the separator delegate goes onto it then, not with every pop-up made.
    bool ebSeparatorDelegate = false;
    void Event_Change();
    bool IsSeparatorWithoutKey(qint64 row) const;
    void LeaveSeparator();
    void InsertRow(qint64 position, const QString& caption, const Variant& key);
    struct PopupRow {
        QString caption;
        Variant key;
    };
    using RowBatch = ListsInternal::RowBatch<PopupRow>;
    // The key of a batch's row.
    static Variant BatchKey(const RowBatch& rows, qsizetype i) {
        const PopupRow* row = rows.row(i);
        return row ? row->key : Variant(rows.caption(i));
    }
    // Appends the rows at the end in one model insertion.
    void AppendRows(const RowBatch& rows);

    mutable ListsInternal::KeyIndex eoKeyIndex;
    bool ebOpened = false;
};
