#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableWidget>
#include <functional>

#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

class QPainter;

// The library's editable grid: one record per row, one named field per
// column. Column 0 is the hidden key column; the window declares field
// columns with Column_Add and addresses cells by field name and row key
// (with equal keys the later row answers). Cell editors move like a form:
// Return to the next column (from the last column to the first editable
// column of the next row), Up/Down and keypad Enter by row, Tab to the next
// column (in the last column to the first editable one of the same row, or
// nowhere when none is editable). Moving down past a filled last row appends
// a row (AutoAddingRow), and leaving a filled last row leaves an empty input
// row. Group rows ("*GRUPPENZEILE*.<n>", n counted per grid) carry a caption
// and are never edited. AutoNumbering shows row numbers in field column 1.
// Once open, rows are reordered by dragging them by a cell that is not
// edited; the row moves whole, with its key and every cell.
class lstEditList : public QTableWidget, public infNextFocusControl {
    Q_OBJECT
public:
    explicit lstEditList(QWidget* parent = nullptr);

    static QString GroupKeyPrefix() { return QStringLiteral("*GRUPPENZEILE*"); }

    bool AutoAddingEmptyAllowed = false;
    bool AutoAddingRow = true;
    bool AutoNumbering = true;
    QStringList eaCol_Fieldnames;
    qint64 eiGroupCount = 0;

    std::function<void(qint64 row, qint64 column)> OnCellAction;
    std::function<bool(QPainter* g, qint64 row, qint64 column)> OnCellBackgroundPaint;
    std::function<void(qint64 row, qint64 column)> OnCellClick;
    std::function<void(qint64 row, qint64 column)> OnCellGotFocus;
    std::function<bool(qint64 row, qint64 column, const QString& key)> OnCellKeyDown;
    std::function<void(qint64 row, qint64 column)> OnCellLostFocus;
    std::function<bool(QPainter* g, qint64 row, qint64 column, qint64 x, qint64 y)> OnCellTextPaint;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;

    // The opening: defaults, row height 20, the key column only, group count 0.
    void Open();

    // ---- columns --------------------------------------------------------------------
    virtual void Column_Add(const QString& fieldName, const QString& caption, const QString& width, bool editable);
    virtual void Column_Caption(const QString& fieldName, const QString& caption);
    virtual void Column_DeleteValues(const QString& fieldName);
    virtual QString Column_Fieldname(qint64 column) const;
    virtual qint64 Column_First() const { return 1; }
    virtual qint64 Column_Last() const { return columnCount() - 1; }
    virtual qint64 Column_PosOf(const QString& fieldName) const;
    virtual QStringList Column_Values(const QString& fieldName) const;
    virtual qint64 Column_Width(const QString& fieldName) const;
    virtual void Column_Width(const QString& fieldName, qint64 width);
    qint64 Column_FirstEditable() const;
    bool Column_IsEditable(qint64 column) const;

    // ---- rows and cells -----------------------------------------------------------------
    virtual void Row_Add(const Variant& key);
    virtual void Row_AddGroup(const QString& fieldName, const QString& caption);
    virtual qint64 Row_Count() const { return rowCount(); }
    virtual void Row_Count(qint64 count);
    virtual void Row_DeleteAllRows();
    virtual void Row_DeleteEmptyRows(bool all);
    virtual qint64 Row_First() const { return 0; }
    virtual QString Row_GetString(qint64 row) const;
    virtual QString Row_Key(qint64 row) const;
    virtual qint64 Row_Last() const { return rowCount() - 1; }
    virtual qint64 Row_PosOf(const Variant& key) const;
    bool Row_IsGroup(qint64 row) const;
    virtual QString Cell_Text(const QString& fieldName, const Variant& rowKey) const;
    virtual void Cell_Text(const QString& fieldName, const Variant& rowKey, const QString& text);

    // ---- cell editing ---------------------------------------------------------------------
    // Scrolls the cell into view and opens an editor on it.
    void OpenCell(qint64 row, qint64 column);
    // The cell being edited, (-1, -1) for none.
    QPersistentModelIndex EditedCell() const { return eoEdited; }
    // One key in a cell editor; true when handled.
    bool Event_CellKeyDown(qint64 row, qint64 column, const QString& key);
    void Event_CellLostFocus(qint64 row, qint64 column);
    void Event_CellAction(qint64 row, qint64 column);
    // One key outside a cell editor; true when handled.
    bool Event_KeyDown(const QString& key);

    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::EditList; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class EditListDelegate;
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QTableWidgetItem* EnsureItem(int row, int column);
    void MoveDown(qint64 row, qint64 column, bool returnKey);

    QList<bool> eoEditable;  // per column
    qint64 eiLastAddedRow = -1;
    QPersistentModelIndex eoEdited;
    bool ebOwnOpen = false;
    bool ebOpened = false;
};
