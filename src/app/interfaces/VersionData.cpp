#include "VersionData.h"

VersionData VersionData::ThisBuild() {
    VersionData data;
    data.Major = 24;
    data.Minor = 1;
    data.Bug = 1;
    data.NonRelease = 0;
    data.StageCode = kStageFinal;
    data.CompanyName = QStringLiteral("Pedavo Software GmbH");
    data.VersionText = QStringLiteral("2024.1.1");
    data.ProductTitle = QStringLiteral("Pedavo Service Konfiguration");
    return data;
}

DateRef BuildDate() {
    // Kept as wall-clock seconds so the moment reads 14:19:06 in any zone.
    DateRef date = Date::Create(2024, 3, 5);
    date->SetTotalSeconds(3792493146.0);
    return date;
}
