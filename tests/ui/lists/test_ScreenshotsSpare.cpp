// Screenshots of a date field with its open calendar, a grid with a group
// row and a key field, in the light and the dark palette, written as PNG
// files into PV_SCREENSHOT_DIR (skipped without it). Run under a display:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_ui_lists_ScreenshotsSpare
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleFactory>

#include "support/TestSupport.h"
#include "ui/lists/btnDateChoice.h"
#include "ui/lists/edtDate.h"
#include "ui/lists/edtFieldKey.h"
#include "ui/lists/lstEditList.h"
#include "ui/look/Appearance.h"
#include "ui/look/Pictures.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

namespace {

// Uses the same dark colours as the other screenshot test.
QPalette DarkPalette() {
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(60, 60, 60));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 220));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    return palette;
}

}  // namespace

TEST(SpareScreenshots, LightAndDark) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // Pictures are loaded from the source tree, and the German locale fixes the date format for
    // the duration of the test.
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    TestSupport::ScopedLocale locale(QStringLiteral("de_DE"));
    const QPalette previous = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? DarkPalette() : QStyleFactory::create("Fusion")->standardPalette());
        QWidget window;
        window.resize(620, 300);
        window.setAutoFillBackground(true);
        QPalette own = window.palette();
        own.setColor(QPalette::Window, modColors::ToQColor(modControls::Style_Current_WindowBackgroundColor()));
        window.setPalette(own);

        auto* date = new edtDate(&window);
        date->setGeometry(10, 10, 100, 22);
        auto* button = new btnDateChoice(&window);
        button->setGeometry(112, 10, 22, 22);
        // Links the button to the date field whose date the calendar shows.
        button->EdtDateField = date;
        auto* key = new edtFieldKey(&window);
        key->setGeometry(10, 200, 180, 22);
        key->setText(QStringLiteral("SCHULE4711"));

        auto* grid = new lstEditList(&window);
        grid->setGeometry(200, 10, 410, 280);
        grid->Open();
        grid->Column_Add(QStringLiteral("nr"), QStringLiteral("Nr."), QStringLiteral("40"), false);
        grid->Column_Add(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("180"), true);
        grid->Column_Add(QStringLiteral("note"), QStringLiteral("Notiz"), QStringLiteral("180"), true);
        grid->Row_AddGroup(QStringLiteral("name"), QStringLiteral("Klasse 5a"));
        for (const char* name : {"Anna Muster", "Beat Beispiel"}) {
            // Each row is added with a nil key and then addressed by the key Row_Key reports for
            // the last row.
            grid->Row_Add(Variant());
            grid->Cell_Text(QStringLiteral("name"), grid->Row_Key(grid->Row_Last()), QString::fromUtf8(name));
        }
        grid->Row_AddGroup(QStringLiteral("name"), QStringLiteral("Klasse 5b"));
        grid->Row_Add(Variant());
        grid->Cell_Text(QStringLiteral("name"), grid->Row_Key(grid->Row_Last()), QStringLiteral("Chris Probe"));
        grid->Cell_Text(QStringLiteral("note"), grid->Row_Key(grid->Row_Last()), QStringLiteral("neu"));
        grid->selectRow(2);

        window.show();
        // The date text is set after the window is shown.
        date->setText(QStringLiteral("5.3.24"));
        QApplication::processEvents();
        QImage shot;
        // Runs while the calendar is open: the window and the calendar are grabbed, the calendar's
        // top-left corner is mapped into window coordinates and painted there, and reject closes
        // the calendar so Show_Calendar can return. If this never runs, shot stays null and the
        // save check fails.
        button->OnCalendarShown = [&](dlgCalendar* popup) {
            QApplication::processEvents();
            shot = window.grab().toImage();
            const QImage calendar = popup->grab().toImage();
            const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
            QPainter painter(&shot);
            painter.drawImage(at, calendar);
            painter.end();
            popup->reject();
        };
        button->Show_Calendar();
        const QString path = QDir(folder).filePath(dark ? "pv_spare_dark.png" : "pv_spare_light.png");
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
    QApplication::setPalette(previous);
}
