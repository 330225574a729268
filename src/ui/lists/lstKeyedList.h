#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTableWidget>
#include <functional>

#include "ListKeyIndex.h"
#include "ListRowBatch.h"
#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

class QPainter;

// The drawing context of one cell as the paint hooks of the keyed lists see
// it: the painter has its origin at the cell's top left corner and is clipped
// to the cell; bold, italic, underline and the text colour are what the list
// would write the caption with (from the row's attributes and the selection),
// and a hook may change them for the platform's writing.
struct CellGraphics {
    QPainter* painter = nullptr;
    int width = 0;
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor textColor;
    QFont font;  // the cell's font with the three attributes above applied
};

// The item-view base of the keyed list box, the grouped list and the check
// list: a table of rows with a caption column and a hidden key column, a
// single selection of whole rows, no header, no editing.
//
// - Keys are stored as text; the empty text is "no key". The key column
//   stays as the hidden second column of the table; the key text itself is
//   held by the row's caption cell (kKeyTextRole), so a row costs one cell
//   less and the key goes wherever the caption cell goes.
//   Case-insensitive indexes from key and from caption to the first row are
//   kept with the rows, so lookups by key or caption are O(1) and a fill of n
//   rows costs O(n). A tick or a colour change keeps both indexes.
// - Every change of the selection, by the user, by code or by the removal of
//   rows, calls Event_Change synchronously (nested when a handler selects).
// - Cells are painted through the hooks CellBackgroundPaint and CellTextPaint
//   (answer true: drawn, the platform skips that part).
// - Rows the user may drag (RowsDraggable) are moved by the list itself on
//   the drop; the selection follows the row.
// - A double-click raises DoubleClick 1 ms later, and never after the list is
//   gone. CellClick sees every mouse press on a row first.
// Main thread only.
class lstKeyedList : public QTableWidget, public infNextFocusControl {
    Q_OBJECT
public:
    lstKeyedList(int columns, int captionColumn, int keyColumn, QWidget* parent);
    ~lstKeyedList() override;

    // ---- events shared by the three lists ----------------------------------------
    std::function<void()> DoubleClick;
    // A mouse press on a cell (x, y inside the cell); true: handled, the list
    // does nothing with the click (no selection, no tick).
    std::function<bool(qint64 row, qint64 column, qint64 x, qint64 y)> CellClick;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;

    // Once a row is selected, a click outside the rows keeps it selected.
    bool RequiresSelection = false;

    // The opening, once; the first show runs it (Event_Open of the list).
    void Open();
    bool IsOpen() const { return ebOpened; }

    // "20, 100%, 0": fixed widths in points, "N%" shares of the rest, 0 hidden.
    void ColumnWidths(const QString& widths);
    QString ColumnWidths() const { return esColumnWidths; }

    // The selected row, -1 for none.
    qint64 SelectedIndex() const;
    // Selects the row (nothing for -1 or a row past the end: cleared).
    void SelectIndex(qint64 row);
    qint64 RowCount() const { return rowCount(); }

    // Schedules DoubleClick_Perform 1 ms later on the main thread.
    void Event_DoubleClick();
    void DoubleClick_Perform();

    // Whole rows reordered by dragging (off until switched on): the dropped
    // row moves with its caption, key and marks and stays selected.
    void RowsDraggable(bool draggable);
    bool RowsDraggable() const { return dragEnabled(); }

    // The platform's own type-ahead stays off: the lists have their own or none.
    void keyboardSearch(const QString&) override {}

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::ListBox; }

protected:
    // ---- hooks of the subclasses ----------------------------------------------------
    virtual void Event_Open() = 0;
    virtual void Event_Change() = 0;
    // One key ("\t", code 30 for Up, " " ...); true when handled.
    virtual bool Event_KeyDown(const QString& key) = 0;
    virtual bool CellBackgroundPaint(CellGraphics& g, qint64 row, qint64 column) = 0;
    virtual bool CellTextPaint(CellGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) = 0;
    // A check-box cell changed by the user.
    virtual void Event_CellAction(qint64 row, qint64 column) {
        Q_UNUSED(row)
        Q_UNUSED(column)
    }

    // ---- rows ---------------------------------------------------------------------------
    // One row of a batch: its caption and key text; separator marks a row
    // that a subclass adds as its separator, whose caption it keeps as given.
    struct RowText {
        QString caption;
        QString keyText;
        bool separator = false;
    };
    using RowBatch = ListsInternal::RowBatch<RowText>;
    // The key text of a batch's row, and whether the row is a separator.
    static const QString& KeyTextOf(const RowBatch& rows, qsizetype i) {
        const RowText* row = rows.row(i);
        return row ? row->keyText : rows.caption(i);
    }
    static bool IsSeparatorOf(const RowBatch& rows, qsizetype i) {
        const RowText* row = rows.row(i);
        return row && row->separator;
    }
    // Appends the rows at the end in one model insertion, with the cells of
    // InsertRow; the key index takes the batch's keys at once, the caption
    // index is built again at the next lookup by caption. Answers the index
    // of the first new row.
    qint64 AppendRows(const RowBatch& rows);
    // Inserts a row (appended for a negative position or one past the end)
    // with the caption and the key text; answers its index.
    qint64 InsertRow(qint64 position, const QString& caption, const QString& keyText);
    void RemoveRow(qint64 row);
    void RemoveAllRows();
    QTableWidgetItem* CaptionItem(qint64 row) const;
    QString CaptionText(qint64 row) const;
    void SetCaptionText(qint64 row, const QString& caption);
    QString KeyText(qint64 row) const;
    void SetKeyText(qint64 row, const QString& keyText);
    qint64 FindKey(const QString& keyText) const;
    qint64 FindCaption(const QString& caption) const;
    // Throws OutOfBoundsException for a row outside the rows.
    void CheckRow(qint64 row) const;

    int CaptionColumn() const { return eiCaptionColumn; }
    int KeyColumn() const { return eiKeyColumn; }

    // While alive, changes of check-box cells are the list's own (no Event_CellAction).
    struct OwnCellChange {
        explicit OwnCellChange(lstKeyedList& list) : eoList(list) { ++eoList.eiOwnCellChange; }
        ~OwnCellChange() { --eoList.eiOwnCellChange; }
        lstKeyedList& eoList;
    };

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The role of the caption cell that holds the row's key text.
    static constexpr int kKeyTextRole = Qt::UserRole + 7;

private:
    friend class KeyedListDelegate;
    friend class KeyedListCell;
    // A cell with the text, the key text (caption cells; empty: none) and the flags.
    static QTableWidgetItem* NewCell(const QString& text, const QString& keyText, Qt::ItemFlags flags);
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void ApplyColumnWidths();

    int eiCaptionColumn;
    int eiKeyColumn;
    QString esColumnWidths;
    mutable ListsInternal::KeyIndex eoKeyIndex;
    // Captions the same way (case-folded), so that FindCaption costs no scan.
    mutable ListsInternal::KeyIndex eoCaptionIndex;
    int eiOwnCellChange = 0;
    bool ebOpened = false;
    bool ebSwallowRelease = false;
};
