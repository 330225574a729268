// Screenshots of the page header and painted buttons in the light and the dark
// palette, written as PNG files into PV_SCREENSHOT_DIR (skipped without it).
// Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_ui_look_Screenshots
#include "support/TestSupport.h"
#include "ui/look/Appearance.h"
#include "ui/look/advPageHeader.h"
#include "ui/look/btnButton.h"
#include "ui/look/cnvCanvas_Common.h"
#include "ui/look/cnvPageButton.h"
#include "ui/look/modColors.h"
#include "ui/look/modCompat.h"
#include "ui/look/modControls.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

// Named like the main window, so the tabs take the main window's strip colour.
class wndMainWindow : public QWidget {
    Q_OBJECT

public:
    // Builds one fixed scene with the states worth seeing. The title bar and the page header show
    // a signed caption, a disabled page and a hovered tab. The buttons show normal, hovered,
    // disabled, marked, pressed, icon-only, tool-button and empty states.
    wndMainWindow() {
        resize(600, 230);
        setAutoFillBackground(true);
        ApplyBackground();

        auto* title = new cnvCanvas_CommonText(this);
        title->setGeometry(0, 0, 600, 28);
        title->Open();
        title->Background_Color(modColors::Color_Titel_Background());
        title->Text_Color(modColors::Color_Titel_Text());
        title->Text(QStringLiteral("Pedavo Service Konfiguration"));
        title->TextRight(QStringLiteral("Schuljahr 2024/25"));
        title->Text_Bold(true);
        title->Line_BottomVisible = true;

        header = new advPageHeader(this);
        header->setGeometry(0, 40, 600, 25);
        auto* panel = new QStackedWidget(this);
        panel->setGeometry(0, 65, 600, 165);
        for (int i = 0; i < 4; ++i)
            panel->addWidget(new QWidget);
        // The pages are added inside one suspension, so the first page ends up selected once it
        // ends.
        header->Update_Start(true);
        header->DeltaLeft = 20;
        header->Clear();
        header->Pages(panel);
        header->Page_Add("overview", QStringLiteral("Übersicht"), 0);
        header->Page_Add("settings", QStringLiteral("Einstellungen"), 1);
        header->Page_Add("files", QStringLiteral("Ordner"), 2);
        header->Page_Add("tasks", QStringLiteral("Eigenständige Aufgaben"), 3);
        header->Update_Stop();
        header->Page_Caption_Sign("settings", true);
        header->Page_Enabled("files", false);
        // Hover is forced by a direct enter event, since no real mouse moves during the shot.
        header->btnPageButtons(3)->Event_MouseEnter();

        auto add = [this](int x, int y, int w, int h, const QString& caption, const QString& icon) {
            auto* button = new btnButton(this);
            button->setGeometry(x, y, w, h);
            button->Caption(caption);
            button->IconName(icon);
            button->Open();
            return button;
        };
        add(20, 90, 120, 24, QStringLiteral("&Hinzufügen"), cmdIconName_Add);
        add(150, 90, 120, 24, QStringLiteral("Bearbeiten"), cmdIconName_Edit)->DoMouseEnter();
        add(280, 90, 120, 24, QStringLiteral("Löschen"), cmdIconName_Delete)->Enabled(false);
        auto* marked = add(410, 90, 120, 24, QStringLiteral("Suchen"), cmdIconName_Find);
        marked->MarkerColor(modColors::Color_Red());
        auto* pressed = add(20, 130, 120, 24, QStringLiteral("Gedrückt"), cmdIconName_Copy);
        // A left mouse-down with no release leaves the button drawn pressed.
        pressed->Event_MouseDown(Qt::LeftButton, Qt::NoModifier);
        add(150, 130, 24, 24, QString(), cmdIconName_FolderOpen);
        // Tool buttons are 22 wide and placed 28 apart, leaving 6 pixels between them.
        int x = 190;
        for (const QString& icon : {constCmd_IconName_Calendar, constCmd_IconName_Points, cmdIconName_Paste,
                                    constCmd_IconName_Print, constCmd_IconName_ArrowLeft,
                                    constCmd_IconName_ArrowRightLast}) {
            auto* tool = new btnToolButton(this);
            tool->setGeometry(x, 131, 22, 22);
            tool->Open();
            tool->IconName(icon);
            x += 28;
        }
        add(20, 170, 80, 24, QString(), QString());  // "..."
    }

    // Sets the window background to the colour modControls reports for the current style at the
    // moment of the call.
    void ApplyBackground() {
        QPalette own = palette();
        own.setColor(QPalette::Window, modColors::ToQColor(modControls::Style_Current_WindowBackgroundColor()));
        setPalette(own);
    }

    advPageHeader* header = nullptr;
};

// Builds a dark palette on Fusion's standard palette; switching the application to it must make
// Appearance::IsDarkMode true, as the test's ASSERT checks.
QPalette DarkPalette() {
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 220));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    return palette;
}

}  // namespace

TEST(ScreenshotTest, LightAndDark) {
    // Without the target folder the test is skipped instead of failing.
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    const QPalette previous = QApplication::palette();
    // Starting from Fusion's standard palette makes the light pass independent of the platform's
    // own palette.
    QApplication::setPalette(QStyleFactory::create("Fusion")->standardPalette());

    for (bool dark : {false, true}) {
        if (dark)
            QApplication::setPalette(DarkPalette());
        ASSERT_EQ(Appearance::IsDarkMode(), dark);
        wndMainWindow window;
        window.ApplyBackground();
        window.show();
        // Pending events are processed so the window is shown and painted before it is grabbed.
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(dark ? "pv_look_dark.png" : "pv_look_light.png");
        // grab renders the widget into a pixmap; the file name tells the two palettes apart, and a
        // failed save reports the path.
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
    // The earlier application palette is restored for the tests that run afterwards.
    QApplication::setPalette(previous);
}

#include "test_Screenshots.moc"
