// Reordering the export entries by dragging rows with the mouse (on the
// minimal platform, where a drag follows the pointer): the dragged row keeps
// its caption and its entry text, and OK writes the lines in the new order.
#include "TaskWorld.h"
#include "dialogs/tasks/dlgSettings_Export_Task.h"
#include "support/MouseDrag.h"
#include "ui/controls/btnPushButton.h"
#include "ui/lists/lstListBox.h"

namespace {

class ExportDragTest : public TaskWorld {
protected:
    static QStringList Rows(lstListBox* list) {
        QStringList rows;
        for (qint64 row = 0; row < list->Data_Count(); ++row)
            rows << list->Data_Caption(row) + "|" + list->Data_Key(row).StringValue();
        return rows;
    }
    // A point in the upper or lower half of the row.
    static QPoint Upper(lstListBox* list, int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return QPoint(cell.center().x(), cell.top() + 2);
    }
    static QPoint Lower(lstListBox* list, int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return QPoint(cell.center().x(), cell.bottom() - 2);
    }
};

}  // namespace

TEST_F(ExportDragTest, DraggedRowsMoveWithTheirEntriesAndOkWritesTheNewOrder) {
    WriteTask("t.ini", "[task]\r\nname=export\r\n[exports]\r\nA\r\nK=%main%\\X\r\nC\r\n");
    OpenWindow({}, "t.ini");
    QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
    dialog->show();
    lstListBox* list = dialog->lstExports();
    ASSERT_EQ(Rows(list), (QStringList{"A|A", "K|K=%main%\\X", "C|C"}));
    QWidget* viewport = list->viewport();

    // The last row onto the upper half of the first: it goes first.
    TestSupport::MouseDrag(viewport, Upper(list, 2), Upper(list, 0));
    EXPECT_EQ(Rows(list), (QStringList{"C|C", "A|A", "K|K=%main%\\X"}));
    EXPECT_EQ(list->SelectedIndex(), 0);

    // The entry with a folder onto the lower half of the first row: second.
    TestSupport::MouseDrag(viewport, Upper(list, 2), Lower(list, 0));
    EXPECT_EQ(Rows(list), (QStringList{"C|C", "K|K=%main%\\X", "A|A"}));
    EXPECT_EQ(list->SelectedIndex(), 1);

    // Below the rows: last. Dropped where it stands: no change.
    TestSupport::MouseDrag(viewport, Upper(list, 0), QPoint(Upper(list, 0).x(), viewport->height() - 3));
    EXPECT_EQ(Rows(list), (QStringList{"K|K=%main%\\X", "A|A", "C|C"}));
    TestSupport::MouseDrag(viewport, Upper(list, 1), Lower(list, 1));
    EXPECT_EQ(Rows(list), (QStringList{"K|K=%main%\\X", "A|A", "C|C"}));
    EXPECT_EQ(list->Data_PosOfKey("c"), 2);

    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(TaskBytes("t.ini"), "[task]\r\nname=export\r\n\r\n[exports]\r\nK=%main%\\X\r\nA\r\nC\r\n");
}
