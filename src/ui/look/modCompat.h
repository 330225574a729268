#pragma once

#include "Pictures.h"

#include <QString>
#include <QtGlobal>

// Command icon names: each constant holds its own name.
inline const QString cmdIconName_Add = QStringLiteral("cmdIconName_Add");
inline const QString cmdIconName_Delete = QStringLiteral("cmdIconName_Delete");
inline const QString cmdIconName_Edit = QStringLiteral("cmdIconName_Edit");
inline const QString cmdIconName_Find = QStringLiteral("cmdIconName_Find");
inline const QString cmdIconName_Folder = QStringLiteral("cmdIconName_Folder");
inline const QString cmdIconName_FolderOpen = QStringLiteral("cmdIconName_FolderOpen");
inline const QString constCmd_IconName_Calendar = QStringLiteral("constCmd_IconName_Calendar");
inline const QString cmdIconName_Cut = QStringLiteral("cmdIconName_Cut");
inline const QString cmdIconName_Copy = QStringLiteral("cmdIconName_Copy");
inline const QString cmdIconName_Paste = QStringLiteral("cmdIconName_Paste");
inline const QString constCmd_IconName_Print = QStringLiteral("constCmd_IconName_Print");
inline const QString constCmd_IconName_PrintCurrentPage = QStringLiteral("constCmd_IconName_PrintCurrentPage");
inline const QString constCmd_IconName_PrintProperties = QStringLiteral("constCmd_IconName_PrintProperties");
inline const QString constCmd_IconName_ArrowLeft = QStringLiteral("constCmd_IconName_ArrowLeft");
inline const QString constCmd_IconName_ArrowLeftFirst = QStringLiteral("constCmd_IconName_ArrowLeftFirst");
inline const QString constCmd_IconName_ArrowRight = QStringLiteral("constCmd_IconName_ArrowRight");
inline const QString constCmd_IconName_ArrowRightLast = QStringLiteral("constCmd_IconName_ArrowRightLast");
inline const QString constCmd_IconName_Points = QStringLiteral("constCmd_IconName_Points");

// Command icons by name, size and screen scale.
namespace modCompat {

// Scale exactly 2.0 doubles 12, 16 and 24; the size then picks CommandIcon12..48;
// any other size answers nullptr.
PictureRef CommandIcon(const QString& name, qint64 size, double scale);
// The picture of the name (compared without regard to case) in the size;
// nullptr for an unknown name. CommandIcon12 answers nullptr for every name.
PictureRef CommandIcon12(const QString& name);
PictureRef CommandIcon16(const QString& name);
PictureRef CommandIcon24(const QString& name);
PictureRef CommandIcon32(const QString& name);
PictureRef CommandIcon48(const QString& name);

}  // namespace modCompat
