// Screenshots of a grouped list, a pop-up with a separator (closed and open)
// and a check list with a group row, in the light and the dark palette,
// written as PNG files into PV_SCREENSHOT_DIR (skipped without it). Run under
// a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_ui_lists_Screenshots
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleFactory>

#include "ui/lists/lstCheckBox.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

namespace {

// Starts from the Fusion standard palette and overrides the main roles with dark colours. The
// assertion in the test checks that Appearance::IsDarkMode recognises it.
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

// The three lists are children of the window, so they are deleted with it at the end of each loop
// pass.
struct ListsWindow : QWidget {
    lstGroupBox* groups = new lstGroupBox(this);
    lstPopup* popup = new lstPopup(this);
    lstCheckBox* checks = new lstCheckBox(this);

    ListsWindow() {
        resize(640, 260);
        setAutoFillBackground(true);
        // The window background comes from the current style's window colour rather than the
        // palette default.
        QPalette own = palette();
        own.setColor(QPalette::Window, modColors::ToQColor(modControls::Style_Current_WindowBackgroundColor()));
        setPalette(own);

        groups->setGeometry(10, 10, 200, 240);
        groups->Data_AddGroup(QStringLiteral("System"), QStringLiteral("sys"));
        groups->Data_Add(QStringLiteral("Pfade"), QStringLiteral("pfade"));
        groups->Data_Add(QStringLiteral("Datenbank"), QStringLiteral("db"));
        groups->Data_AddGroup(QStringLiteral("Weiteres"), QStringLiteral("more"));
        groups->Data_Add(QStringLiteral("E-Mail-Versand"), QStringLiteral("smtp"));
        groups->Data_Add(QStringLiteral("Sicherung"), QStringLiteral("backup"));
        groups->Sel_Key(QStringLiteral("smtp"), 0);

        popup->setGeometry(220, 10, 190, 24);
        popup->Data_Add(QStringLiteral("Konfiguration A"), 1);
        popup->Data_Add(QStringLiteral("Konfiguration B"), 2);
        popup->Data_AddSeparator();
        // A row with a percent-enclosed key comes after the separator, as the open list shows.
        popup->Data_Add(QStringLiteral("Neue Konfiguration..."), QStringLiteral("%neu%"));
        popup->Sel_Key(2, 0);

        checks->setGeometry(420, 10, 210, 240);
        checks->Data_AddGruppe(QStringLiteral("Klassen"), QStringLiteral("g1"));
        checks->Data_Add(QStringLiteral("5a"), QStringLiteral("5a"), true);
        checks->Data_Add(QStringLiteral("5b"), QStringLiteral("5b"));
        checks->Data_AddSeparator();
        checks->Data_AddGruppe(QStringLiteral("Lehrer"), QStringLiteral("g2"));
        checks->Data_Add(QStringLiteral("Anna Muster"), QStringLiteral("am"), true);
        checks->Data_Add(QStringLiteral("Beat Beispiel"), QStringLiteral("bb"));
        checks->Data_RowTextColor(QStringLiteral("bb"), modColors::Color_Red());
        checks->Sel_Key(QStringLiteral("5b"), 0);
    }
};

}  // namespace

TEST(ListScreenshots, LightAndDark) {
    // Without a target folder the test is skipped, so it never writes files in a normal run.
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // The application palette is saved here and restored after both passes.
    const QPalette previous = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? DarkPalette() : QStyleFactory::create("Fusion")->standardPalette());
        ASSERT_EQ(Appearance::IsDarkMode(), dark);
        ListsWindow window;
        window.show();
        // Processing events lets the window be laid out and painted before it is grabbed.
        QApplication::processEvents();
        QImage shot = window.grab().toImage();

        // The open pop-up list, drawn into the free space below the closed pop-up.
        window.popup->showPopup();
        QApplication::processEvents();
        const QImage open = window.popup->view()->window()->grab().toImage();
        window.popup->hidePopup();
        QPainter painter(&shot);
        painter.drawImage(QPoint(220, 50), open);
        painter.end();

        // The file name follows the palette of the current pass.
        const QString path = QDir(folder).filePath(dark ? "pv_lists_dark.png" : "pv_lists_light.png");
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
    QApplication::setPalette(previous);
}
