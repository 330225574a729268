#pragma once

#include "core/values/Date.h"

#include <QString>
#include <QtGlobal>

// The version information the application object carries from its creation.
// System information (version texts, stage captions), the main window, the
// about box and the update wizard read the numbers and the stage code.
struct VersionData {
    // Release stages of StageCode.
    static constexpr qint64 kStageDevelopment = 0;
    static constexpr qint64 kStageAlpha = 1;
    static constexpr qint64 kStageBeta = 2;
    static constexpr qint64 kStageFinal = 3;

    qint64 Major = 0;
    qint64 Minor = 0;
    qint64 Bug = 0;         // third version number
    qint64 NonRelease = 0;
    qint64 StageCode = kStageFinal;
    QString CompanyName;
    QString VersionText;
    QString ProductTitle;

    // This build: 24.1.1, non-release 0, final, "2024.1.1",
    // "Pedavo Service Konfiguration".
    static VersionData ThisBuild();
};

// The moment this build was made, 5 March 2024 14:19:06 in local time
// (3,792,493,146 seconds after 1904-01-01 00:00:00). Every call answers a new
// date value, so a caller may change its copy freely.
DateRef BuildDate();
