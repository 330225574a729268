#pragma once

#include <Qt>

class QDropEvent;
class QTableWidget;

namespace ListsInternal {

// Rows of a table that the user reorders by dragging. The platform's own
// internal move of a table drops the dragged cells onto the cells under the
// pointer (their caption is lost and another row is overwritten), so the
// tables move the row themselves when it is dropped: every cell travels with
// its item (text, key, font, check state, flags), no cell is overwritten and
// the row count stays.

// Switches whole-row dragging on or off: drag start, drop indicator, and the
// drag flag on every cell present. Cells made later take RowDrag_Flags.
void RowDrag_Enable(QTableWidget& table, bool enabled);

// The flags of a new cell of the table: with the drag flag while its rows
// are draggable, without it otherwise.
Qt::ItemFlags RowDrag_Flags(const QTableWidget& table, Qt::ItemFlags flags);

// The place a drop at the viewport position lands: before the row under it
// when in that row's upper half, after it otherwise, after the last row
// below the rows.
int RowDrop_Target(const QTableWidget& table, int viewportY);

// Moves the row `from` so that it stands before the row `before` of the
// table as it was (0 to the row count; `from` or `from` + 1 leave it where it
// is). Answers the row's new index, or -1 for a row outside the table.
int Row_Move(QTableWidget& table, int from, int before);

// The drop of a drag that started in the table: moves the dragged (current)
// row to the drop's place and accepts the drop as no action, so that the
// source removes nothing afterwards. Answers the row's new index; -1, with the event
// untouched, for a drop from elsewhere or without a dragged row.
int RowDrop_Handle(QTableWidget& table, QDropEvent* event);

}  // namespace ListsInternal
