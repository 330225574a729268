/*
 * Replaces a table's built-in internal move with a whole-row move. RowDrag_Enable sets the view's
 * drag properties and the cell flags, and RowDrag_Flags gives cells made later the same flags. On
 * a drop, RowDrop_Handle finds the dragged row, asks RowDrop_Target for the gap under the pointer
 * and lets Row_Move carry the row's items there.
 */
#include "TableRowDrag.h"

#include <QDropEvent>
#include <QTableWidget>

namespace ListsInternal {

void RowDrag_Enable(QTableWidget& table, bool enabled) {
    table.setDragEnabled(enabled);
    table.setAcceptDrops(enabled);
    table.viewport()->setAcceptDrops(enabled);
    table.setDropIndicatorShown(enabled);
    table.setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    table.setDefaultDropAction(enabled ? Qt::MoveAction : Qt::IgnoreAction);
    // Dropping onto a row would mean overwriting it: drops go between rows.
    table.setDragDropOverwriteMode(false);
    // Only cells that exist now are updated.
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            if (QTableWidgetItem* cell = table.item(row, column))
                cell->setFlags(RowDrag_Flags(table, cell->flags()));
}

Qt::ItemFlags RowDrag_Flags(const QTableWidget& table, Qt::ItemFlags flags) {
    // No cell accepts drops, so a drop always lands between rows.
    flags &= ~Qt::ItemIsDropEnabled;
    if (table.dragEnabled())
        return flags | Qt::ItemIsDragEnabled;
    return flags & ~Qt::ItemIsDragEnabled;
}

int RowDrop_Target(const QTableWidget& table, int viewportY) {
    const int row = table.rowAt(viewportY);
    if (row < 0)
        return viewportY < 0 ? 0 : table.rowCount();
    const int top = table.rowViewportPosition(row);
    // Example: a row 2 with top 40 and height 20 gives 2 for y 45 and 3 for y 55.
    return viewportY < top + table.rowHeight(row) / 2 ? row : row + 1;
}

int Row_Move(QTableWidget& table, int from, int before) {
    const int rows = table.rowCount();
    if (from < 0 || from >= rows || before < 0 || before > rows)
        return -1;
    // Dropping just before or just after the row itself leaves it in place.
    if (before == from || before == from + 1)
        return from;
    const int columns = table.columnCount();
    QList<QTableWidgetItem*> cells;
    cells.reserve(columns);
    // The items are taken out first, so removing the row does not delete them.
    for (int column = 0; column < columns; ++column) cells.append(table.takeItem(from, column));
    const int height = table.rowHeight(from);
    table.removeRow(from);
    // Removing the row shifts later rows up by one. Example: from 1 before 4 lands at 3.
    const int to = before > from ? before - 1 : before;
    table.insertRow(to);
    table.setRowHeight(to, height);
    for (int column = 0; column < columns; ++column)
        if (cells.at(column))
            table.setItem(to, column, cells.at(column));
    return to;
}

int RowDrop_Handle(QTableWidget& table, QDropEvent* event) {
    if (event->source() != &table)
        return -1;
    const QModelIndexList selected = table.selectionModel()->selectedIndexes();
    // The first selected index, or the current row when nothing is selected.
    const int from = selected.isEmpty() ? table.currentRow() : selected.first().row();
    if (from < 0)
        return -1;
    const int to = Row_Move(table, from, RowDrop_Target(table, event->position().toPoint().y()));
    // Accepted as no action: the drag's source removes no row afterwards (a
    // move would have it remove the selected row, the moved one).
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    return to;
}

}  // namespace ListsInternal
