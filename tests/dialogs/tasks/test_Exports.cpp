// The export and query entries of a task and the entry dialog.
#include "TaskWorld.h"

#include "dialogs/tasks/dlgSettings_Export_Item.h"
#include "dialogs/tasks/dlgSettings_Export_Task.h"
#include "support/TestInput.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstListBox.h"
#include "system/desktop/modDialogs.h"
#include "ui/look/btnButton.h"

#include <QFileInfo>

#include <functional>

namespace {

class ExportsTest : public TaskWorld {
protected:
    // Clears the entry runner before the base teardown, because a runner left behind would still
    // hold a lambda that captured the finished test's locals by reference and would run for the
    // next entry dialog.
    void TearDown() override {
        ExportTaskTesting::SetEntryRunner({});
        TaskWorld::TearDown();
    }
    // Opens the window with no service-file content ({}), so the section and folder defaults come
    // from the task bytes alone.
    void OpenTask(const QByteArray& task) {
        WriteTask("t.ini", task);
        OpenWindow({}, "t.ini");
    }
    // Returns the raw file bytes, so assertions see exact CRLF line endings and blank lines
    // between sections.
    QByteArray Bytes() const { return TaskBytes("t.ini"); }
    // The next entry dialog runs `act` instead of waiting for the user.
    void OnEntry(std::function<void(dlgSettings_Export_Item*)> act) {
        // Wraps `act` in a QDialog* runner. The static_cast relies on the runner being reached
        // only from the export or query entry dialog.
        ExportTaskTesting::SetEntryRunner(
            [act](QDialog* dialog) { act(static_cast<dlgSettings_Export_Item*>(dialog)); });
    }
    // Collects only captions, the part before the first '=' of a line, so "K=a=b" shows as "K".
    // Full lines are checked separately through Data_Key.
    static QStringList Captions(lstListBox* list) {
        QStringList captions;
        for (qint64 row = 0; row < list->Data_Count(); ++row) captions << list->Data_Caption(row);
        return captions;
    }
};

}  // namespace

// Covers three cases: name=query, name=export, and no [task] section at all, where the export
// defaults apply. After OK the section is removed from its place and appended after every other
// section, with a blank line before it, so [exports] written before [smtp] ends up after it.
TEST_F(ExportsTest, TheTypeChoosesSectionAndTextsAndOkRewritesTheSectionLast) {
    const struct {
        const char* Type;
        const char* Title;
        const char* Section;
    } cases[] = {{"name=query", "Abfrage(n)", "queries"}, {"name=export", "Export(e)", "exports"},
                 {"", "Export(e)", "exports"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        // Each case discards the previous window and application state, so OpenTask builds them
        // anew from this case's bytes.
        delete eoWindow.data();
        eoApp.reset();
        // The same section name builds both the input file and the expected output.
        const QByteArray section = c.Section;
        // Without a type the file has no section task at all.
        const QByteArray task = QByteArray(c.Type).isEmpty() ? QByteArray() : "[task]\r\n" + QByteArray(c.Type) + "\r\n";
        // The entries cover a bare key (A), a value that itself contains '=' (K=a=b), and a %main%
        // folder (B). All three must survive the round trip unchanged.
        OpenTask(task + "[" + section + "]\r\nA\r\nK=a=b\r\nB=%main%\\X\r\n[smtp]\r\nto=x\r\n");
        QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
        EXPECT_EQ(dialog->windowTitle(), c.Title);
        EXPECT_EQ(Captions(dialog->lstExports()), (QStringList{"A", "K", "B"}));
        // Data_Key keeps the whole line, split only at the first '=' for the caption.
        EXPECT_EQ(dialog->lstExports()->Data_Key(1).StringValue(), "K=a=b");
        // With rows present Modify is enabled. The empty-list test shows it disabled once no rows
        // remain.
        EXPECT_TRUE(dialog->btnItem_Modify()->isEnabled());
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        // Without a type, nothing precedes [smtp]. With a type, the [task] block gains a trailing
        // blank line, [smtp] follows, and the rewritten section comes last.
        EXPECT_EQ(Bytes(), (task.isEmpty() ? QByteArray() : task + "\r\n") + "[smtp]\r\nto=x\r\n\r\n[" + section +
                               "]\r\nA\r\nK=a=b\r\nB=%main%\\X\r\n");
    }
}

TEST_F(ExportsTest, AnEmptyListLeavesABareHeaderAndRemovingMovesTheSelection) {
    OpenTask("[task]\r\nname=export\r\n[exports]\r\nA\r\nB\r\nC\r\n");
    QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
    lstListBox* list = dialog->lstExports();
    // Selects the middle row B, so the removal has rows on both sides.
    list->Sel_Pos(1);
    dialog->Item_Remove();
    EXPECT_EQ(Captions(list), (QStringList{"A", "C"}));
    // Index -1 reads the selected row here. After removing B the selection lands on C, the row
    // that slid into the removed position.
    EXPECT_EQ(list->Data_Caption(-1), "C");
    // Two more removals empty the list.
    dialog->Item_Remove();
    dialog->Item_Remove();
    EXPECT_EQ(list->Data_Count(), 0);
    // With no rows only Add stays enabled; Modify and Remove have nothing to act on.
    EXPECT_FALSE(dialog->btnItem_Modify()->isEnabled());
    EXPECT_FALSE(dialog->btnItem_Remove()->isEnabled());
    EXPECT_TRUE(dialog->btnItem_Add()->isEnabled());
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    // An empty list still writes a bare [exports] header after a blank line instead of dropping
    // the section.
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n\r\n[exports]\r\n");
}

TEST_F(ExportsTest, EntriesAreCheckedKeptWithBlanksAndTheExportFolderComesBackEmpty) {
    OpenTask("[task]\r\nname=export\r\n");
    QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
    // Refused keys keep the entry dialog open with a hint; then a key with blanks.
    const struct {
        const char* Key;
        const char* Hint;  // nullptr: accepted
    } keys[] = {{"  ", "Bitte gewünschten Schlüsselwert erfassen."},
                {"a=b", "Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich sind."},
                {" ;x", "Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich sind."},
                {"[x]", "Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich sind."},
                {" A ", nullptr}};
    // All keys are tried in one session of the entry dialog. Each refused key shows exactly one
    // hint and leaves ModalResult at 0, so the dialog stays open for the next try. The last key, "
    // A ", is accepted and closes it.
    OnEntry([&](dlgSettings_Export_Item* entry) {
        EXPECT_EQ(entry->windowTitle(), "Export");
        // A new export entry proposes %main%\Export as its folder.
        EXPECT_EQ(entry->edtFolder()->text(), "%main%\\Export");
        entry->edtFolder()->setText("%MAIN%\\export");
        for (const auto& key : keys) {
            SCOPED_TRACE(key.Key);
            // Resets the recorded messages for each key, so Shown() counts only this attempt. The
            // presenter answers Cancel instead of waiting for a click.
            MessageDialogTesting::Reset();
            MessageDialogTesting::SetPresenter(
                [](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
            entry->edtKey()->setText(QString::fromUtf8(key.Key));
            entry->btnOK()->click();
            if (key.Hint) {
                ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
                EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Title, "Export");
                EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Message, QString::fromUtf8(key.Hint));
                // 0 means the entry dialog did not accept the key.
                EXPECT_EQ(ModalResult(), 0);
            } else {
                EXPECT_TRUE(MessageDialogTesting::Shown().empty());
                // 1 means the key was accepted and the dialog closed.
                EXPECT_EQ(ModalResult(), 1);
            }
        }
    });
    dialog->Item_Add();
    // The accepted key keeps its leading and trailing blanks; no trimming happens.
    EXPECT_EQ(dlgSettings_Export_Item::Key, " A ");
    EXPECT_EQ(dlgSettings_Export_Item::Path, "");
    // The caption also keeps the blanks.
    EXPECT_EQ(Captions(dialog->lstExports()), QStringList{" A "});
    // Modify with a folder, then an entry OK followed by the list's Cancel.
    OnEntry([](dlgSettings_Export_Item* entry) {
        EXPECT_EQ(entry->edtKey()->text(), " A ");
        entry->edtFolder()->setText("%main%\\Eigen");
        entry->btnOK()->click();
    });
    // Modify opens the selected row. A non-default folder turns the row into "key=folder".
    dialog->Item_Modify();
    EXPECT_EQ(dialog->lstExports()->Data_Key(0).StringValue(), " A =%main%\\Eigen");
    // ModalResult 1 here is the entry dialog's OK, before the list dialog is cancelled.
    EXPECT_EQ(ModalResult(), 1);
    // Cancelling the list dialog discards both the added and the modified entry. ModalResult
    // becomes 0 and the file keeps its original bytes.
    dialog->btnCancel()->click();
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 0);
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n");
}

TEST_F(ExportsTest, TheEntrysButtonsStandBesideHelpAndATypedNativeFolderIsCreatedOpenedAndKept) {
    OpenTask("[task]\r\nname=export\r\n");
    QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
    // A native absolute path under esMain, typed in that form rather than with %main%.
    const QString folder = esMain + "/nativ/Export";
    std::vector<modDialogs::DialogRequest> requests;
    // Records every chooser request and answers with an empty FolderItem, which the entry treats
    // as a cancelled chooser.
    modDialogs::SetDialogAnswerForTests([&](const modDialogs::DialogRequest& request) {
        requests.push_back(request);
        return FolderItem();
    });
    OnEntry([&](dlgSettings_Export_Item* entry) {
        entry->show();
        // Help has no accessor, so it is looked up by object name.
        const auto* help = entry->findChild<QWidget*>("btnHelp");
        ASSERT_TRUE(help);
        // One row: the buttons' own height, their layout places and widths.
        EXPECT_EQ(help->geometry(), QRect(20, 312, 80, help->height()));
        // All three buttons share top 312 and Help's height. Cancel (x 188, width 100) sits 12
        // pixels left of OK (x 300, width 80).
        EXPECT_EQ(entry->btnCancel()->geometry(), QRect(188, 312, 100, help->height()));
        EXPECT_EQ(entry->btnOK()->geometry(), QRect(300, 312, 80, help->height()));

        TestSupport::Type(entry->edtKey(), "K");
        // Selects the proposed folder so the typed path replaces it instead of being appended.
        entry->edtFolder()->selectAll();
        TestSupport::Type(entry->edtFolder(), folder);
        // Show creates the missing folder first and then opens it as a local-file URL, recorded in
        // eaOpenedUrls.
        TestSupport::Click(entry->btnFolderShow());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        ASSERT_FALSE(eaOpenedUrls.isEmpty());
        EXPECT_EQ(eaOpenedUrls.last(), QUrl::fromLocalFile(folder));
        TestSupport::Click(entry->btnFolder());
        ASSERT_EQ(requests.size(), 1u);
        // The chooser starts at the folder that was typed.
        EXPECT_EQ(requests[0].InitialFolder.NativePath(), folder);
        EXPECT_EQ(entry->edtFolder()->text(), folder);  // the cancelled chooser changes nothing
        TestSupport::Click(entry->btnOK());
    });
    dialog->Item_Add();
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    // The folder is stored exactly as typed, as a native path, with no %main% substitution.
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n\r\n[exports]\r\nK=" + folder.toUtf8() + "\r\n");
}

// Query tasks use "Abfrage" texts in the entry dialog and in its hints.
TEST_F(ExportsTest, AQueryEntryIsTitledAbfrageAndCancelKeepsKeyAndPath) {
    OpenTask("[task]\r\nname=query\r\n[queries]\r\nQ=%main%\\Q\r\n");
    QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
    OnEntry([](dlgSettings_Export_Item* entry) {
        EXPECT_EQ(entry->windowTitle(), "Abfrage");
        EXPECT_EQ(entry->labKey()->text(), "Schlüssel der Abfrage:");
        // An empty key is refused, and the hint carries the query title.
        entry->edtKey()->setText("");
        entry->btnOK()->click();
        EXPECT_EQ(MessageDialogTesting::Shown().back().Dialog.Title, "Abfrage");
        entry->edtKey()->setText("Neu");
        // Cancel after editing the key to "Neu" must not publish that edit.
        entry->btnCancel()->click();
    });
    dialog->Item_Modify();
    // Key and Path still hold the row's original values, so only OK updates them.
    EXPECT_EQ(dlgSettings_Export_Item::Key, "Q");
    EXPECT_EQ(dlgSettings_Export_Item::Path, "%main%\\Q");
    EXPECT_EQ(ModalResult(), 0);
    // The list keeps the original row.
    EXPECT_EQ(Captions(dialog->lstExports()), QStringList{"Q"});
    dialog->btnCancel()->click();
}

// An export folder that the service file or the task file gave by a guess
// between encodings (UTF-8 bytes beside a byte of the file's own encoding):
// "Ordner öffnen" makes nothing of it and says why, naming the file; once a
// folder of that name exists, it is opened.
TEST_F(ExportsTest, TheShowButtonMakesNoFolderOfAPathReadByAGuess) {
    // Each case reads one folder name from a file whose bytes mix encodings; Shown is the name the
    // program is expected to display for it.
    struct Case {
        const char* Name;
        QByteArray Service;
        QByteArray Task;
        bool Modify;        // the entry's own folder, else the service's export folder
        const char* Shown;  // the folder's name as read
        bool TaskFile;      // the task file is named, else the service file
    };
    // The first case reads the folder from the service file's [path] export entry; the second
    // reads it from the task's own [exports] line.
    const Case cases[] = {
        {"the service's export folder", "[info]\nort=K\x9Aln\n[path]\nexport=%main%\\Ex \xC3\xA4\n",
         "[task]\r\nname=export\r\n", false, "Ex \u221A\u00A7", false},
        {"the entry's folder", {}, "[task]\r\nname=export\r\nort=K\xF6ln\r\n[exports]\r\nK=%main%\\Ex \xC3\xA4\r\n",
         true, "Ex \u00C3\u00A4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTask("t.ini", c.Task);
        OpenWindow(c.Service, "t.ini");
        QPointer<dlgSettings_Export_Task> dialog = dlgSettings_Export_Task_Shared();
        // The on-disk path for the displayed name, used to check that the first click does not
        // create it.
        const QString folder = esMain + QLatin1Char('/') + QString::fromUtf8(c.Shown);
        OnEntry([&](dlgSettings_Export_Item* entry) {
            entry->show();
            // The entry displays the folder in %main% form with the name as read.
            EXPECT_EQ(entry->edtFolder()->text(), QStringLiteral("%main%\\") + QString::fromUtf8(c.Shown));
            MessageDialogTesting::Reset();
            MessageDialogTesting::SetPresenter(
                [](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
            // The first click creates nothing and opens nothing. Instead it shows one message that
            // names the folder and the file it was read from.
            TestSupport::Click(entry->btnFolderShow());
            EXPECT_FALSE(QFileInfo::exists(folder));
            EXPECT_TRUE(eaOpenedUrls.isEmpty());
            ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
            const QString told = MessageDialogTesting::Shown()[0].Dialog.Message;
            EXPECT_TRUE(told.startsWith(QStringLiteral("Der Ordner „%main%\\") + QString::fromUtf8(c.Shown) +
                                        QStringLiteral("“ wird nicht angelegt.")))
                << told.toStdString();
            // TaskFile selects whether the message names the task file or the service file
            // (esIni).
            EXPECT_TRUE(told.contains(c.TaskFile ? TaskPath("t.ini") : esIni)) << told.toStdString();

            // Once a folder of that name exists, the same button opens it and shows no further
            // message; the count stays at 1.
            ASSERT_TRUE(QDir().mkpath(folder));
            TestSupport::Click(entry->btnFolderShow());
            ASSERT_EQ(eaOpenedUrls.size(), 1);
            EXPECT_EQ(eaOpenedUrls[0], QUrl::fromLocalFile(folder));
            EXPECT_EQ(MessageDialogTesting::Shown().size(), 1u);
            entry->btnCancel()->click();
        });
        // Modify edits the row's own folder. Add starts a new entry from the service's export
        // folder.
        if (c.Modify)
            dialog->Item_Modify();
        else
            dialog->Item_Add();
        // Cleans up the folder, the recorded URLs and the window, so the next case starts without
        // leftovers.
        dialog->btnCancel()->click();
        QDir(folder).removeRecursively();
        eaOpenedUrls.clear();
        delete eoWindow.data();
    }
}
