// Return in the key field of every key-list dialog: the typed key stays in
// the field, the focus moves to the list's add button, nothing is added and
// the dialog stays open; Control+Return confirms, and OK writes the key.
#include <QKeyEvent>

#include "DialogWorld.h"
#include "dialogs/settings/dlgSettings_Exclude.h"
#include "dialogs/settings/dlgSettings_ExcludeClasses.h"
#include "dialogs/settings/dlgSettings_ExcludeGroups.h"
#include "dialogs/settings/dlgSettings_ExcludeTeachers.h"
#include "dialogs/settings/dlgSettings_IgnoreLogins.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/messages/ModalHelper.h"

namespace {

// One dialog with its key block.
struct KeyBlock {
    // A QPointer turns null once the dialog is deleted, which lets Closed tell a deleted dialog
    // from a hidden one.
    QPointer<dlgSettingsFrame> dialog;
    edtField* field = nullptr;
    btnPushButton* add = nullptr;
    lstCheckBox* list = nullptr;
};

struct KeyDialogCase {
    // Compared with the dialog's window title, so each case proves that its lambda opened the
    // intended dialog.
    const char* title;
    // Name of the settings section where OK is expected to write the typed key.
    QByteArray section;
    // A factory rather than a block, so each dialog is created only after Open() has loaded the
    // settings in the test body.
    std::function<KeyBlock()> open;
};

template <class T>
KeyBlock NameListBlock(T* dialog) {
    return {dialog, dialog->edtName(), dialog->btnAdd(), dialog->lstExclude()};
}

template <class T>
KeyBlock ExcludedKeyBlock(T* dialog) {
    const ExcludedKeyList& keys = dialog->Keys();
    return {dialog, keys.edtClassKey, keys.btnAdd, keys.lstExclude};
}

const KeyDialogCase kCases[] = {
    {"XML-Pfade ausschliessen", "exclude", [] { return NameListBlock(dlgSettings_Exclude_Shared()); }},
    {"Beständige Logins festlegen", "excludelogins", [] { return NameListBlock(dlgSettings_IgnoreLogins_Shared()); }},
    {"Import von Lehrpersonen", "excludeteachers",
     [] { return ExcludedKeyBlock(dlgSettings_ExcludeTeachers_Shared()); }},
    {"Import von Gruppen", "excludegroups", [] { return ExcludedKeyBlock(dlgSettings_ExcludeGroups_Shared()); }},
    {"Import von Schulklassen", "excludeclasses", [] { return ExcludedKeyBlock(dlgSettings_ExcludeClasses_Shared()); }},
};

class KeyFieldReturnTest : public DialogWorld, public testing::WithParamInterface<KeyDialogCase> {
protected:
    static void Type(QWidget* widget, const QString& text) {
        // Sends each character as a key click, with the upper-case code point as the key and the
        // character itself as the text. For "T7" the clicks are 'T' with text "T", then '7' with
        // text "7".
        for (const QChar c : text) ModalHelper::KeyClick(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    static bool Closed(QPointer<dlgSettingsFrame>& dialog) {
        // Runs pending deferred deletions first, so a dialog closed through deleteLater reads as
        // null. A dialog that is only hidden also counts as closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull() || dialog->isHidden();
    }
};

}  // namespace

TEST_P(KeyFieldReturnTest, ReturnKeepsTheKeyAndGoesToAddControlReturnConfirms) {
    const KeyDialogCase& c = GetParam();
    Open();
    KeyBlock block = c.open();
    ASSERT_EQ(block.dialog->windowTitle(), QString::fromUtf8(c.title));
    block.dialog->show();
    block.field->setFocus();
    // File snapshot used to prove that Return writes nothing.
    const QByteArray before = FileBytes();

    Type(block.field, "T7");
    ModalHelper::KeyClick(block.field, Qt::Key_Return, Qt::NoModifier, "\r");
    // Return must neither accept nor close the dialog.
    EXPECT_FALSE(Closed(block.dialog));
    // The window's focus child: the dialog need not be the active window.
    EXPECT_EQ(block.dialog->focusWidget(), block.add);
    EXPECT_EQ(block.field->text(), "T7");
    // Return must not add the typed key to the list.
    EXPECT_EQ(block.list->Data_Count(), 0);
    EXPECT_EQ(FileBytes(), before);

    // Enter on the keypad is the same key.
    block.field->setFocus();
    ModalHelper::KeyClick(block.field, Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(block.dialog->focusWidget(), block.add);
    EXPECT_EQ(block.list->Data_Count(), 0);

    // Clicking add puts the typed "T7" into the list, so Data_Count becomes 1.
    block.add->click();
    EXPECT_EQ(block.list->Data_Count(), 1);
    block.field->setFocus();
    // Control+Return accepts the dialog. ModalResult 1 and the written "T7=1" line confirm that OK
    // ran.
    ModalHelper::KeyClick(block.field, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_TRUE(Closed(block.dialog));
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(SectionBytes(c.section), "T7=1\n");
}

INSTANTIATE_TEST_SUITE_P(KeyDialogs, KeyFieldReturnTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyDialogCase>& info) { return std::to_string(info.index); });
