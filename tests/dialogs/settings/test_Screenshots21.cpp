// Screenshots of the hints dialog, the XML-paths dialog and the teacher
// dialog, written as PNG files into PV_SCREENSHOT_DIR (skipped without it).
// Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_dialogs_settings_Screenshots21
#include <QDir>

#include "DialogWorld.h"
#include "dialogs/settings/dlgSettings_Exclude.h"
#include "dialogs/settings/dlgSettings_ExcludeTeachers.h"
#include "dialogs/settings/dlgSettings_IgnoreHints.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"

namespace {

class Screenshots21Test : public DialogWorld {
protected:
    // Shows the dialog, grabs it and writes <name>.png.
    void Shoot(QWidget* dialog, const QString& name) {
        dialog->show();
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        const QString path = QDir(esFolder).filePath(name + ".png");
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
    QString esFolder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
};

}  // namespace

TEST_F(Screenshots21Test, HintsXmlPathsAndTeachers) {
    if (esFolder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    TestSupport::WriteFile(esSV + "/Test.ini", "[delivery]\r\nlogins=1\r\n");
    Open(
        "sv=Test\n[ignorehints]\nbur=1\nnoclass=1\n[exclude]\n/Schule/Klassen/Klasse/Notiz=1\n"
        "/Schule/Personen/Person/"
        "Foto=0\n[excludeteachers]\nLP0815=1\nLP4711=0\nLP1001=1\nLP1002=1\nLP1003=0\nLP1004=1\nLP1005=1\nLP1006="
        "1\nLP1007=1\nLP1008=0\nLP1009=1\n[import]\ncreatelogins=1\n");
    Shoot(dlgSettings_IgnoreHints_Shared(), "d21_hints");
    dlgSettings_Exclude* paths = dlgSettings_Exclude_Shared();
    paths->edtPath()->setText("/Schule/Kontakte/Kontakt/Telefon");
    Shoot(paths, "d21_xmlpaths");
    dlgSettings_ExcludeTeachers* teachers = dlgSettings_ExcludeTeachers_Shared();
    teachers->Keys().lstExclude->SelectIndex(0);
    Shoot(teachers, "d21_teachers");
}
