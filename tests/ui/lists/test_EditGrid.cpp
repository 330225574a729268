// The editable grid: columns by field name, row keys, group rows, cells by
// key, the form keys of the cell editors and the input row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/lists/lstEditList.h"

namespace {

// Each test gets a fresh grid opened with three columns. The column test shows that they sit at
// positions 1 to 3 behind a hidden column 0 that has no field name, so "name" is position 2 and
// "note" is position 3.
struct GridFixture : ::testing::Test {
    lstEditList grid;
    void SetUp() override {
        grid.resize(400, 300);
        grid.Open();
        // Column_Add takes a field name, a caption, a width given as text and a flag. The flag is
        // false only for "nr", and Column_FirstEditable answers 2, so position 1 is skipped as the
        // first editable column.
        grid.Column_Add(QStringLiteral("nr"), QStringLiteral("Nr."), QStringLiteral("40"), false);
        grid.Column_Add(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("150"), true);
        grid.Column_Add(QStringLiteral("note"), QStringLiteral("Notiz"), QStringLiteral("150"), true);
        // The grid is shown so that opened cell editors become visible; Editor() returns only a
        // visible line edit.
        grid.show();
    }
    // Takes the first visible line edit under the viewport as the open cell editor; nullptr when
    // no cell is being edited.
    QLineEdit* Editor() {
        for (QLineEdit* edit : grid.viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // Sends the key press to the open editor and not to the grid, so the grid's form keys are
    // reached the way typing reaches them. The ASSERT ends the helper, and fails the test, when no
    // editor is open.
    void EditorKey(int key, const QString& text = QString()) {
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
    }
    // Row and column of the edited cell as a pair, so one EXPECT_EQ checks both.
    QPair<int, int> Edited() const { return {grid.EditedCell().row(), grid.EditedCell().column()}; }
};

}  // namespace

TEST_F(GridFixture, ColumnsByFieldName) {
    // Field names are found without regard to case: "NAME" finds "name" at 2, and an unknown field
    // gives -1.
    EXPECT_EQ(grid.Column_PosOf(QStringLiteral("NAME")), 2);
    EXPECT_EQ(grid.Column_PosOf(QStringLiteral("fehlt")), -1);
    // The hidden column 0 has an empty field name.
    EXPECT_EQ(grid.Column_Fieldname(0), QString());
    EXPECT_EQ(grid.Column_Fieldname(3), QStringLiteral("note"));
    EXPECT_EQ(grid.Column_FirstEditable(), 2);
    EXPECT_EQ(grid.Column_Last(), 3);
    EXPECT_TRUE(grid.isColumnHidden(0));
}

TEST_F(GridFixture, KeysGroupsAndCells) {
    // A row added without a key gets a number as its key, here "1".
    grid.Row_Add(Variant());
    EXPECT_EQ(grid.Row_Key(0), QStringLiteral("1"));
    grid.Row_DeleteAllRows();
    grid.Row_Add(7);
    grid.Row_Add(QStringLiteral("abc"));
    grid.Row_Add(Variant());
    // The keyless third row continues from the number key 7 and gets "8", not the row count 3; the
    // text key "abc" does not interrupt this.
    EXPECT_EQ(grid.Row_Key(2), QStringLiteral("8"));
    // A row past the end gives an empty key.
    EXPECT_EQ(grid.Row_Key(9), QString());

    grid.Row_AddGroup(QStringLiteral("name"), QStringLiteral("Gruppe A"));
    grid.Row_AddGroup(QStringLiteral("name"), QStringLiteral("Gruppe B"));
    // Group rows get the marker key with their own running number.
    EXPECT_EQ(grid.Row_Key(3), QStringLiteral("*GRUPPENZEILE*.1"));
    EXPECT_EQ(grid.Row_Key(4), QStringLiteral("*GRUPPENZEILE*.2"));
    // The key lookup ignores case, so the lower-case marker finds the second group row.
    EXPECT_EQ(grid.Cell_Text(QStringLiteral("name"), QStringLiteral("*gruppenzeile*.2")), QStringLiteral("Gruppe B"));
    grid.Row_DeleteAllRows();
    grid.Row_AddGroup(QStringLiteral("name"), QStringLiteral("C"));
    // Row_DeleteAllRows does not reset the group counter: after two groups the next one is number
    // 3.
    EXPECT_EQ(grid.Row_Key(0), QStringLiteral("*GRUPPENZEILE*.3"));

    grid.Row_Add(QStringLiteral("k"));
    grid.Row_Add(QStringLiteral("K"));
    // Keys "k" and "K" differ only in case. The text lands in row 2 ("K"), while the item of row 1
    // stays empty.
    grid.Cell_Text(QStringLiteral("note"), QStringLiteral("k"), QStringLiteral("später"));
    EXPECT_EQ(grid.item(2, 3)->text(), QStringLiteral("später"));
    EXPECT_EQ(grid.item(1, 3)->text(), QString());
    // Column_Values gives the group row as empty and "später" for both rows whose keys differ only
    // in case.
    EXPECT_EQ(grid.Column_Values(QStringLiteral("note")), (QStringList{"", "später", "später"}));
    // An unknown field or an unknown key changes nothing, and reading an unknown field gives an
    // empty string.
    grid.Cell_Text(QStringLiteral("fehlt"), QStringLiteral("k"), QStringLiteral("x"));
    grid.Cell_Text(QStringLiteral("note"), QStringLiteral("kein"), QStringLiteral("x"));
    EXPECT_EQ(grid.Cell_Text(QStringLiteral("fehlt"), QStringLiteral("k")), QString());
    EXPECT_EQ(grid.Row_GetString(2), QStringLiteral("später"));  // the numbering blank left out
}

TEST_F(GridFixture, RowCountAndEmptyRows) {
    // Setting the count to 5 fills the grid with keyless, numbered rows, so row 4 has key "5";
    // setting it to 1 shrinks it.
    grid.Row_Count(5);
    EXPECT_EQ(grid.Row_Key(4), QStringLiteral("5"));
    grid.Row_Count(1);
    EXPECT_EQ(grid.Row_Count(), 1);

    grid.Row_DeleteAllRows();
    // Five keyless rows with name texts a, empty, b, empty, empty, so three rows are empty.
    for (const char* text : {"a", "", "b", "", ""}) {
        grid.Row_Add(Variant());
        grid.Cell_Text(QStringLiteral("name"), grid.Row_Key(grid.Row_Last()), QString::fromLatin1(text));
    }
    // With false, two of the three empty rows go (5 to 3); with true, one more goes (3 to 2).
    grid.Row_DeleteEmptyRows(false);
    EXPECT_EQ(grid.Row_Count(), 3);
    grid.Row_DeleteEmptyRows(true);
    EXPECT_EQ(grid.Row_Count(), 2);
}

TEST_F(GridFixture, FormKeysInTheEditors) {
    grid.Row_Add(Variant());
    grid.Row_Add(Variant());
    grid.OpenCell(0, 2);
    ASSERT_EQ(Edited(), (QPair<int, int>{0, 2}));
    // Return moves the editor one column to the right in the same row.
    EditorKey(Qt::Key_Return);  // next column
    EXPECT_EQ(Edited(), (QPair<int, int>{0, 3}));
    EditorKey(Qt::Key_Tab);  // last column: first editable of the same row
    EXPECT_EQ(Edited(), (QPair<int, int>{0, 2}));
    grid.OpenCell(0, 3);
    EditorKey(Qt::Key_Return);  // last column: first editable of the next row
    // Return in the last column goes to the first editable column of the next row, whereas Tab
    // stayed in the row.
    EXPECT_EQ(Edited(), (QPair<int, int>{1, 2}));
    EditorKey(Qt::Key_Up);
    EXPECT_EQ(Edited(), (QPair<int, int>{0, 2}));
    EditorKey(Qt::Key_Enter);  // keypad Enter moves down
    EXPECT_EQ(Edited(), (QPair<int, int>{1, 2}));

    // Down in an empty last row appends nothing; with data it appends one row.
    EditorKey(Qt::Key_Down);
    EXPECT_EQ(grid.Row_Count(), 2);
    EXPECT_EQ(Edited(), (QPair<int, int>{1, 2}));
    // The editor's text is written to row 1 (key "2") when Down leaves it, and that filled last
    // row makes Down append a row.
    Editor()->setText(QStringLiteral("Anna"));
    EditorKey(Qt::Key_Down);
    EXPECT_EQ(grid.Row_Count(), 3);
    EXPECT_EQ(Edited(), (QPair<int, int>{2, 2}));
    EXPECT_EQ(grid.Cell_Text(QStringLiteral("name"), QStringLiteral("2")), QStringLiteral("Anna"));

    // With AutoAddingRow off, Down in the last row neither appends nor stays: it goes back to row
    // 0.
    grid.AutoAddingRow = false;
    EditorKey(Qt::Key_Down);  // wraps to row 0
    EXPECT_EQ(Edited(), (QPair<int, int>{0, 2}));
    EXPECT_EQ(grid.Row_Count(), 3);
}

TEST_F(GridFixture, LeavingAFilledLastRowAddsTheInputRow) {
    grid.Row_Add(Variant());
    grid.OpenCell(0, 2);
    Editor()->setText(QStringLiteral("Beat"));
    // Moving to another cell of the same row is enough to add the input row once the last row
    // holds text.
    grid.OpenCell(0, 3);  // leaving the cell
    EXPECT_EQ(grid.Row_Count(), 2);
    grid.OpenCell(1, 2);
    grid.OpenCell(0, 2);  // leaving the empty last row adds nothing
    EXPECT_EQ(grid.Row_Count(), 2);
}

// A separate grid with only one column, which is not editable, and that column is never shown.
TEST_F(GridFixture, TabWithoutEditableColumnsStays) {
    lstEditList plain;
    plain.Open();
    plain.Column_Add(QStringLiteral("a"), QString(), QStringLiteral("50"), false);
    plain.Row_Add(Variant());
    // Tab is reported as handled even though there is no editable column to go to, and no current
    // column is set.
    EXPECT_TRUE(plain.Event_CellKeyDown(0, 1, QStringLiteral("\t")));
    EXPECT_EQ(plain.currentColumn(), -1);
}

TEST_F(GridFixture, GroupRowCellsStayEmptyAfterEditing) {
    grid.Row_AddGroup(QStringLiteral("name"), QStringLiteral("Gruppe"));
    // Text typed into the note cell of a group row is dropped when the editor leaves that cell.
    grid.OpenCell(0, 3);
    Editor()->setText(QStringLiteral("Text"));
    grid.OpenCell(0, 2);
    EXPECT_EQ(grid.item(0, 3)->text(), QString());
}
