// Rows moved whole: the move itself on a plain table (every cell travels,
// nothing is overwritten), and a real mouse drag in the editable grid on the
// minimal platform, where a drag follows the pointer.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "support/MouseDrag.h"
#include "ui/lists/TableRowDrag.h"
#include "ui/lists/lstEditList.h"

namespace {

QStringList Column(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << (table.item(row, column) ? table.item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

// Picks a point at the horizontal middle of the cell and 2 pixels inside its top or bottom edge,
// so a drop lands above or below the row's middle.
QPoint CellPoint(QTableWidget& table, int row, int column, bool upper) {
    const QRect cell = table.visualRect(table.model()->index(row, column));
    return QPoint(cell.center().x(), upper ? cell.top() + 2 : cell.bottom() - 2);
}

}  // namespace

TEST(RowMove, EveryCellTravelsAndTheTargetCountsInTheTableBeforeTheMove) {
    // Each case has the source row, the target index counted in the table before the move, the
    // expected row where the moved row ends up (-1 when refused), and the expected order. E.g. 0
    // before 3 moves a to the end, giving "b c a" with a at 2. Moving 0 before 2 gives "b a c"
    // with a at 1. Moving before itself or before the next row changes nothing and returns 1, and
    // an out-of-range row refuses the move.
    const struct {
        int from;
        int before;
        int moved;
        const char* order;
    } cases[] = {
        {0, 3, 2, "b c a"}, {2, 0, 0, "c a b"},  {0, 2, 1, "b a c"},  {1, 1, 1, "a b c"},
        {1, 2, 1, "a b c"}, {3, 0, -1, "a b c"}, {0, 4, -1, "a b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 before %2").arg(c.from).arg(c.before).toStdString());
        QTableWidget table(3, 2);
        for (int row = 0; row < 3; ++row) {
            const QString name(QChar('a' + row));
            table.setItem(row, 0, new QTableWidgetItem(name));
            auto* key = new QTableWidgetItem(name.toUpper());
            // Only row a is checked, so the check state shows whether it travels with its row.
            key->setCheckState(row == 0 ? Qt::Checked : Qt::Unchecked);
            table.setItem(row, 1, key);
        }
        EXPECT_EQ(ListsInternal::Row_Move(table, c.from, c.before), c.moved);
        EXPECT_EQ(Column(table, 0).join(' '), QString::fromLatin1(c.order));
        EXPECT_EQ(Column(table, 1).join(' '), QString::fromLatin1(c.order).toUpper());
        const int rowOfA = int(Column(table, 0).indexOf("a"));
        // The check state must still be on a's key cell, wherever a ended up.
        EXPECT_EQ(table.item(rowOfA, 1)->checkState(), Qt::Checked);
    }
}

TEST(RowDrag, TheGridMovesTheDraggedRowWholeWithItsKey) {
    // Column 0 of the table holds the row keys, column 1 is "nr" and column 2 is "name".
    lstEditList grid;
    grid.resize(400, 300);
    grid.Open();
    grid.Column_Add(QStringLiteral("nr"), QStringLiteral("Nr."), QStringLiteral("40"), false);
    grid.Column_Add(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("150"), true);
    for (const char* key : {"k1", "k2", "k3"}) {
        grid.Row_Add(QString::fromLatin1(key));
        // A cell is addressed by column name and row key.
        grid.Cell_Text(QStringLiteral("name"), QString::fromLatin1(key), QStringLiteral("Name ") + key);
    }
    grid.show();
    // By the number column, which opens no editor.
    TestSupport::MouseDrag(grid.viewport(), CellPoint(grid, 0, 1, true), CellPoint(grid, 2, 1, false));
    EXPECT_EQ(Column(grid, 0), (QStringList{"k2", "k3", "k1"}));
    // Looking up by key still finds k1's text after the move.
    EXPECT_EQ(grid.Cell_Text(QStringLiteral("name"), QStringLiteral("k1")), "Name k1");
    EXPECT_EQ(Column(grid, 2), (QStringList{"Name k2", "Name k3", "Name k1"}));
    // The current row follows the moved row to its new place.
    EXPECT_EQ(grid.currentRow(), 2);
}
