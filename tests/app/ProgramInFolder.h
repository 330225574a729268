#pragma once

// The program's start-up and quit (Startup::Run) for the quit tests' helper
// programs: the program folder is the folder PV_TEST_PROGRAM_FOLDER names,
// so the settings file is read there, and the main window is the one
// makeWindow builds at the first call.
#include <QWidget>
#include <functional>

#include "app/Startup.h"
#include "system/PathTokens.h"

inline int RunInProgramFolder(int& argc, char** argv, std::function<QWidget*()> makeWindow) {
    modFiles::Internal::SetExecutablePath(qEnvironmentVariable("PV_TEST_PROGRAM_FOLDER") +
                                          QStringLiteral("/Pedavo Service.app/Contents/MacOS/Pedavo Service"));
    return Startup::Run(argc, argv, [makeWindow = std::move(makeWindow)] {
        static QWidget* window = makeWindow();
        return window;
    });
}
