// The task file's types, the creation of a task and the task type dialog.
#include "TaskWorld.h"

#include "dialogs/tasks/TaskDialogs.h"
#include "dialogs/tasks/TaskFile.h"
#include "dialogs/tasks/dlgSettings_Name_Task.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstGroupBox.h"
#include "windows/main/DialogRegistry.h"

#include <QFileInfo>
#include <QTimer>

namespace {

class NewTaskTest : public TaskWorld {
protected:
    // Reads the keys of the rows on the window's task-settings page, in display order.
    QStringList TaskSettingKeys() {
        QStringList keys;
        lstGroupBox* list = eoWindow->lstTaskSettings();
        for (qint64 row = 0; row < list->Data_Count(); ++row) keys << list->Data_Key(row).StringValue();
        return keys;
    }
    // Opens "Neue Aufgabe", types the name, chooses the type and presses OK.
    QPointer<dlgSettings_New_Task> Create(const QString& name, const QString& type = QStringLiteral("export")) {
        // Returns the dialog even if it closed, so callers can check with Closed() whether OK was
        // accepted.
        QPointer<dlgSettings_New_Task> dialog = dlgSettings_New_Task_Shared();
        dialog->edtFilename()->setText(name);
        dialog->lstTasks()->Sel_Key(type, 0);
        dialog->btnOK()->click();
        return dialog;
    }
};

}  // namespace

// The type list has five entries, each a caption and a key. Default entries are created only for
// the export type.
TEST_F(NewTaskTest, TheTypeListHoldsTheFiveTypesInOrderAndOnlyExportHasDefaults) {
    const CNamedValuesRef list = TaskFile::TaskList();
    const QStringList captions{"Abfrage(n) ausführen", "Export(e) erstellen", "Daten sichern", "Server überwachen",
                               "Datenbanken aktualisieren"};
    const QStringList keys{"query", "export", "backup", "monitor", "dbupdate"};
    ASSERT_EQ(list->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->Name(i), captions[i]);
        EXPECT_EQ(list->Value(i).StringValue(), keys[i]);
        CSettings store;
        // Passes the key upper-cased. Only EXPORT (i == 1) yields an [export] section, so the type
        // is matched regardless of case.
        TaskFile::SetDefaultEntries(store, keys[i].toUpper());
        EXPECT_EQ(store.Section_Exists("export"), i == 1) << keys[i].toStdString();
    }
}

TEST_F(NewTaskTest, OkInAnEmptyFolderCreatesTheExportTaskAndTheWindowOffersItsRows) {
    // Registers the task dialogs so Task_Settings_Call can find "new".
    RegisterTaskDialogs();
    OpenWindow();
    // The task folder must exist but stay empty for this case.
    QDir().mkpath(Tasks());
    // Clears ModalResult so the 1 checked below can only come from this OK.
    eoApp->ModalResult = 0;
    QPointer<dlgSettings_New_Task> dialog = dlgSettings_New_Task_Shared();
    EXPECT_EQ(dialog->edtFilename()->text(), "Aufgabe");
    EXPECT_EQ(dialog->lstTasks()->Data_Count(), 5);
    EXPECT_EQ(dialog->lstTasks()->Data_Key(-1).StringValue(), "export");
    // Through the task page: the window shows the registered dialog and
    // rebuilds its rows afterwards.
    QTimer::singleShot(0, [] { dlgSettings_New_Task_Shared()->btnOK()->click(); });
    // Runs the registered dialog modally. The zero-delay timer queued above presses OK once the
    // dialog's event loop is running.
    eoWindow->Task_Settings_Call("new");
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(ModalResult(), 1);
    // A new export task gets [export] type=default, after a blank line.
    EXPECT_EQ(TaskBytes("Aufgabe.ini"), QByteArray("[task]\r\nname=export\r\n\r\n[export]\r\ntype=default\r\n"));
    // The window reloads its task list and selects the new file.
    EXPECT_EQ(eoWindow->lstTasks()->Data_Key(-1).StringValue(), "Aufgabe.ini");
    // The export type adds its own "export" row after the common rows.
    EXPECT_EQ(TaskSettingKeys(),
              (QStringList{"setglobal", "task", "mail", "setscript", "script_before", "script_after", "settask",
                           "export"}));
    // The task store writes Windows-1252.
    Task().SetAsString("smtp=subject", QStringLiteral("ä"));
    // Save returns a negative value on failure.
    ASSERT_GE(Task().Save(), 0);
    EXPECT_TRUE(TaskBytes("Aufgabe.ini").contains("subject=\xE4\r\n"));
    // The registry serves the creation dialog under "new".
    EXPECT_TRUE(DialogRegistry::Tasks().Contains("new"));
    // Clears the registry so the registration does not reach later tests.
    DialogRegistry::Tasks().Clear();
}

TEST_F(NewTaskTest, NamesAreRefusedOrTakenAsTypedAndNoFileIsEverOverwritten) {
    OpenWindow();
    // An existing task, so that name, in any letter case, counts as taken.
    WriteTask("Aufgabe.ini", "[task]\r\nname=backup\r\n");
    // Reloads the window's data so the existing file is known before the cases run.
    eoWindow->Data_Load(true);
    struct Case {
        const char* Name;
        const char* Message;  // nullptr: created as Name + ".ini"
    } cases[] = {{"Aufgabe", "Datei existiert bereits / Bitte wählen Sie einen anderen Namen."},
                 {"aufgabe", "Datei existiert bereits / Bitte wählen Sie einen anderen Namen."},
                 {"../x", "Ungültiger Dateiname"},
                 {"a/b", "Ungültiger Dateiname"},
                 {"a\\b", "Ungültiger Dateiname"},
                 {"a:b", "Ungültiger Dateiname"},
                 {"", "Ungültiger Dateiname"},
                 {".", "Ungültiger Dateiname"},
                 {"..", "Ungültiger Dateiname"},
                 {"a\tb", "Ungültiger Dateiname"},
                 {"x.ini", nullptr},
                 {" Blank ", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Resets the recorded messages and answers Cancel for each case, so Messages() holds only
        // that case's text.
        MessageDialogTesting::Reset();
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
        const QStringList before = QDir(Tasks()).entryList(QDir::Files);
        // Every case creates a backup task, so an accepted name writes exactly the two [task]
        // lines.
        QPointer<dlgSettings_New_Task> dialog = Create(QString::fromUtf8(c.Name), "backup");
        if (c.Message) {
            ASSERT_EQ(Messages().size(), 1);
            EXPECT_TRUE(Messages()[0].startsWith(QString::fromUtf8(c.Message))) << Messages()[0].toStdString();
            EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Title, "Fehler");
            EXPECT_FALSE(Closed(dialog));
            // A refused name leaves ModalResult at 1 while the dialog stays open.
            EXPECT_EQ(ModalResult(), 1);
            // A refused name changes no file in the task folder.
            EXPECT_EQ(QDir(Tasks()).entryList(QDir::Files), before);
            dialog->btnCancel()->click();
        } else {
            EXPECT_TRUE(Messages().isEmpty());
            EXPECT_TRUE(Closed(dialog));
            EXPECT_EQ(TaskBytes(QString::fromUtf8(c.Name) + ".ini"), QByteArray("[task]\r\nname=backup\r\n"));
        }
    }
    EXPECT_EQ(TaskBytes("Aufgabe.ini"), QByteArray("[task]\r\nname=backup\r\n"));
    // "x.ini" does not escape to esMain.
    EXPECT_FALSE(QFileInfo::exists(esMain + "/x.ini"));
    // The typed ".ini" is not stripped, so the file is named "x.ini.ini". The blanks in " Blank "
    // are kept in the file name.
    EXPECT_TRUE(QFileInfo::exists(TaskPath("x.ini.ini")));
    EXPECT_TRUE(QFileInfo::exists(TaskPath(" Blank .ini")));
}

TEST_F(NewTaskTest, TheTypeLandsInTheNewFileEvenWhenTheListChoosesAnotherRow) {
    WriteTask("a.ini", "[task]\r\nname=backup\r\n");
    OpenWindow({}, "a.ini");
    const QByteArray first = TaskBytes("a.ini");
    const QDateTime firstTime = QFileInfo(TaskPath("a.ini")).lastModified();
    // After the reload, this hook removes the new row from the window's list, so the list selects
    // another task. The type must still go into Neu.ini.
    NewTaskTesting::SetAfterReload(
        [this] { eoWindow->lstTasks()->Data_DeleteByKey(Variant(QStringLiteral("Neu.ini"))); });
    QPointer<dlgSettings_New_Task> dialog = Create("Neu", "export");
    EXPECT_TRUE(Closed(dialog));
    EXPECT_EQ(TaskBytes("Neu.ini"), QByteArray("[task]\r\nname=export\r\n\r\n[export]\r\ntype=default\r\n"));
    EXPECT_EQ(TaskBytes("a.ini"), first);
    // The other task keeps its bytes and its modification time, so nothing wrote to it.
    EXPECT_EQ(QFileInfo(TaskPath("a.ini")).lastModified(), firstTime);
}

TEST_F(NewTaskTest, AFailedWriteOfTheTypeIsReportedWithTheTaskFile) {
    OpenWindow();
    QDir().mkpath(Tasks());
    // Every settings write fails with ENOSPC and returns -1.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_New_Task> dialog = Create("Voll", "backup");
    ASSERT_EQ(Messages().size(), 1);
    // The failure message names the task file by its native path.
    EXPECT_TRUE(Messages()[0].contains(QDir::toNativeSeparators(TaskPath("Voll.ini")))) << Messages()[0].toStdString();
    // The task exists and is listed; it stays empty, which reads as "tasks".
    EXPECT_TRUE(Closed(dialog));
    // The file was created but holds no bytes, because the write of the type failed.
    EXPECT_EQ(TaskBytes("Voll.ini"), QByteArray());
}

TEST_F(NewTaskTest, HelpOpensTheWikiAndKeepsTheInput) {
    OpenWindow();
    QPointer<dlgSettings_New_Task> dialog = dlgSettings_New_Task_Shared();
    dialog->edtFilename()->setText("Halb");
    // Help records one opened URL and does not close the dialog or clear the typed name.
    dialog->btnHelp()->click();
    ASSERT_EQ(eaOpenedUrls.size(), 1);
    EXPECT_TRUE(eaOpenedUrls[0].toString().contains("pedavo:zusatzprogramme:service-schnittstelle:aufgaben:aufgaben"));
    EXPECT_FALSE(Closed(dialog));
    EXPECT_EQ(dialog->edtFilename()->text(), "Halb");
    dialog->btnCancel()->click();
    // Cancel after Help creates no file.
    EXPECT_FALSE(QDir(Tasks()).exists("Halb.ini"));
}

// A file without a name= entry shows a separator and a "tasks" row after the five types, and that
// row is selected. OK writes the file only when the chosen type differs from the one read;
// otherwise bytes and modification time stay.
TEST_F(NewTaskTest, TheTypeDialogShowsAnUnknownTypeAndWritesOnlyAChange) {
    struct Case {
        const char* File;
        const char* Choose;  // nullptr: OK without a change
        const char* After;   // nullptr: the bytes stay
    } cases[] = {
        {"[path]\r\nlog=x\r\n", nullptr, nullptr},
        {"[task]\r\nname=EXPORT\r\n", "export", nullptr},
        {"[task]\r\nname=backup\r\n[path]\r\nlog=x\r\n[backup]\r\nserver=1\r\n[cleanup]\r\nenabled=0\r\n", "export",
         "[task]\r\nname=export\r\n\r\n[path]\r\nlog=x\r\n\r\n[backup]\r\nserver=1\r\n\r\n[cleanup]\r\nenabled=0\r\n\r\n"
         "[export]\r\ntype=default\r\n"},
        {"[path]\r\nlog=x\r\n", "backup", "[path]\r\nlog=x\r\n\r\n[task]\r\nname=backup\r\n"},
        {"[task]\r\nname=export\r\n[export]\r\ntype=default\r\n[exports]\r\nA\r\n", "monitor",
         "[task]\r\nname=monitor\r\n\r\n[export]\r\ntype=default\r\n\r\n[exports]\r\nA\r\n"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Each case rewrites t.ini, reloads the list and selects it, so the type dialog reads this
        // case's bytes.
        WriteTask("t.ini", c.File);
        eoWindow->Data_Load(true);
        eoWindow->lstTasks()->Sel_Key(QStringLiteral("t.ini"), 0);
        eoWindow->Task_Settings_Load();
        // Taken before the dialog opens, so an unchanged case can prove the file was not
        // rewritten.
        const QDateTime time = QFileInfo(TaskPath("t.ini")).lastModified();
        QPointer<dlgSettings_Name_Task> dialog = dlgSettings_Name_Task_Shared();
        lstPopup* list = dialog->lstTasks();
        if (QByteArray(c.File).contains("name=")) {
            EXPECT_EQ(list->Data_Count(), 5);
        } else {
            // The list gains two rows: the separator at 5 and "tasks" at 6.
            ASSERT_EQ(list->Data_Count(), 7);
            EXPECT_TRUE(list->Data_IsSeparator(5));
            EXPECT_EQ(list->Data_Caption(6), "tasks");
            EXPECT_EQ(list->Data_Key(-1).StringValue(), "tasks");
        }
        // Choosing "export" for name=EXPORT counts as no change, since the type compares
        // regardless of case.
        if (c.Choose)
            list->Sel_Key(QString::fromLatin1(c.Choose), 0);
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        EXPECT_EQ(ModalResult(), 1);
        // A change rewrites [task] first, follows every section with a blank line, and adds
        // [export] type=default when switching to export. Switching away from export keeps the
        // export sections.
        EXPECT_EQ(TaskBytes("t.ini"), QByteArray(c.After ? c.After : c.File));
        if (!c.After)
            EXPECT_EQ(QFileInfo(TaskPath("t.ini")).lastModified(), time);
    }
}

// A task folder the service file gave by a guess between encodings (UTF-8
// bytes beside a Mac Roman one) is not made: OK says why and keeps the
// dialog open.
TEST_F(NewTaskTest, OkMakesNoTaskFolderOfAPathReadByAGuess) {
    // The service file's [path] task entry is read by an encoding guess.
    OpenWindow("[info]\nort=K\x9Aln\n[path]\ntask=%main%\\Aufg \xC3\xA4\n");
    // Create uses the default export type.
    QPointer<dlgSettings_New_Task> dialog = Create("Neu");
    ASSERT_EQ(Messages().size(), 1);
    // The message names the folder as read and the service file (esIni) it came from.
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Der Ordner „%main%\\Aufg \u221A\u00A7“ wird nicht angelegt. "
                                                        "Die Datei „") +
                                         esIni))
        << Messages()[0].toStdString();
    // The refusal keeps the dialog open.
    EXPECT_FALSE(Closed(dialog));
    // No folder matching Aufg* was created under esMain.
    EXPECT_EQ(QDir(esMain).entryList({QStringLiteral("Aufg*")}, QDir::Dirs), QStringList());
    dialog->btnCancel()->click();
}
