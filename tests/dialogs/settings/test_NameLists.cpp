// The free name lists: excluded XML paths (section exclude) and persistent
// logins (section excludelogins). Entries read with StrToBoolean, the section
// written anew last in list order, names that the file cannot hold refused.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_Exclude.h"
#include "dialogs/settings/dlgSettings_IgnoreLogins.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace {

class NameListsTest : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        // Messages are answered with their action button so no message waits for input.
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
    }
    static QStringList Rows(const lstCheckBox* list) {
        // Returns the rows as a list, each row "+" or "-" for its tick followed by its caption.
        QStringList rows;
        for (qint64 row = 0; row < list->Data_Count(); ++row)
            rows << (list->Data_Check(row) ? "+" : "-") + list->Data_Caption(row);
        return rows;
    }
    static QStringList Messages() {
        QStringList messages;
        for (const auto& shown : MessageDialogTesting::Shown())
            messages << shown.Dialog.Title + " | " + shown.Dialog.Message;
        return messages;
    }
};

}  // namespace

TEST_F(NameListsTest, EntriesLoadByStrToBooleanAndOkWritesTheSectionLastInListOrder) {
    // "0", " FALSCH ", "Nein" and "false" load unticked. A bare "/e", "yes", "1" and "ja" load
    // ticked.
    Open("[exclude]\n/a=0\n/b= FALSCH \n/c=Nein\n/d=false\n/e\n/f=yes\n/g=1\n/h=ja\n[excludelogins]\nroot=1\n");
    dlgSettings_Exclude* dialog = dlgSettings_Exclude_Shared();
    EXPECT_EQ(dialog->windowTitle(), "XML-Pfade ausschliessen");
    EXPECT_EQ(dialog->size(), QSize(600, 390));
    EXPECT_EQ(dialog->labSubtitle1()->text(), "Folgende Pfade beim Import ignorieren:");
    EXPECT_EQ(dialog->lstExclude()->geometry(), QRect(20, 47, 560, 201));
    EXPECT_EQ(dialog->edtPath()->objectName(), "edtPath");
    EXPECT_EQ(dialog->btnAdd()->text(), "Pfad hinzufügen");
    EXPECT_EQ(dialog->btnRemove()->geometry().left(), 172);
    EXPECT_EQ(dialog->lstExclude()->horizontalHeaderItem(0)->text(), "Aktiv?");
    EXPECT_EQ(dialog->lstExclude()->horizontalHeaderItem(1)->text(), "Pfad");
    // The header row keeps the check column at its 20 points.
    EXPECT_EQ(dialog->lstExclude()->columnWidth(0), 20);
    EXPECT_EQ(Rows(dialog->lstExclude()), (QStringList{"-/a", "-/b", "-/c", "-/d", "+/e", "+/f", "+/g", "+/h"}));
    dialog->btnOK()->click();
    EXPECT_EQ(ModalResult(), 1);
    // The values are normalised to 1 or 0 and written in list order as the last section of the
    // file.
    EXPECT_EQ(SectionBytes("exclude"), "/a=0\n/b=0\n/c=0\n/d=0\n/e=1\n/f=1\n/g=1\n/h=1\n");
    EXPECT_TRUE(FileBytes().endsWith("[exclude]\n/a=0\n/b=0\n/c=0\n/d=0\n/e=1\n/f=1\n/g=1\n/h=1\n"));
    // The other list's section is the same bytes as before.
    EXPECT_EQ(SectionBytes("excludelogins"), "root=1\n");

    // Every row removed: the section goes.
    dialog = dlgSettings_Exclude_Shared();
    // Emptying the list and confirming removes the [exclude] section entirely.
    dialog->lstExclude()->Data_Clear(false);
    dialog->btnOK()->click();
    EXPECT_EQ(SectionBytes("exclude"), "<none>");
    EXPECT_EQ(SectionBytes("excludelogins"), "root=1\n");
}

TEST_F(NameListsTest, NoSectionAndAnEmptyListLeaveTheFileAsItWas) {
    Open();
    const QByteArray before = FileBytes();
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // The two dialog pointers have different types, so one is cast to the common base for the
        // conditional operator.
        dlgSettings_NameList* dialog = kind == 0 ? static_cast<dlgSettings_NameList*>(dlgSettings_Exclude_Shared())
                                                 : dlgSettings_IgnoreLogins_Shared();
        EXPECT_EQ(dialog->lstExclude()->Data_Count(), 0);
        dialog->btnOK()->click();
        EXPECT_EQ(FileBytes(), before);
        // Neither dialog touches the file when there is no section and the list is empty.
        EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);
    }
}

TEST_F(NameListsTest, AddingTrimsTicksAListedNameAndRefusesWhatTheFileCannotHold) {
    Open("[excludelogins]\nAdmin=0\n");
    dlgSettings_IgnoreLogins* dialog = dlgSettings_IgnoreLogins_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Beständige Logins festlegen");
    EXPECT_EQ(dialog->edtLogin()->objectName(), "edtLogin");
    EXPECT_EQ(dialog->lstExclude()->horizontalHeaderItem(1)->text(), "Benutzername");
    EXPECT_EQ(dialog->btnRemove()->geometry().left(), 252);
    const struct {
        const char* typed;
        const char* rowsAfter;  // "|"-joined
        const char* fieldAfter;
        const char* message;  // "" for none
    } cases[] = {
        {"  Muster.Hans  ", "-Admin|+Muster.Hans", "", ""},
        {"   ", "-Admin|+Muster.Hans", "   ", ""},
        {"ADMIN", "+Admin|+Muster.Hans", "", ""},
        {"a=b", "+Admin|+Muster.Hans", "a=b", "Der Eintrag ist als Schlüssel nicht möglich: a=b"},
        {";x", "+Admin|+Muster.Hans", ";x", "Der Eintrag ist als Schlüssel nicht möglich: ;x"},
        {" [x] ", "+Admin|+Muster.Hans", " [x] ", "Der Eintrag ist als Schlüssel nicht möglich: [x]"},
        {"x;[y]", "+Admin|+Muster.Hans|+x;[y]", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MessageDialogTesting::Reset();
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
        dialog->edtLogin()->setText(QString::fromUtf8(c.typed));
        dialog->btnAdd()->click();
        EXPECT_EQ(Rows(dialog->lstExclude()).join("|"), QString::fromUtf8(c.rowsAfter));
        EXPECT_EQ(dialog->edtLogin()->text(), QString::fromUtf8(c.fieldAfter));
        const QStringList messages = Messages();
        if (*c.message)
            EXPECT_EQ(messages, QStringList{"Fehler | " + QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(messages.isEmpty());
    }
    dialog->btnOK()->click();
    // Rows are written in list order, with new names after the loaded one.
    EXPECT_EQ(SectionBytes("excludelogins"), "Admin=1\nMuster.Hans=1\nx;[y]=1\n");
}

TEST_F(NameListsTest, RemoveTakesTheSelectedRowAndACellClickCopiesTheRowUnderIt) {
    Open("[exclude]\n/a=1\n/b=1\n/c=0\n");
    dlgSettings_Exclude* dialog = dlgSettings_Exclude_Shared();
    dialog->show();
    lstCheckBox* list = dialog->lstExclude();
    dialog->edtPath()->setText("bleibt");
    // With no row selected, Remove takes nothing out.
    dialog->btnRemove()->click();  // nothing selected
    EXPECT_EQ(list->Data_Count(), 3);

    // A press on the caption of the second row.
    const QRect cell = list->visualRect(list->model()->index(1, 1));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the left button as held and the release carries no held button,
        // matching a real click.
        QMouseEvent event(type, cell.center(), list->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    // The click copies the row's caption into the field and selects that row.
    EXPECT_EQ(dialog->edtPath()->text(), "/b");
    EXPECT_EQ(list->SelectedIndex(), 1);
    dialog->edtPath()->setText("bleibt");
    // Remove takes out the selected row /b and leaves the field text unchanged.
    dialog->btnRemove()->click();
    EXPECT_EQ(Rows(list), (QStringList{"+/a", "-/c"}));
    EXPECT_EQ(dialog->edtPath()->text(), "bleibt");

    // Cancel drops the change.
    const QByteArray before = FileBytes();
    dialog->btnCancel()->click();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(ModalResult(), 0);
}
