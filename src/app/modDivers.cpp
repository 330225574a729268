/*
 * Locates the default settings file in the program folder and names the fixed encoding of the log
 * files.
 */
#include "app/modDivers.h"

#include "system/FileHelpers.h"
#include "system/PathTokens.h"

namespace modDivers {

FolderItem FolderItem_INIFile(QString& name) {
    if (name.isEmpty())
        name = QString::fromUtf16(kDefaultINIFileName);
    return modFiles::FolderItem_File(QStringLiteral("%programm%"), name);
}

QByteArray System_TextEncoding() { return modFiles::kEncodingMacRoman; }

}  // namespace modDivers
