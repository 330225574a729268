// The databases a database-update task leaves out (section excludedbs of the
// task file): loading by StrToBoolean, adding, ticking and removing in the
// list only, the section rewritten last on OK, names the file cannot carry
// refused, Cancel and a failed save leaving the file as it was.
#include "TaskWorld.h"

#include "dialogs/tasks/TaskDialogs.h"
#include "dialogs/tasks/dlgSettings_DBUpdate_Task.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"
#include "windows/main/DialogRegistry.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Writes the task as t.ini and chooses it in the main window, so Task() and Bytes() both refer to
// that file.
class DBUpdateTest : public TaskWorld {
protected:
    void OpenTask(const QByteArray& task) {
        WriteTask("t.ini", task);
        OpenWindow({}, "t.ini");
    }
    QByteArray Bytes() const { return TaskBytes("t.ini"); }
    // Renders each row as + or - followed by its caption; an unticked a reads -a.
    static QStringList Rows(const lstCheckBox* list) {
        QStringList rows;
        for (qint64 row = 0; row < list->Data_Count(); ++row)
            rows << (list->Data_Check(row) ? "+" : "-") + list->Data_Caption(row);
        return rows;
    }
    static void Add(dlgSettings_DBUpdate_Task* dialog, const QString& text) {
        dialog->edtDatabase()->setText(text);
        dialog->btnAdd()->click();
    }
    // Sends a left press and then a release to the viewport at the cell centre, so the list
    // handles them like a real click. Column 0 is the check cell.
    static void Click(lstCheckBox* list, int row, int column) {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, cell.center(), list->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &event);
        }
    }
    static void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Both events carry the text \r along with the key code.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QStringLiteral("\r"));
        QApplication::sendEvent(widget, &release);
    }
};

// Task header with CRLF endings, the line ending used by every expected file below.
const QByteArray kTask = "[task]\r\nname=dbupdate\r\n";

}  // namespace

// Values written in mixed spellings load as ticked or unticked. OK rewrites the section with 1 or
// 0, after [smtp] and preceded by an empty line.
TEST_F(DBUpdateTest, ValuesLoadByStrToBooleanAndOkWritesOneOrZeroInASectionStandingLast) {
    OpenTask(kTask + "[excludedbs]\r\na=nein\r\nb= False \r\nc=0 \r\nd\r\ne=2\r\nf=ja\r\n[smtp]\r\nto=x\r\n");
    QPointer<dlgSettings_DBUpdate_Task> dialog = dlgSettings_DBUpdate_Task_Shared();
    EXPECT_EQ(dialog->windowTitle(), "DBUpdate");
    lstCheckBox* list = dialog->lstDatabases();
    EXPECT_EQ(list->objectName(), "lstDatabases");
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Aktiv?");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Datenbank");
    // a=nein, b=" False " and c="0 " load unticked; d without =, e=2 and f=ja load ticked.
    EXPECT_EQ(Rows(list), (QStringList{"-a", "-b", "-c", "+d", "+e", "+f"}));
    // The key keeps the raw value with its blanks; only the tick is derived from it.
    EXPECT_EQ(list->Data_Key(1).StringValue(), " False ");
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(Bytes(), kTask + "\r\n[smtp]\r\nto=x\r\n\r\n[excludedbs]\r\na=0\r\nb=0\r\nc=0\r\nd=1\r\ne=1\r\nf=1\r\n");
}

TEST_F(DBUpdateTest, AddingTicksOrAppendsRefusesWhatTheFileCannotCarryAndOnlyOkSaves) {
    OpenTask(kTask + "[excludedbs]\r\nfoo=0\r\nbar=1\r\n");
    QPointer<dlgSettings_DBUpdate_Task> dialog = dlgSettings_DBUpdate_Task_Shared();
    dialog->show();
    lstCheckBox* list = dialog->lstDatabases();
    // Cases run in order on one list. FOO ticks the existing foo without adding a row. Outer
    // blanks and the tab are trimmed while the inner double blank stays. Blanks alone add nothing,
    // and names with =, a leading ; or brackets are refused. Accepted text empties the field; any
    // other input stays in it.
    const struct {
        const char* Typed;
        const char* RowsAfter;
        const char* FieldAfter;
        bool Refused;
    } cases[] = {
        {"FOO", "+foo|+bar", "", false},
        {"  Neue  DB\t", "+foo|+bar|+Neue  DB", "", false},
        {"   ", "+foo|+bar|+Neue  DB", "   ", false},
        {"a=b", "+foo|+bar|+Neue  DB", "a=b", true},
        {" ;x", "+foo|+bar|+Neue  DB", " ;x", true},
        {"[x]", "+foo|+bar|+Neue  DB", "[x]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        MessageDialogTesting::Reset();
        // Each round starts with no recorded boxes and a presenter that answers Cancel.
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
        Add(dialog, QString::fromUtf8(c.Typed));
        EXPECT_EQ(Rows(list).join("|"), QString::fromUtf8(c.RowsAfter));
        EXPECT_EQ(dialog->edtDatabase()->text(), QString::fromUtf8(c.FieldAfter));
        if (c.Refused) {
            ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
            EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Title, "DBUpdate");
            EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Message,
                      "Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich sind.");
        } else {
            EXPECT_TRUE(MessageDialogTesting::Shown().empty());
        }
    }
    // A refused name does not close the dialog.
    EXPECT_FALSE(dialog->isHidden());
    // A click on the check cell of "bar" unticks it and copies its name.
    Click(list, 1, 0);
    EXPECT_EQ(Rows(list), (QStringList{"+foo", "-bar", "+Neue  DB"}));
    EXPECT_EQ(dialog->edtDatabase()->text(), "bar");
    // Removing takes the selected row and keeps the field.
    list->Sel_Pos(0);
    dialog->edtDatabase()->setText("bleibt");
    dialog->btnRemove()->click();
    EXPECT_EQ(Rows(list), (QStringList{"-bar", "+Neue  DB"}));
    EXPECT_EQ(dialog->edtDatabase()->text(), "bleibt");
    // Nothing of it has reached the store; the text left in the field is lost.
    EXPECT_EQ(Task().AsString("excludedbs=foo"), "0");
    EXPECT_EQ(Bytes(), kTask + "[excludedbs]\r\nfoo=0\r\nbar=1\r\n");
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    // foo is gone, bar is written as 0, and the added name is written as 1 with its inner blanks.
    EXPECT_EQ(Bytes(), kTask + "\r\n[excludedbs]\r\nbar=0\r\nNeue  DB=1\r\n");
}

// Removing every row and pressing OK leaves no excludedbs section, whether the task never had one
// or had rows. Other sections stay.
TEST_F(DBUpdateTest, AnEmptyListLeavesNoSection) {
    const struct {
        const char* Name;
        QByteArray Before;
    } cases[] = {{"never had one", kTask}, {"all removed", kTask + "[excludedbs]\r\na=1\r\nb=0\r\n[smtp]\r\nto=x\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Closes the window and application of the previous case before the next task opens.
        delete eoWindow.data();
        eoApp.reset();
        OpenTask(c.Before);
        QPointer<dlgSettings_DBUpdate_Task> dialog = dlgSettings_DBUpdate_Task_Shared();
        lstCheckBox* list = dialog->lstDatabases();
        // Removes the first row until none is left.
        while (list->Data_Count() > 0) {
            list->Sel_Pos(0);
            dialog->btnRemove()->click();
        }
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        EXPECT_FALSE(Task().Section_Exists("excludedbs"));
        EXPECT_EQ(Bytes(), c.Before.contains("smtp") ? kTask + "\r\n[smtp]\r\nto=x\r\n" : kTask);
    }
}

// The dialog is opened through the main window's task settings. Cancel leaves file and store as
// before, and the next opening rebuilds the list from the store.
TEST_F(DBUpdateTest, CancelThroughTheTaskPageLeavesStoreAndFileAndOkRebuilds) {
    RegisterTaskDialogs();
    const QByteArray before = kTask + "[excludedbs]\r\na=1\r\n";
    OpenTask(before);
    ASSERT_TRUE(DialogRegistry::Tasks().Contains("dbupdate"));
    QPointer<dlgSettings_DBUpdate_Task> dialog;
    QObject scope;  // a timer left pending goes with the locals it writes
    // The timer fires inside Task_Settings_Call, which returns only after the dialog has closed,
    // as the checks after it show.
    QTimer::singleShot(0, &scope, [&] {
        dialog = dlgSettings_DBUpdate_Task_Shared();
        Add(dialog, "b");
        dialog->lstDatabases()->Data_Check(0, false);
        dialog->btnCancel()->click();
    });
    eoWindow->Task_Settings_Call("dbupdate");
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 0);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Task().Section_Find("excludedbs")->Count(), 1);
    EXPECT_EQ(Task().AsString("excludedbs=a"), "1");
    // Cancel leaves the store unmodified as well as the file.
    EXPECT_FALSE(Task().IsModified);

    QTimer::singleShot(0, &scope, [&] {
        dialog = dlgSettings_DBUpdate_Task_Shared();
        // Only a remains, from the store; the b and the untick of the cancelled session are gone.
        EXPECT_EQ(Rows(dialog->lstDatabases()), QStringList{"+a"});
        Add(dialog, "b");
        dialog->btnOK()->click();
    });
    eoWindow->Task_Settings_Call("dbupdate");
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(Bytes(), kTask + "\r\n[excludedbs]\r\na=1\r\nb=1\r\n");
    // Empties the registry that RegisterTaskDialogs filled, so later tests start without it.
    DialogRegistry::Tasks().Clear();
}

// A failing write keeps the dialog with one error box and the file unchanged. Once writing works
// again, the same dialog's next OK saves the added name.
TEST_F(DBUpdateTest, AFailedSaveShowsOneBoxKeepsTheDialogAndTheNextOkWrites) {
    OpenTask(kTask);
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_DBUpdate_Task> dialog = dlgSettings_DBUpdate_Task_Shared();
    Add(dialog, "kunden");
    dialog->btnOK()->click();
    EXPECT_FALSE(Closed(dialog));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Die Einstellungen konnten nicht gespeichert werden."));
    EXPECT_EQ(Bytes(), kTask);
    SettingsFileTesting::SetWriteFunction({});
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(Bytes(), kTask + "\r\n[excludedbs]\r\nkunden=1\r\n");
}

// Return in the field moves focus to Add without adding or closing anything; Control+Return
// presses OK.
TEST_F(DBUpdateTest, ReturnInTheFieldAddsNothingAndControlReturnPressesOk) {
    OpenTask(kTask);
    QPointer<dlgSettings_DBUpdate_Task> dialog = dlgSettings_DBUpdate_Task_Shared();
    dialog->show();
    edtField* field = dialog->edtDatabase();
    field->setFocus();
    field->setText("kunden");
    KeyClick(field, Qt::Key_Return);
    // The window's focus child: the dialog need not be the active window here.
    EXPECT_EQ(dialog->focusWidget(), dialog->btnAdd());
    // No row is added, and the typed text stays in the field.
    EXPECT_EQ(dialog->lstDatabases()->Data_Count(), 0);
    EXPECT_EQ(field->text(), "kunden");
    EXPECT_FALSE(dialog->isHidden());
    EXPECT_EQ(Bytes(), kTask);
    // Add after the Return still takes the field's text.
    dialog->btnAdd()->click();
    field->setFocus();
    KeyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(Bytes(), kTask + "\r\n[excludedbs]\r\nkunden=1\r\n");
}
