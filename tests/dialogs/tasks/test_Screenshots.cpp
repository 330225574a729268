// Screenshots of the task editors, written as PNG files into
// PV_SCREENSHOT_DIR (skipped without it). Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_dialogs_tasks_Screenshots
#include "TaskWorld.h"

#include "dialogs/tasks/dlgSettings_Backup_Task.h"
#include "dialogs/tasks/dlgSettings_Cleanup_Task.h"
#include "dialogs/tasks/dlgSettings_DBUpdate_Task.h"
#include "dialogs/tasks/dlgSettings_ExecuteScript.h"
#include "dialogs/tasks/dlgSettings_Export_Item.h"
#include "dialogs/tasks/dlgSettings_Export_Task.h"
#include "dialogs/tasks/dlgSettings_Monitor_Task.h"
#include "dialogs/tasks/dlgSettings_Name_Task.h"
#include "dialogs/tasks/dlgSettings_Path_Task.h"
#include "dialogs/tasks/dlgSettings_Smtp_Task.h"
#include "ui/controls/edtField.h"
#include "ui/messages/modPVDialogs.h"

#include <QPixmap>
#include <QTimer>
#include <functional>

namespace {

class ScreenshotTest : public TaskWorld {};

}  // namespace

TEST_F(ScreenshotTest, TaskEditors) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // The task fills the export, backup and cleanup pages, and the service sets server=0 so the
    // backup rows are enabled in the shot.
    WriteTask("t.ini", "[task]\r\nname=backup\r\n[exports]\r\nSCHUELER\r\nLEHRER=%main%\\L\r\n[backup]\r\nfilename=Eigen\r\n[cleanup]\r\nlogdays=14\r\n");
    OpenWindow("[backup]\r\nserver=0\r\n", "t.ini");
    const struct {
        const char* File;
        std::function<QWidget*()> Open;
    } shots[] = {{"task_new.png", [] { return dlgSettings_New_Task_Shared(); }},
                 {"task_type.png", [] { return dlgSettings_Name_Task_Shared(); }},
                 {"task_path.png", [] { return dlgSettings_Path_Task_Shared(); }},
                 {"task_backup.png", [] { return dlgSettings_Backup_Task_Shared(); }},
                 {"task_mail.png", [] { return dlgSettings_Smtp_Task_Shared(); }},
                 {"task_cleanup.png", [] { return dlgSettings_Cleanup_Task_Shared(); }},
                 {"task_script.png", [] {
                      // The script editor takes its section from the static esScriptName when
                      // fetched, so that must be set first.
                      dlgSettings_ExecuteScript::esScriptName = QStringLiteral("script_before");
                      auto* script = dlgSettings_ExecuteScript_Shared();
                      script->edtCommand()->setText(QStringLiteral("/usr/local/bin/vorher.sh"));
                      script->edtArguments()->setText(QStringLiteral("--ruhig %main%"));
                      return script;
                  }},
                 {"task_monitor.png", [] { return dlgSettings_Monitor_Task_Shared(); }},
                 {"task_exports.png", [] { return dlgSettings_Export_Task_Shared(); }},
                 {"task_dbupdate.png", [this] {
                      // Written to the task store before the editor is fetched, so that it opens
                      // with one database marked and one unmarked.
                      Task().SetAsBoolean_ByNames("excludedbs", "Kunden", true);
                      Task().SetAsBoolean_ByNames("excludedbs", "Archiv 2019", false);
                      return dlgSettings_DBUpdate_Task_Shared();
                  }},
                 {"task_entry.png", [] {
                      // The entry dialog is built directly: its static Key is set first, and
                      // Event_Open is called before it is shown.
                      dlgSettings_Export_Item::Key = QStringLiteral("SCHUELER_LISTE");
                      auto* entry = new dlgSettings_Export_Item();
                      entry->Event_Open();
                      return entry;
                  }}};
    for (const auto& shot : shots) {
        QWidget* dialog = shot.Open();
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(shot.File);
        bool saved = false;
        // The timer fires inside the modal loop started below. It grabs and saves the shown
        // dialog, then cancels to end that loop. With the dialog as context, the timer is dropped
        // if the dialog is deleted first.
        QTimer::singleShot(300, dialog, [dialog, path, &saved] {
            saved = dialog->grab().save(path);
            static_cast<dlgSettingsFrame*>(dialog)->btnCancel_Action();
        });
        // The entry dialog is shown as its opener shows it: a plain modal
        // show that keeps its buttons where the layout puts them.
        if (auto* entry = qobject_cast<dlgSettings_Export_Item*>(dialog))
            entry->exec();
        else
            modPVDialogs::Dialog_Show(dialog, 0, nullptr);
        // saved stays false if the timer never ran or the PNG could not be written.
        EXPECT_TRUE(saved) << path.toStdString();
    }
}
