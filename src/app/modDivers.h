#pragma once

#include "system/FolderItem.h"

#include <QByteArray>
#include <QString>

// Small application-level helpers without state: where the service's settings
// file lies and in which encoding the log files are written.
namespace modDivers {

// The name of the settings file used when no other is chosen.
inline constexpr const char16_t* kDefaultINIFileName = u"Pedavo_Service.ini";

// The settings file of that name in the program folder ("%programm%"). An
// empty name is first set to "Pedavo_Service.ini" in the caller's variable,
// so the caller learns which file was meant. The file need not exist.
FolderItem FolderItem_INIFile(QString& name);

// The encoding of the log files: always Mac Roman ("macintosh"), the
// encoding the service program reads them in.
QByteArray System_TextEncoding();

}  // namespace modDivers
