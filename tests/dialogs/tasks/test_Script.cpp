// The script dialog of a task and the task page keys that open it.
#include "TaskWorld.h"

#include "dialogs/tasks/TaskDialogs.h"
#include "dialogs/tasks/dlgSettings_ExecuteScript.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/messages/modPVDialogs.h"
#include "windows/main/DialogRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QTimer>
#include <functional>

namespace {

// Every script section in the canonical layout the store writes, so that an
// untouched section reads back byte for byte.
const QByteArray kThreeScripts =
    "[task]\r\nname=backup\r\n"
    "\r\n[script]\r\ncommand=/bin/s\r\narguments=-s\r\n"
    "\r\n[script_before]\r\ncommand=/bin/b\r\narguments=-b\r\n"
    "\r\n[script_after]\r\ncommand=/bin/a\r\narguments=-a\r\n";

class ScriptTest : public TaskWorld {
protected:
    // The registry and the static esScriptName outlive a single test, so both are cleared before
    // the base teardown.
    void TearDown() override {
        DialogRegistry::Tasks().Clear();
        dlgSettings_ExecuteScript::esScriptName.clear();
        TaskWorld::TearDown();
    }
    void OpenTask(const QByteArray& task) {
        WriteTask("t.ini", task);
        OpenWindow({}, "t.ini");
    }
    QByteArray Bytes() const { return TaskBytes("t.ini"); }
    // The dialog for the section, as the opener fetches it.
    QPointer<dlgSettings_ExecuteScript> Open(const QString& section) {
        // The shared editor reads its section from esScriptName when it is fetched, so it must be
        // set before the call.
        dlgSettings_ExecuteScript::esScriptName = section;
        return dlgSettings_ExecuteScript_Shared();
    }
    // Opens the key through the task page; `act` runs on the open dialog.
    void Call(const QString& key, std::function<void(dlgSettings_ExecuteScript*)> act) {
        // Task_Settings_Call only returns once the dialog closes. A zero timer therefore queues
        // act to run inside that loop on the now open shared editor, and act must close it.
        QTimer::singleShot(0, [act] { act(dlgSettings_ExecuteScript_Shared()); });
        eoWindow->Task_Settings_Call(key);
    }
};

}  // namespace

// Each task page key opens the editor on its own section. Only that section's command changes, and
// keys match in any letter case.
TEST_F(ScriptTest, EachKeyOfTheTaskPageEditsItsOwnSectionOnly) {
    RegisterTaskDialogs();
    OpenTask(kThreeScripts);
    const struct {
        const char* Key;
        const char* Section;
        const char* Command;
        const char* Arguments;
    } cases[] = {{"script_before", "script_before", "/bin/b", "-b"},
                 {"script_after", "script_after", "/bin/a", "-a"},
                 // The page never offers it, yet the opener serves it.
                 {"script", "script", "/bin/s", "-s"},
                 // Keys are found in any letter case; the section is the key's.
                 {"SCRIPT_AFTER", "script_after", "/bin/a", "-a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // Reset and reload each case, so that only this key's edit differs from kThreeScripts.
        WriteTask("t.ini", kThreeScripts);
        eoWindow->Task_Settings_Load();
        QString title, command, arguments;
        QPointer<dlgSettings_ExecuteScript> dialog;
        Call(c.Key, [&](dlgSettings_ExecuteScript* d) {
            dialog = d;
            title = d->windowTitle();
            command = d->edtCommand()->text();
            arguments = d->edtArguments()->text();
            d->edtCommand()->setText("/opt/neu");
            d->btnOK()->click();
        });
        EXPECT_TRUE(Closed(dialog));
        // The opener leaves esScriptName at the lower-case section name, as the SCRIPT_AFTER case
        // shows.
        EXPECT_EQ(dlgSettings_ExecuteScript::esScriptName, c.Section);
        EXPECT_EQ(title, "Programm oder Script ausführen");
        EXPECT_EQ(command, c.Command);
        EXPECT_EQ(arguments, c.Arguments);
        EXPECT_EQ(ModalResult(), 1);
        QByteArray expected = kThreeScripts;
        // The header includes the section name, so only this section's command line is replaced in
        // the expected bytes.
        const QByteArray header = "[" + QByteArray(c.Section) + "]\r\ncommand=";
        expected.replace(QByteArray(header + c.Command), QByteArray(header + "/opt/neu"));
        EXPECT_EQ(Bytes(), expected);
    }
}

// Texts are stored exactly as typed, spaces and quotes included. The store writes only after a
// change, adds a missing key only when it is not empty, and keeps an emptied key as a bare line.
TEST_F(ScriptTest, BothTextsAreStoredAsTypedAndTheStoreDecidesWhatReachesTheFile) {
    const QByteArray task = "[task]\r\nname=export\r\n";
    const QByteArray before = task + "\r\n[script_before]\r\ncommand=/bin/b\r\narguments=-b\r\n";
    const struct {
        const char* Name;
        QByteArray File;
        std::function<void(dlgSettings_ExecuteScript*)> Edit;
        QByteArray After;
    } cases[] = {
        // A read never marks the store changed, so nothing is written.
        {"no section, unchanged", task, [](dlgSettings_ExecuteScript*) {}, task},
        {"section, unchanged", before, [](dlgSettings_ExecuteScript*) {}, before},
        // A key the file lacks is written only when not empty.
        {"command only", task,
         [](dlgSettings_ExecuteScript* d) { d->edtCommand()->setText(" /Volumes/Daten/run me.sh "); },
         task + "\r\n[script_before]\r\ncommand= /Volumes/Daten/run me.sh \r\n"},
        // An emptied key stays, as a bare key line; the section stays too.
        {"both emptied", before,
         [](dlgSettings_ExecuteScript* d) {
             d->edtCommand()->clear();
             d->edtArguments()->clear();
         },
         task + "\r\n[script_before]\r\ncommand\r\narguments\r\n"},
        {"arguments as typed", before,
         [](dlgSettings_ExecuteScript* d) { d->edtArguments()->setText("-x \"a b\" 'c' %main%"); },
         task + "\r\n[script_before]\r\ncommand=/bin/b\r\narguments=-x \"a b\" 'c' %main%\r\n"},
        // A pasted line break never splits the line.
        {"pasted line break", before,
         [](dlgSettings_ExecuteScript* d) {
             QApplication::clipboard()->setText("a\nb");
             d->edtCommand()->selectAll();
             // The whole command is replaced by a pasted text with a line break; the field drops
             // the break, which yields ab.
             d->edtCommand()->paste();
         },
         task + "\r\n[script_before]\r\ncommand=ab\r\narguments=-b\r\n"},
    };
    OpenTask(task);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTask("t.ini", c.File);
        eoWindow->Task_Settings_Load();
        // Each case reloads the task from its own file and opens the editor on script_before.
        QPointer<dlgSettings_ExecuteScript> dialog = Open("script_before");
        c.Edit(dialog);
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        EXPECT_EQ(Bytes(), c.After);
    }
}

// Cancel writes nothing and resets the modal result to 0, and the task list is not rebuilt.
TEST_F(ScriptTest, CancelWritesNothingResetsTheResultAndTheListStays) {
    RegisterTaskDialogs();
    OpenTask(kThreeScripts);
    lstGroupBox* list = eoWindow->lstTaskSettings();
    const qint64 rows = list->Data_Count();
    ASSERT_GT(rows, 0);
    // A row added after the last rebuild shows whether the list was rebuilt.
    list->Data_Add("Probe", QStringLiteral("probe"), -1, false);
    Call("script_before", [this](dlgSettings_ExecuteScript* d) {
        d->edtCommand()->setText("/bin/anders");
        d->edtArguments()->setText("");
        // Forced to 1 before Cancel, so the check below proves that Cancel itself resets it.
        eoApp->ModalResult = 1;
        d->btnCancel()->click();
    });
    EXPECT_EQ(ModalResult(), 0);
    // The probe row is still there, so the list was not rebuilt.
    EXPECT_EQ(list->Data_Count(), rows + 1);
    // The store keeps /bin/b: the typed command never reached it.
    EXPECT_EQ(Task().AsString_ByNames("script_before", "command", QString()), "/bin/b");
    EXPECT_EQ(Bytes(), kThreeScripts);
}

TEST_F(ScriptTest, AFailedSaveShowsOneBoxAndKeepsTheDialogOpen) {
    OpenTask(kThreeScripts);
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_ExecuteScript> dialog = Open("script_after");
    dialog->edtCommand()->setText("/bin/neu");
    dialog->btnOK()->click();
    EXPECT_FALSE(Closed(dialog));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Die Einstellungen konnten nicht gespeichert werden."));
    EXPECT_TRUE(Messages()[0].contains(QDir::toNativeSeparators(TaskPath("t.ini"))));
    EXPECT_EQ(Bytes(), kThreeScripts);
    SettingsFileTesting::SetWriteFunction({});
    // The same dialog, still holding /bin/neu, saves once writes work again.
    dialog->btnOK()->click();
    EXPECT_TRUE(Closed(dialog));
    QByteArray expected = kThreeScripts;
    EXPECT_EQ(Bytes(), expected.replace("command=/bin/a", "command=/bin/neu"));
}

// The editor widens with the window while its height stays at 250. Fields, description and
// separator grow by the added width, and the buttons move right by the same amount.
TEST_F(ScriptTest, TheWindowWidensWithItsFieldsAndKeepsItsHeight) {
    OpenTask(kThreeScripts);
    QPointer<dlgSettings_ExecuteScript> dialog = Open("script");
    EXPECT_EQ(dialog->edtCommand()->geometry(), QRect(20, 95, 440, 22));
    EXPECT_EQ(dialog->edtArguments()->geometry(), QRect(20, 155, 440, 22));
    QRect ok, cancel, after, command, arguments, description, separator;
    QSize size;
    QObject scope;  // a timer left pending goes with the locals it writes
    // Measured inside the modal loop, after the layout has run; the 800x400 resize ends at
    // 800x250.
    QTimer::singleShot(0, &scope, [&] {
        ok = dialog->btnOK()->geometry();
        cancel = dialog->btnCancel()->geometry();
        dialog->resize(800, 400);
        // Lets the resize and relayout take effect before the geometries are read.
        QCoreApplication::processEvents();
        size = dialog->size();
        after = dialog->btnOK()->geometry();
        command = dialog->edtCommand()->geometry();
        arguments = dialog->edtArguments()->geometry();
        description = dialog->labExecuteDescription()->geometry();
        separator = dialog->sepButtons()->geometry();
        dialog->btnCancel()->click();
    });
    modPVDialogs::Dialog_Show(dialog, 0, nullptr);
    EXPECT_EQ(size, QSize(800, 250));
    EXPECT_EQ(command, QRect(20, 95, 760, 22));
    EXPECT_EQ(arguments, QRect(20, 155, 760, 22));
    EXPECT_EQ(description.width(), 760);
    EXPECT_EQ(separator, QRect(0, 200, 800, 4));
    // The buttons keep their distance to the right edge.
    EXPECT_EQ(after, ok.translated(320, 0));
    EXPECT_LT(cancel.right(), ok.left());
}

// Another configuration whose task folder holds a task of the same name: the
// pop-up keeps its key, yet the editors write the new configuration's file.
TEST_F(ScriptTest, AnotherConfigurationBindsTheEditorsToItsOwnTaskFile) {
    // A second configuration, b.ini, points main at the Zweig folder, whose own t.ini holds the
    // same bytes as the first configuration's.
    const QString branch = esMain + QStringLiteral("/Zweig");
    const QString branchTask = branch + QStringLiteral("/Aufgaben/t.ini");
    QDir().mkpath(branch + QStringLiteral("/Aufgaben"));
    TestSupport::WriteFile(branchTask, kThreeScripts);
    TestSupport::WriteFile(esProgram + QStringLiteral("/b.ini"),
                           "[system]\nlogging=0\n[path]\nmain=" + Text(branch).toUtf8() + "\n");
    RegisterTaskDialogs();
    OpenTask(kThreeScripts);
    lstPopup* configs = eoWindow->lstConfigs();
    // Two configurations are listed, and the first, selected one is the configuration OpenTask
    // opened.
    ASSERT_EQ(configs->Data_Count(), 2);
    ASSERT_EQ(configs->Data_Key(-1).StringValue(), "Pedavo_Service.ini");
    // Kept to show that a different store is bound after the switch.
    const CSettingsRef first = eoWindow->Settings_Task();

    configs->setFocus();
    // Key Down selects b.ini; the task list keeps t.ini selected, now bound to the branch's file.
    TestSupport::Key(configs, Qt::Key_Down);
    ASSERT_EQ(configs->Data_Key(-1).StringValue(), "b.ini");
    ASSERT_EQ(eoWindow->lstTasks()->Data_Key(-1).StringValue(), "t.ini");
    const auto* task = dynamic_cast<const CSettingsIni*>(eoWindow->Settings_Task().get());
    ASSERT_TRUE(task);
    EXPECT_EQ(task->File().NativePath(), branchTask);

    QPointer<dlgSettings_ExecuteScript> dialog;
    Call("script_before", [&](dlgSettings_ExecuteScript* d) {
        dialog = d;
        d->edtCommand()->setFocus();
        d->edtCommand()->selectAll();
        TestSupport::Type(d->edtCommand(), "/opt/zweig");
        TestSupport::Click(d->btnOK());
    });
    EXPECT_TRUE(Closed(dialog));
    // Only the branch file changes; the first configuration's t.ini keeps its bytes.
    EXPECT_EQ(TestSupport::ReadFile(branchTask),
              QByteArray(kThreeScripts).replace("command=/bin/b", "command=/opt/zweig"));
    EXPECT_EQ(Bytes(), kThreeScripts);

    // A refill within the configuration finds the same file: no new store.
    const CSettingsRef bound = eoWindow->Settings_Task();
    // The switch bound a new store, different from the first configuration's.
    EXPECT_NE(bound, first);
    eoWindow->Data_Load(true);
    EXPECT_EQ(eoWindow->Settings_Task(), bound);
}
