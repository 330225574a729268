// The task's overrides of the service-wide path, backup, mail and cleanup
// settings.
#include "TaskWorld.h"

#include "dialogs/tasks/dlgSettings_Backup_Task.h"
#include "dialogs/tasks/dlgSettings_Cleanup_Task.h"
#include "dialogs/tasks/dlgSettings_Path_Task.h"
#include "dialogs/tasks/dlgSettings_Smtp_Task.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"

#include <QFileInfo>
#include <functional>

namespace {

class OverridesTest : public TaskWorld {
protected:
    // Writes t.ini, opens the service settings with the sections and chooses t.ini.
    void OpenTask(const QByteArray& task, const QByteArray& service = {}) {
        WriteTask("t.ini", task);
        OpenWindow(service, "t.ini");
    }
    QByteArray Bytes() const { return TaskBytes("t.ini"); }
    QDateTime Time() const { return QFileInfo(TaskPath("t.ini")).lastModified(); }
    template <class T>
    void Ok(QPointer<T> dialog) {
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        EXPECT_EQ(ModalResult(), 1);
    }
};

}  // namespace

// Opens each of the four editors on a task with no section of its own and confirms with OK. The
// path, backup and mail editors must leave the file byte for byte, and its modification time as
// well. The cleanup editor is the only one that adds a section, holding enabled=1.
TEST_F(OverridesTest, OkWithoutSectionsWritesNothingButTheCleanupSwitch) {
    // CRLF line endings and no blank lines, so any rewrite by the store would show as a byte
    // difference.
    const QByteArray file = "[task]\r\nname=backup\r\n";
    struct Case {
        const char* Name;
        std::function<QDialog*()> Open;
        QByteArray After;
    } cases[] = {
        {"path", [] { return dlgSettings_Path_Task_Shared(); }, file},
        {"backup", [] { return dlgSettings_Backup_Task_Shared(); }, file},
        {"mail", [] { return dlgSettings_Smtp_Task_Shared(); }, file},
        {"cleanup", [] { return dlgSettings_Cleanup_Task_Shared(); }, file + "\r\n[cleanup]\r\nenabled=1\r\n"},
    };
    // The window is opened once; each case resets the file and reloads the task rather than
    // reopening the window.
    OpenTask(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rewriting the file and reloading the task before each case undoes the cleanup case's
        // write, so every editor starts from the same bytes.
        WriteTask("t.ini", file);
        eoWindow->Task_Settings_Load();
        // Taken after the reload, so a rewrite by OK shows as a newer lastModified even when the
        // bytes are equal.
        const QDateTime before = Time();
        // The cast to dlgSettingsFrame lets Ok reach the shared OK button for every editor type in
        // the table.
        QPointer<dlgSettingsFrame> dialog = static_cast<dlgSettingsFrame*>(c.Open());
        Ok(dialog);
        EXPECT_EQ(Bytes(), c.After);
        // The time is compared only where the bytes must not change; the cleanup case rewrites the
        // file, so its time may move.
        if (c.After == file)
            EXPECT_EQ(Time(), before);
    }
}

// Unticked rows show the service's folder, disabled, and ticked rows show the task's own folder.
// Cancel creates no folder. OK stores paths in their short %...% form and creates every stored
// folder.
TEST_F(OverridesTest, PathShowsServiceFoldersStoresShortFormsAndCreatesFoldersOnlyOnOk) {
    // The task overrides only log and the service sets only archiv. Backup is in neither file, so
    // the editor must fall back to its own default there.
    OpenTask("[task]\r\nname=backup\r\n[path]\r\nlog=%main%\\Eigene Protokolle\r\n",
             "[path]\r\narchiv=%main%\\Altes\r\n");
    QPointer<dlgSettings_Path_Task> dialog = dlgSettings_Path_Task_Shared();
    EXPECT_FALSE(dialog->chkArchiv()->isChecked());
    EXPECT_FALSE(dialog->cntFolder_Archiv()->isEnabled());
    EXPECT_EQ(dialog->cntFolder_Archiv()->Data_Folder(), "%main%\\Altes");
    // Set in neither file, so this is the editor's default folder.
    EXPECT_EQ(dialog->cntFolder_Backup()->Data_Folder(), "%main%\\Datensicherungen");
    EXPECT_TRUE(dialog->chkLog()->isChecked());
    EXPECT_TRUE(dialog->cntFolder_Log()->isEnabled());
    EXPECT_EQ(dialog->cntFolder_Log()->Data_Folder(), "%main%\\Eigene Protokolle");
    EXPECT_TRUE(dialog->cntFolder_Log()->Label().isEmpty());
    dialog->chkArchiv()->setChecked(true);
    // The typed path starts with the display form of the Dokumente folder; on OK it must come back
    // as the short form %Dokumente%:Archiv.
    dialog->cntFolder_Archiv()->edtFolder()->setText(Text(Native("Dokumente")) + "Archiv");
    dialog->chkBackup()->setChecked(true);
    dialog->btnCancel()->click();
    EXPECT_TRUE(Closed(dialog));
    // Cancel creates neither the typed archive folder nor the task's log folder, which so far
    // exists only as a setting.
    EXPECT_FALSE(QDir(Native("Dokumente/Archiv")).exists());
    EXPECT_FALSE(QDir(esMain + "/Eigene Protokolle").exists());

    // A freshly fetched editor; the same ticks and path are set again before OK.
    dialog = dlgSettings_Path_Task_Shared();
    dialog->chkArchiv()->setChecked(true);
    dialog->cntFolder_Archiv()->edtFolder()->setText(Text(Native("Dokumente")) + "Archiv");
    dialog->chkBackup()->setChecked(true);
    Ok(dialog);
    // The existing log key keeps its place and the new keys follow it, archiv before backup. A
    // blank line now separates the sections, as the store writes them.
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[path]\r\nlog=%main%\\Eigene Protokolle\r\n"
                       "archiv=%Dokumente%:Archiv\r\nbackup=%main%\\Datensicherungen\r\n");
    // OK creates all three folders: the two new overrides and the log folder kept from the file.
    for (const QString& folder : QStringList{Native("Dokumente/Archiv"), esMain + "/Eigene Protokolle",
                                              esMain + "/Datensicherungen"})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();

    // All unticked: the keys and the emptied section go.
    dialog = dlgSettings_Path_Task_Shared();
    for (chkCheckBox* box : {dialog->chkArchiv(), dialog->chkLog(), dialog->chkBackup()}) box->setChecked(false);
    Ok(dialog);
    // With no key left, the section and its leading blank line are removed, which leaves exactly
    // the original task lines.
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n");
}

// A ticked server box is kept only while its value differs from the service. While server is in
// effect, the filename, order and minimum size rows are greyed, ticked or not.
TEST_F(OverridesTest, BackupKeepsServerOnlyWhileItDiffersAndGreysTheRowsOnTheServer) {
    // Task and service both say server=1, so the task's server key adds nothing; filename is the
    // task's own.
    OpenTask("[task]\r\nname=backup\r\n[backup]\r\nserver=1\r\nfilename=Eigen\r\n", "[backup]\r\nserver=1\r\n");
    QPointer<dlgSettings_Backup_Task> dialog = dlgSettings_Backup_Task_Shared();
    EXPECT_TRUE(dialog->chkBackupServer()->isChecked());
    EXPECT_TRUE(dialog->chkFilename()->isChecked());
    EXPECT_EQ(dialog->edtFilename()->text(), "Eigen");
    // Server in effect disables every one of these rows, even the ticked filename row.
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->chkFilename(), dialog->edtFilename(),
                                                           dialog->chkOrder(), dialog->lstOrder(),
                                                           dialog->chkMinsize(), dialog->edtMinsize()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Unticked rows still show values: 512 for the minimum size, and an order list of six
    // patterns.
    EXPECT_EQ(dialog->edtMinsize()->text(), "512");
    EXPECT_EQ(dialog->lstOrder()->Data_Key(-1).StringValue(), "%F%_%DB%_%D%");
    EXPECT_EQ(dialog->lstOrder()->Data_Count(), 6);
    // Cleared: the rows come back, each field by its own box.
    dialog->chkBackupServer()->setChecked(false);
    // Clearing the server box re-enables each row's tick box. Each field then follows its own
    // tick: the ticked filename field is enabled, while the unticked order list stays disabled.
    EXPECT_TRUE(dialog->chkOrder()->isEnabled());
    EXPECT_TRUE(dialog->edtFilename()->isEnabled());
    EXPECT_FALSE(dialog->lstOrder()->isEnabled());
    // Ticked again, server equals the service value, so OK must drop the key.
    dialog->chkBackupServer()->setChecked(true);
    // Equal to the service: server goes; the disabled name box still decides.
    Ok(dialog);
    // filename survives because its box stays ticked, although it was disabled at the time of OK.
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[backup]\r\nfilename=Eigen\r\n");

    // server=0 now differs from the service's 1 and is stored, while the unticked filename goes.
    // The typed 1.9 is read as an integer and stored as 1.
    dialog = dlgSettings_Backup_Task_Shared();
    dialog->chkBackupServer()->setChecked(false);
    dialog->chkFilename()->setChecked(false);
    dialog->chkMinsize()->setChecked(true);
    dialog->edtMinsize()->setText("1.9");
    dialog->chkOrder()->setChecked(true);
    // The order list is set by its key, not by its index.
    dialog->lstOrder()->Sel_Key(QStringLiteral("%D%_%F%"), 0);
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[backup]\r\nserver=0\r\nminsize=1\r\norder=%D%_%F%\r\n");

    // Sizes as AlphaToInt reads them.
    const struct {
        const char* Typed;
        const char* Stored;
    } sizes[] = {{"1024", "1024"}, {"-5", "-5"}, {"", "0"}, {"abc", "0"}};
    // Each size runs on a newly fetched editor whose minsize box is still ticked from the earlier
    // OK, so the typed text is stored. As AlphaToInt reads it, 1024 and -5 pass unchanged, while
    // empty text and abc become 0.
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.Typed);
        dialog = dlgSettings_Backup_Task_Shared();
        dialog->edtMinsize()->setText(size.Typed);
        Ok(dialog);
        // contains rather than equality, since the rest of the section is left over from earlier
        // steps.
        EXPECT_TRUE(Bytes().contains(QByteArray(QByteArray("minsize=") + size.Stored + "\r\n"))) << Bytes().constData();
    }

    // Everything back to the service: the empty section goes.
    dialog = dlgSettings_Backup_Task_Shared();
    // Server equals the service again, minsize and order are unticked, and filename is already
    // gone. No key remains, so the section and its blank line go.
    dialog->chkBackupServer()->setChecked(true);
    dialog->chkMinsize()->setChecked(false);
    dialog->chkOrder()->setChecked(false);
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n");
}

// Unticked rows show the service value, disabled. Ticking a row stores the shown value unchanged;
// unticking it removes the key.
TEST_F(OverridesTest, MailStoresTheShownServiceValuesAndRemovesEveryUntickedKey) {
    // The task's own server key is touched by no step here and must survive every save.
    OpenTask("[task]\r\nname=export\r\n[smtp]\r\nserver=mail.local\r\n",
             "[smtp]\r\nsend=2\r\nfrom=dienst@schule.local\r\nto=a@x; b@y\r\n");
    QPointer<dlgSettings_Smtp_Task> dialog = dlgSettings_Smtp_Task_Shared();
    // The stored send value is the list index: send=2 shows the third of five entries, and index 4
    // is later stored as send=4.
    EXPECT_EQ(dialog->lstSend()->Data_Count(), 5);
    EXPECT_EQ(dialog->lstSend()->currentText(), "Bei Fehlern und Hinweisen");
    EXPECT_EQ(dialog->edtFrom()->text(), "dienst@schule.local");
    // subject is set in neither file, so this text is the editor's default.
    EXPECT_EQ(dialog->edtSubject()->text(), "Service-Benachrichtigung");
    EXPECT_EQ(dialog->edtTo()->text(), "a@x; b@y");
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->lstSend(), dialog->edtFrom(),
                                                           dialog->edtSubject(), dialog->edtTo()})
        EXPECT_FALSE(control->isEnabled());
    // Ticking alone, with no edit, is enough for OK to store each shown value, including the
    // default subject.
    for (chkCheckBox* box : {dialog->chkSend(), dialog->chkFrom(), dialog->chkSubject(), dialog->chkTo()})
        box->setChecked(true);
    EXPECT_TRUE(dialog->edtTo()->isEnabled());
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n\r\n[smtp]\r\nserver=mail.local\r\nsend=2\r\n"
                       "from=dienst@schule.local\r\nsubject=Service-Benachrichtigung\r\nto=a@x; b@y\r\n");

    dialog = dlgSettings_Smtp_Task_Shared();
    // Reopened, the stored keys come back ticked, with their fields enabled.
    EXPECT_TRUE(dialog->chkTo()->isChecked());
    EXPECT_TRUE(dialog->lstSend()->isEnabled());
    dialog->lstSend()->setCurrentIndex(4);
    // The three unticked keys are removed while send, now 4, stays after server.
    for (chkCheckBox* box : {dialog->chkFrom(), dialog->chkSubject(), dialog->chkTo()}) box->setChecked(false);
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n\r\n[smtp]\r\nserver=mail.local\r\nsend=4\r\n");

    dialog = dlgSettings_Smtp_Task_Shared();
    dialog->chkSend()->setChecked(false);
    Ok(dialog);
    // With send also unticked, only server is left; the section stays because it still holds a
    // key.
    EXPECT_EQ(Bytes(), "[task]\r\nname=export\r\n\r\n[smtp]\r\nserver=mail.local\r\n");
}

// A ticked key emptied before OK is written as a bare key line. That line reads back as unset, so
// the row reopens unticked, showing the service value, and the next OK deletes it.
TEST_F(OverridesTest, AnOverrideSavedEmptyOpensUntickedAndTheNextOkRemovesIt) {
    OpenTask("[task]\r\nname=backup\r\n", "[smtp]\r\nfrom=dienst@schule.local\r\n");
    QPointer<dlgSettings_Smtp_Task> dialog = dlgSettings_Smtp_Task_Shared();
    dialog->chkFrom()->setChecked(true);
    dialog->edtFrom()->setText("");
    Ok(dialog);
    // The empty value is written as the bare line from, with no equals sign.
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[smtp]\r\nfrom\r\n");
    // Stored empty reads as missing: the service value shows, unticked.
    dialog = dlgSettings_Smtp_Task_Shared();
    EXPECT_FALSE(dialog->chkFrom()->isChecked());
    EXPECT_EQ(dialog->edtFrom()->text(), "dienst@schule.local");
    Ok(dialog);
    // Nothing ticked: OK removes the bare key and the section it leaves empty.
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n");
}

// A write that fails with ENOSPC leaves the file untouched and shows exactly one message naming
// the task file with native separators. It also keeps the dialog open, so a second OK can succeed.
TEST_F(OverridesTest, AFailedTaskSaveShowsOneBoxAndKeepsTheDialogOpen) {
    OpenTask("[task]\r\nname=backup\r\n");
    // Every write by the settings store now reports failure, with errno set to ENOSPC.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_Cleanup_Task> dialog = dlgSettings_Cleanup_Task_Shared();
    // The cleanup editor always has enabled=1 to write, so this OK reaches the failing write.
    dialog->btnOK()->click();
    EXPECT_FALSE(Closed(dialog));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Die Einstellungen konnten nicht gespeichert werden."));
    EXPECT_TRUE(Messages()[0].contains(QDir::toNativeSeparators(TaskPath("t.ini"))));
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n");
    // Clearing the hook restores normal writes; the same open dialog then saves on its second OK.
    SettingsFileTesting::SetWriteFunction({});
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[cleanup]\r\nenabled=1\r\n");
}

// The task store is put back with the file: what the failed OK had written
// into it is neither kept after Cancel nor saved by the next editor's OK.
TEST_F(OverridesTest, AfterAFailedTaskSaveCancelLeavesNothingForTheNextEditor) {
    const QByteArray file = "[task]\r\nname=backup\r\n";
    OpenTask(file);
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_Cleanup_Task> dialog = dlgSettings_Cleanup_Task_Shared();
    dialog->show();
    TestSupport::Click(dialog->btnOK());
    ASSERT_FALSE(Closed(dialog));
    EXPECT_EQ(Messages().size(), 1);
    // Right after the failure the store holds no cleanup key and is not marked modified, so it is
    // back to what the file says.
    EXPECT_FALSE(Task().Exists("cleanup=enabled"));
    EXPECT_FALSE(Task().IsModified);
    TestSupport::Click(dialog->btnCancel());
    ASSERT_TRUE(Closed(dialog));

    // The path editor, opened on the restored store with nothing to change, saves the file's
    // original bytes, and no second message appears.
    SettingsFileTesting::SetWriteFunction({});
    QPointer<dlgSettings_Path_Task> path = dlgSettings_Path_Task_Shared();
    path->show();
    TestSupport::Click(path->btnOK());
    ASSERT_TRUE(Closed(path));
    EXPECT_EQ(Bytes(), file);
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(OverridesTest, ATaskFileMarkedAsUtf8WithASectionNameWindows1252CannotHoldIsSavedKeepingItsBytes) {
    // Saved once as UTF-8 with a mark by an editor: the file stays UTF-8 with
    // its mark, the name, which the code page cannot hold, keeps its bytes,
    // and the task is saved as ever.
    const QByteArray section = "[\xE4\xBB\xBB\xE5\x8A\xA1]\r\nk=1\r\n";
    // The leading mark bytes make the file UTF-8; the second section's name uses bytes outside the
    // code page.
    OpenTask("\xEF\xBB\xBF[task]\r\nname=backup\r\n" + section);
    QPointer<dlgSettings_Cleanup_Task> dialog = dlgSettings_Cleanup_Task_Shared();
    dialog->show();
    TestSupport::Click(dialog->btnOK());
    EXPECT_TRUE(Closed(dialog));
    EXPECT_TRUE(Messages().isEmpty());
    const QByteArray saved = Bytes();
    const QByteArray expected = QByteArray("\xEF\xBB\xBF[task]\r\nname=backup\r\n\r\n") + section;
    // startsWith, because the cleanup section is added after the unknown section; the blank line
    // before it comes from the store's own layout.
    EXPECT_TRUE(saved.startsWith(expected)) << saved.toStdString();
    // The store itself, not only the file, now holds the new cleanup key.
    EXPECT_TRUE(Task().Exists("cleanup=enabled"));
}

// Numbers are stored as shown, without locale grouping. The backup row greys whenever server is in
// effect, and the task's server value takes precedence over the service's.
TEST_F(OverridesTest, CleanupStoresShownNumbersAndFollowsTheServerInEffect) {
    OpenTask("[task]\r\nname=backup\r\n[cleanup]\r\narchivdays=10\r\n");
    QPointer<dlgSettings_Cleanup_Task> dialog = dlgSettings_Cleanup_Task_Shared();
    EXPECT_TRUE(dialog->chkCleanup()->isChecked());
    EXPECT_TRUE(dialog->chkArchiv()->isChecked());
    EXPECT_TRUE(dialog->edtArchiv()->isEnabled());
    EXPECT_EQ(dialog->edtArchiv()->text(), "10");
    // logdays is unset, so the unticked row shows 30 and its field is disabled.
    EXPECT_EQ(dialog->edtLog()->text(), "30");
    EXPECT_FALSE(dialog->edtLog()->isEnabled());
    dialog->chkLog()->setChecked(true);
    // Typed with the current locale's grouping, for example 1.250 or 1,250 depending on the
    // locale, it must still be stored as 1250.
    dialog->edtLog()->setText(QLocale().toString(1250));
    dialog->chkArchiv()->setChecked(false);
    dialog->chkExclude()->setChecked(true);
    // Unticking cleanup stores enabled=0 instead of removing the key. archivdays goes with its
    // box, and the ticked exclude row is stored as the bare line excludeprefix.
    dialog->chkCleanup()->setChecked(false);
    Ok(dialog);
    EXPECT_EQ(Bytes(), "[task]\r\nname=backup\r\n\r\n[cleanup]\r\nenabled=0\r\nlogdays=1250\r\nexcludeprefix\r\n");

    // The backup row by the server value in effect, the task's own first.
    const struct {
        const char* Task;
        const char* Service;
        bool Enabled;
    } cases[] = {{"[backup]\r\nserver=1\r\n", "", false},
                 {"", "[backup]\r\nserver=1\r\n", false},
                 {"[backup]\r\nserver=0\r\n", "[backup]\r\nserver=1\r\n", true},
                 {"", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Task) + "|" + c.Service);
        // The window is deleted before the application is reset, so OpenTask can open a new one
        // with this case's service text.
        delete eoWindow.data();
        eoApp.reset();
        OpenTask(QByteArray("[task]\r\nname=backup\r\n[cleanup]\r\nbackupdays=7\r\n") + c.Task, c.Service);
        dialog = dlgSettings_Cleanup_Task_Shared();
        // The task's backupdays=7 stays ticked and shown in every case; only the enabled state of
        // its box, field and label follows the server in effect.
        EXPECT_TRUE(dialog->chkBackup()->isChecked());
        EXPECT_EQ(dialog->edtBackup()->text(), "7");
        EXPECT_EQ(dialog->chkBackup()->isEnabled(), c.Enabled);
        EXPECT_EQ(dialog->edtBackup()->isEnabled(), c.Enabled);
        EXPECT_EQ(dialog->labBackupDays()->isEnabled(), c.Enabled);
        Ok(dialog);
        // A disabled row keeps its value through OK.
        EXPECT_TRUE(Bytes().contains("backupdays=7\r\n"));
    }
}
