// The program's start-up and quit with one item opened at start: a plain
// window, the file or folder PV_TEST_OPEN names opened through the desktop
// layer, and the program's own quit path (Startup::Run) once the file
// PV_TEST_OPENED names exists (the opener writes it): the window is closed,
// as by the user, and the program ends with its last window. The program
// folder is the folder PV_TEST_PROGRAM_FOLDER names, so the settings file is
// read there.
#include <QFile>
#include <QTimer>

#include "ProgramInFolder.h"
#include "system/desktop/DesktopServices.h"

int main(int argc, char** argv) {
    return RunInProgramFolder(argc, argv, [] {
        auto* window = new QWidget;
        DesktopServices::OpenLocalItem(FolderItem(qEnvironmentVariable("PV_TEST_OPEN")));
        auto* watch = new QTimer(window);
        QObject::connect(watch, &QTimer::timeout, window, [window] {
            if (QFile::exists(qEnvironmentVariable("PV_TEST_OPENED")))
                window->close();
        });
        watch->start(20);
        return window;
    });
}
