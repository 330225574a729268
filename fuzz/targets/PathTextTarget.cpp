#include <QString>

#include "FuzzTargets.h"
#include "system/FolderItem.h"

namespace FuzzTargets {

int PathText(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // A native path: its text decodes to it.
    const QString native = FolderItem(u'/' + text).NativePath();
    const QString encoded = FolderItem::AbsolutePathFromNative(native);
    if (const QString decoded = FolderItem::NativeFromAbsolutePath(encoded); decoded != native)
        Fail("path text: " + native.toStdString() + " -> " + encoded.toStdString() + " -> " + decoded.toStdString());

    // Any text: what it decodes to has a text that decodes to it again.
    const QString path = FolderItem::NativeFromAbsolutePath(text);
    if (!path.isEmpty()) {
        const QString again = FolderItem::AbsolutePathFromNative(path);
        if (const QString back = FolderItem::NativeFromAbsolutePath(again); back != path)
            Fail("path text: " + text.toStdString() + " -> " + path.toStdString() + " -> " + again.toStdString() +
                 " -> " + back.toStdString());
    }
    return 0;
}

}  // namespace FuzzTargets
