// A screenshot of one of each standard control in the light and the dark
// palette, written as PNG files into PV_SCREENSHOT_DIR (skipped without it).
// Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_ui_controls_ControlScreenshots
#include "support/TestSupport.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/advPicture.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"
#include "ui/controls/radRadioButton.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

// Lays out one of each standard control at fixed positions in a 560 by 400 window so that every
// screenshot pass draws the same scene.
class ControlsWindow : public QWidget {
public:
    ControlsWindow() {
        resize(560, 400);
        // With auto-fill on, the window paints its own Window role, so the grab shows the current
        // style's window background instead of whatever is underneath.
        setAutoFillBackground(true);
        QPalette own = palette();
        own.setColor(QPalette::Window, modColors::ToQColor(modControls::Style_Current_WindowBackgroundColor()));
        setPalette(own);

        auto* title = new labTitle(this);
        title->setGeometry(0, 0, 560, 30);
        title->Caption(QStringLiteral("Aktualisierung des Dienstes"));

        auto* subtitle = new labSubtitle(QStringLiteral("Verbindung"), this);
        subtitle->setGeometry(20, 30, 200, 20);
        QFont bold = subtitle->font();
        bold.setBold(true);
        subtitle->setFont(bold);
        subtitle->TextColor(modColors::Color_Navy());

        auto* label = new labLabel(QStringLiteral("Server:"), this);
        label->setGeometry(20, 55, 100, 20);
        auto* field = new edtField(this);
        field->setGeometry(130, 55, 200, 22);
        field->setText(QStringLiteral("mail.pedavo.ch"));
        auto* portLabel = new labLabel(QStringLiteral("Port:"), this);
        portLabel->setGeometry(350, 55, 50, 20);
        auto* port = new edtNumber(this);
        // The number field gets fractional text while Digits is 0, so the picture shows how it
        // displays a value with more digits than allowed.
        port->Digits = 0;
        port->setGeometry(400, 55, 80, 22);
        port->setText(QStringLiteral("8080.9"));

        auto* proxy = new chkCheckBox(QStringLiteral("Verbindung über Proxyserver herstellen"), this);
        proxy->setGeometry(20, 85, 300, 20);
        proxy->setChecked(true);
        // Import is checked and Export left unchecked, so both radio button states appear in one
        // shot.
        auto* import = new radRadioButton(QStringLiteral("Import"), this);
        import->setGeometry(330, 85, 100, 20);
        import->setChecked(true);
        auto* exportButton = new radRadioButton(QStringLiteral("Export"), this);
        exportButton->setGeometry(430, 85, 100, 20);

        auto* description = new labDescription(
            QStringLiteral("Die Verbindung wird beim nächsten Start des Dienstes verwendet."), this);
        description->setGeometry(20, 110, 500, 18);

        auto* folder = new cntFolder(this);
        // The 33 pixel height leaves the folder control room below the 30 pixel title band and
        // above the memo at 170.
        folder->setGeometry(20, 130, 460, 33);
        folder->Data_Folder(QStringLiteral("%main%\\Eingang"));

        auto* memo = new edtMemoBox(this);
        memo->setGeometry(20, 170, 300, 80);
        memo->Add(QStringLiteral("Version 5.2.1"));
        memo->Add(QStringLiteral("Neue Funktionen:"));
        memo->Add(QStringLiteral("- Übertragung der Klassen"));

        auto* picture = new advPicture(this);
        picture->setGeometry(340, 180, 162, 48);
        picture->FitImage(true);
        picture->CenterPicture(true);
        picture->Image(modPictures::Resource(QStringLiteral("picVLMPedavo_162")));

        auto* link = new labLink(QStringLiteral("Welche Daten werden übertragen?"), this);
        link->setGeometry(330, 235, 220, 20);

        auto* pages = new advAssistentPages(this);
        pages->setGeometry(20, 260, 100, 100);
        pages->Caption_Abschliessen = QStringLiteral("Abschliessen");
        // Each page is a plain QWidget holding one label; addWidget hands the page to the
        // assistant before Init is called.
        for (const QString& text : {QStringLiteral("Seite 1: Willkommen"), QStringLiteral("Seite 2: Fertig")}) {
            auto* page = new QWidget;
            auto* pageLabel = new labLabel(text, page);
            pageLabel->setGeometry(10, 10, 300, 20);
            pages->addWidget(page);
        }
        // Places the buttons in one row at y 366, each 110 wide; the lefts 200, 320 and 440 leave
        // a 10 pixel gap, since 200 plus 110 is 310.
        auto button = [this](const QString& caption, const char* name, int left) {
            auto* pushButton = new btnPushButton(caption, this);
            pushButton->setObjectName(name);
            pushButton->setGeometry(left, 366, 110, 24);
            return pushButton;
        };
        button(QStringLiteral("A&bbrechen"), "btnCancel", 200);
        button(QStringLiteral("&Zurück"), "btnPrevious", 320);
        // The next button is created with an empty caption; its object name is the only thing that
        // sets it apart from the other two.
        button(QString(), "btnNext", 440);
        // Init(0) runs only after both pages and all three buttons exist.
        pages->Init(0);
    }
};

// Starts from Fusion's standard palette, so every role not set here keeps Fusion's value. Window,
// base and button get dark greys and their text roles a light grey.
QPalette DarkPalette() {
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(60, 60, 63));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 220));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    // Disabled text in all three text roles becomes a middle grey, so disabled controls stay
    // readable on the dark background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return palette;
}

}  // namespace

TEST(ControlScreenshots, LightAndDark) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    // An unset variable also reads as empty, so the test is skipped in both cases and writes no
    // files.
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    const QPalette previous = QApplication::palette();
    // Fusion's style and standard palette give the light pass a fixed starting point on any
    // platform.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(QStyleFactory::create("Fusion")->standardPalette());
    for (bool dark : {false, true}) {
        if (dark)
            QApplication::setPalette(DarkPalette());
        // Stops the test if the appearance check does not see the palette as dark in the dark
        // pass, or sees it as dark in the light pass.
        ASSERT_EQ(Appearance::IsDarkMode(), dark);
        // A new window is built in each pass and destroyed when the pass ends, so the dark
        // controls are created under the dark palette.
        ControlsWindow window;
        window.show();
        // Handles the pending show and paint events before grab, so the picture holds the laid-out
        // controls.
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(dark ? "pv_controls_dark.png" : "pv_controls_light.png");
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
    // Puts back the palette saved before the test; the Fusion style set earlier stays in place.
    QApplication::setPalette(previous);
}
