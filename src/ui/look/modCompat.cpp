/*
 * Maps command icon names to picture families and sizes. CommandIcon adjusts the size for a scale
 * of exactly 2.0 and dispatches to a size function. That function scans the name table and asks
 * modPictures for the matching family in its size.
 */
#include "modCompat.h"

#include <array>

namespace modCompat {

namespace {

struct IconEntry {
    // Points at the inline name constant, so the table holds pointers rather than copies of the
    // names.
    const QString* name;
    const char* family;
};

// In the order of comparison.
const std::array<IconEntry, 18>& Table() {
    static const std::array<IconEntry, 18> table{{
        {&cmdIconName_Add, "Add"},
        {&cmdIconName_Delete, "Delete"},
        {&cmdIconName_Edit, "Edit"},
        {&cmdIconName_Find, "Find"},
        {&cmdIconName_Folder, "Folder"},
        {&cmdIconName_FolderOpen, "FolderOpen"},
        {&constCmd_IconName_Calendar, "Calendar"},
        {&cmdIconName_Cut, "Cut"},
        {&cmdIconName_Copy, "Copy"},
        {&cmdIconName_Paste, "Paste"},
        {&constCmd_IconName_Print, "Print"},
        {&constCmd_IconName_PrintCurrentPage, "PrintCurrentPage"},
        {&constCmd_IconName_PrintProperties, "PrintProperties"},
        {&constCmd_IconName_ArrowLeft, "ArrowLeft"},
        {&constCmd_IconName_ArrowLeftFirst, "ArrowLeftFirst"},
        {&constCmd_IconName_ArrowRight, "ArrowRight"},
        {&constCmd_IconName_ArrowRightLast, "ArrowRightLast"},
        {&constCmd_IconName_Points, "Points"},
    }};
    return table;
}

PictureRef Lookup(const QString& name, int size) {
    // A linear scan in table order; the first name that is equal without regard to case wins.
    for (const IconEntry& entry : Table()) {
        if (name.compare(*entry.name, Qt::CaseInsensitive) == 0)
            return modPictures::picCmd(QString::fromLatin1(entry.family), size);
    }
    return nullptr;
}

}  // namespace

PictureRef CommandIcon(const QString& name, qint64 size, double scale) {
    // For example, 16 at scale 2.0 becomes 32. 32 and 48 are not doubled, so at 2.0 a request for
    // 16 and one for 32 give the same size.
    if (scale == 2.0 && (size == 12 || size == 16 || size == 24))
        size *= 2;
    switch (size) {
    case 12:
        return CommandIcon12(name);
    case 16:
        return CommandIcon16(name);
    case 24:
        return CommandIcon24(name);
    case 32:
        return CommandIcon32(name);
    case 48:
        return CommandIcon48(name);
    // Sizes such as 20 or 64 have no size function.
    default:
        return nullptr;
    }
}

PictureRef CommandIcon12(const QString& name) {
    Q_UNUSED(name);
    return nullptr;  // there are no 12-pixel pictures
}
PictureRef CommandIcon16(const QString& name) { return Lookup(name, 16); }
PictureRef CommandIcon24(const QString& name) { return Lookup(name, 24); }
PictureRef CommandIcon32(const QString& name) { return Lookup(name, 32); }
PictureRef CommandIcon48(const QString& name) { return Lookup(name, 48); }

}  // namespace modCompat
