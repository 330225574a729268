// The monitor task dialog.
#include "TaskWorld.h"

#include "dialogs/tasks/dlgSettings_Monitor_Task.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"

#include <QFileInfo>
#include <functional>

namespace {

// Uses TaskWorld's window and task-file helpers as they are.
class MonitorTest : public TaskWorld {};

}  // namespace

// Each case starts from a file that only names the type. The dialog must show the built-in
// defaults, and OK must write only the values a case changed.
TEST_F(MonitorTest, DefaultsShowAndOnlyChangedValuesReachTheFile) {
    // The file has no [monitor] section, so every value the dialog shows is a default.
    const QByteArray file = "[task]\r\nname=monitor\r\n";
    const struct {
        const char* Name;
        std::function<void(dlgSettings_Monitor_Task*)> Edit;
        QByteArray After;
    } cases[] = {
        {"unchanged", [](dlgSettings_Monitor_Task*) {}, file},
        {"runs 5", [](dlgSettings_Monitor_Task* d) { d->edtMonitorRuns()->setText("5"); },
         file + "\r\n[monitor]\r\nruns=5\r\n"},
        {"runs empty", [](dlgSettings_Monitor_Task* d) { d->edtMonitorRuns()->setText(""); },
         file + "\r\n[monitor]\r\nruns=0\r\n"},
        {"start and restart",
         [](dlgSettings_Monitor_Task* d) {
             d->edtInitScriptStart()->setText("start a");
             d->edtInitScriptRestart()->setText("restart a");
             d->chkLocal()->setChecked(true);
         },
         file + "\r\n[monitor]\r\ninitscriptstart=start a\r\ninitscriptrestart=restart a\r\nchecklocal=1\r\n"},
    };
    // The window is opened once. Each case rewrites the file and reloads the settings, so no case
    // sees the previous case's edits.
    WriteTask("t.ini", file);
    OpenWindow({}, "t.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTask("t.ini", file);
        eoWindow->Task_Settings_Load();
        QPointer<dlgSettings_Monitor_Task> dialog = dlgSettings_Monitor_Task_Shared();
        // None of these values is in the file; all come from the defaults.
        EXPECT_EQ(dialog->edtInitScript()->text(), "%eigene dateien%/cubesql-init");
        EXPECT_EQ(dialog->edtInitScriptStart()->text(), "start %user% < /dev/null > /dev/null 2>&1 &");
        EXPECT_EQ(dialog->edtInitScriptRestart()->text(), "restart %user% < /dev/null > /dev/null 2>&1 &");
        EXPECT_EQ(dialog->edtInitScriptStop()->text(), "stop %user% < /dev/null > /dev/null 2>&1 &");
        EXPECT_EQ(dialog->edtInitScriptShow()->text(), "show %user%");
        EXPECT_EQ(dialog->edtResultShow()->text(), "bin/cubesql");
        EXPECT_EQ(dialog->edtMonitorRuns()->text(), "3");
        EXPECT_FALSE(dialog->chkLocal()->isChecked());
        // An unchanged case writes nothing. An emptied run count is written as runs=0, not as the
        // default 3.
        c.Edit(dialog);
        dialog->btnOK()->click();
        EXPECT_TRUE(Closed(dialog));
        // Changed keys appear in a new [monitor] section after a blank line, in the order of the
        // dialog's fields; unchanged defaults are left out.
        EXPECT_EQ(TaskBytes("t.ini"), c.After);
    }
}
