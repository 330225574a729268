// Screenshots of the main window's four pages in the light and the dark
// palette, written as PNG files into PV_SCREENSHOT_DIR (skipped without it).
// Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_windows_main_Screenshots
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QStyleFactory>

#include "MainWindowWorld.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/advPageHeader.h"

namespace {

// Built from Fusion's standard palette, so any role not set here keeps Fusion's value.
QPalette DarkPalette() {
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(60, 60, 63));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 220));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    // This loop must run after the setColor calls above, because setColor without a group sets
    // every group and would overwrite the grey disabled text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return palette;
}

// The fixture supplies Open, WriteIni, eoApp and the program and main folders.
class ScreenshotTest : public MainWindowWorld {};

}  // namespace

TEST_F(ScreenshotTest, EveryPageLightAndDark) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    // The input files, the two task files and a second configuration give the overview, folder and
    // task pages something to show, and make the configuration list appear.
    QDir().mkpath(esMain + "/Eingang");
    for (const char* name : {"Abgleich_2024-03-05.xml", "Lernende.csv", "Klassen.csv"})
        TestSupport::WriteFile(esMain + "/Eingang/" + name, "x");
    QDir().mkpath(esMain + "/Aufgaben");
    TestSupport::WriteFile(esMain + "/Aufgaben/Export Klassenlisten.ini", "[task]\r\nname=export\r\n");
    TestSupport::WriteFile(esMain + "/Aufgaben/Server.ini", "[task]\r\nname=monitor\r\n");
    WriteIni("Zweigstelle.ini", "sv=Nordlicht\r\nenabled=1");

    // The palette is saved here and restored at the end, so later tests run with the application
    // palette they expect.
    const QPalette previous = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    for (const bool dark : {false, true}) {
        // The light pass uses Fusion's standard palette instead of the host's, so the pictures do
        // not depend on the machine.
        QApplication::setPalette(dark ? DarkPalette() : QStyleFactory::create("Fusion")->standardPalette());
        // A new window is opened for each palette so it is built under that palette; enabled=0
        // puts the switched-off hint in the line.
        wndMainWindow* w = Open("sv=Schulverwaltung Nordlicht\r\nenabled=0");
        const char* pages[] = {"overview", "settings", "files", "tasks"};
        for (const char* page : pages) {
            w->advHeader()->Value(QString::fromLatin1(page));
            // On the task page the "mail" row is selected, so the picture shows a selection.
            if (QLatin1String(page) == QLatin1String("tasks"))
                w->lstTaskSettings()->Sel_Key(QStringLiteral("mail"), 0);
            // Lets the page switch and any pending layout finish before the grab.
            QCoreApplication::processEvents();
            const QImage image = w->grab().toImage();
            // grab() renders in device pixels, so the image is the window's size times its pixel
            // ratio.
            EXPECT_EQ(image.size(), w->size() * image.devicePixelRatio());
            EXPECT_TRUE(image.save(folder + QStringLiteral("/main_%1_%2.png").arg(page, dark ? "dark" : "light")));
        }
        // The window is deleted and the application is set up again with its default
        // configuration, so the second pass starts from the same state as the first.
        delete w;
        eoApp->Init(QString());
    }
    QApplication::setPalette(previous);
}

// The synchronisation start opens a real terminal running the console
// stand-in of the resources; the whole screen is saved with it.
TEST_F(ScreenshotTest, ServiceStartInARealTerminal) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    const QString contents = esProgram + "/Pedavo Service.app/Contents";
    // The console program is copied into the bundle's layout below the program folder and made
    // executable by its owner, so the execute button has a program to start.
    QDir().mkpath(contents + "/SharedSupport/ServiceConsoleApp");
    const QString console = contents + "/SharedSupport/ServiceConsoleApp/Pedavo_Service";
    QFile::copy(TestSupport::SourceDir() + "/resources/SharedSupport/ServiceConsoleApp/Pedavo_Service", console);
    QFile::setPermissions(console, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    wndMainWindow* w = Open();
    w->advHeader()->Value(QStringLiteral("settings"));
    w->btnExecute()->click();
    // An empty list of message boxes means the start reported no failure.
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());  // the terminal started
    // Give the terminal time to map its window (a picture, not a check).
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // grabWindow(0) captures the whole primary screen, not only this window, so the terminal is in
    // the picture.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(folder + QStringLiteral("/main_service_start_terminal.png")));
}
