// Screenshots of the hints, XML-paths, teacher, class and student dialogs, written as PNG files into PV_SCREENSHOT_DIR (skipped without it).
// Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_dialogs_settings_ImportScreenshots
#include <QDir>

#include "DialogWorld.h"
#include "dialogs/settings/dlgSettings_Exclude.h"
#include "dialogs/settings/dlgSettings_ExcludeClasses.h"
#include "dialogs/settings/dlgSettings_ExcludeTeachers.h"
#include "dialogs/settings/dlgSettings_ImportStudents.h"
#include "dialogs/settings/dlgSettings_IgnoreHints.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"

namespace {

// Both tests skip when esFolder is empty, so Shoot can join the file name to the folder without
// checking it.
class ImportScreenshotsTest : public DialogWorld {
protected:
    // Shows the dialog, grabs it and writes <name>.png.
    void Shoot(QWidget* dialog, const QString& name) {
        dialog->show();
        // Lets pending show, layout and paint events run before the grab, so the image holds the
        // dialog as laid out.
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        const QString path = QDir(esFolder).filePath(name + ".png");
        EXPECT_FALSE(shot.isNull());
        // A failed save streams the full target path into the failure message.
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
    // Read once for each fixture instance. It is empty when the variable is unset or set to an
    // empty value.
    QString esFolder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
};

}  // namespace

TEST_F(ImportScreenshotsTest, HintsXmlPathsAndTeachers) {
    if (esFolder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // Only logins appear under [delivery] in the description that sv=Test selects below.
    TestSupport::WriteFile(esSV + "/Test.ini", "[delivery]\r\nlogins=1\r\n");
    // Each section holds keys set to 1 and to 0, so the hints, paths and teacher lists show both
    // ticked and unticked rows.
    Open(
        "sv=Test\n[ignorehints]\nbur=1\nnoclass=1\n[exclude]\n/Schule/Klassen/Klasse/Notiz=1\n"
        "/Schule/Personen/Person/"
        "Foto=0\n[excludeteachers]\nLP0815=1\nLP4711=0\nLP1001=1\nLP1002=1\nLP1003=0\nLP1004=1\nLP1005=1\nLP1006="
        "1\nLP1007=1\nLP1008=0\nLP1009=1\n[import]\ncreatelogins=1\n");
    Shoot(dlgSettings_IgnoreHints_Shared(), "d21_hints");
    dlgSettings_Exclude* paths = dlgSettings_Exclude_Shared();
    // The field holds a path that has not been added, so the shot shows the entry text beside the
    // list.
    paths->edtPath()->setText("/Schule/Kontakte/Kontakt/Telefon");
    Shoot(paths, "d21_xmlpaths");
    dlgSettings_ExcludeTeachers* teachers = dlgSettings_ExcludeTeachers_Shared();
    // Selecting the first row makes the shot include a selected row.
    teachers->Keys().lstExclude->SelectIndex(0);
    Shoot(teachers, "d21_teachers");
}

TEST_F(ImportScreenshotsTest, ClassesAndStudents) {
    if (esFolder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // No shp delivered (a gated box), no maxima stored (maroon labels).
    TestSupport::WriteFile(esSV + "/Test.ini", "[delivery]\r\nproxy=1\r\nssa=1\r\nflp=1\r\ndoctor=1\r\n");
    // The [excludeclasses] entries 1A=1, 2B=0 and 3C-K=1 give the class list ticked and unticked
    // rows.
    Open("sv=Test\n[import]\ncreateclasses=1\nclassteachers=5\nproxy=1\ndaz=1\nsubjects=1\nonlyniveau=1\n"
         "[excludeclasses]\n1A=1\n2B=0\n3C-K=1\n");
    // Both dialogs read the settings opened just above; neither is changed before its shot.
    Shoot(dlgSettings_ExcludeClasses_Shared(), "d22_classes");
    Shoot(dlgSettings_ImportStudents_Shared(), "d22_students");
}
