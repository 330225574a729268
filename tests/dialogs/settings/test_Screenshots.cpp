// Each settings dialog drawn once, written as PNG files into
// PV_SCREENSHOT_DIR when it is set. Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_dialogs_settings_Screenshots
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_Cleanup.h"
#include "dialogs/settings/dlgSettings_DB.h"
#include "dialogs/settings/dlgSettings_Debug.h"
#include "dialogs/settings/dlgSettings_Enable.h"
#include "dialogs/settings/dlgSettings_Hosting.h"
#include "dialogs/settings/dlgSettings_Path.h"
#include "dialogs/settings/dlgSettings_SV.h"

#include <QImage>

namespace {

// Draws each dialog once and checks the drawn size; PNG files are written only when the folder
// variable is set.
class ScreenshotsTest : public DialogWorld {
protected:
    void Shoot(QWidget* dialog, const QString& name) {
        dialog->show();
        // Processing events lets the shown dialog lay out and paint before it is grabbed.
        QCoreApplication::processEvents();
        const QImage image = dialog->grab().toImage();
        // grab() returns device pixels, so the expected size is the widget size times the device
        // pixel ratio.
        EXPECT_EQ(image.size(), dialog->size() * dialog->devicePixelRatioF()) << name.toStdString();
        const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name.toStdString();
        // Closing the dialog before the next one is shown keeps one dialog on screen at a time.
        dialog->close();
    }
};

}  // namespace

TEST_F(ScreenshotsTest, EverySettingsDialog) {
    // A description file matching the stored sv name gives the solution list an entry to select.
    TestSupport::WriteFile(esSV + "/Schulverwaltung Nordlicht.ini", "[company]\r\n");
    Open("sv=Schulverwaltung Nordlicht\n[db]\npvd=%Dokumente%:Pedavo.pvd\n");
    Shoot(dlgSettings_Enable_Shared(), "settings_enable");
    Shoot(dlgSettings_SV_Shared(), "settings_sv");
    Shoot(dlgSettings_DB_Shared(), "settings_db");
    Shoot(dlgSettings_Hosting_Shared(), "settings_hosting");
    Shoot(dlgSettings_Path_Shared(), "settings_path");
    Shoot(dlgSettings_Debug_Shared(), "settings_debug");
    Shoot(dlgSettings_Cleanup_Shared(), "settings_cleanup");
}
