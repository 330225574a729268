/*
 * Normalizes a native path into one canonical absolute form, then answers name, parent and child
 * questions from that text alone, and existence or type questions by asking the file system each
 * time. AbsolutePathFromNative and NativeFromAbsolutePath convert between that form and the
 * colon-separated text under the fixed root volume name. Both conversions swap ":" and "/" inside
 * an element, so converting one way and back keeps the names.
 */
#include "system/FolderItem.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// lstat: the entry itself, a link not followed.
bool EntryExists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

FolderItem::FolderItem(const QString& nativePath) {
    if (nativePath.isEmpty())
        return;
    esPath =
        QDir::cleanPath(QDir::isAbsolutePath(nativePath) ? nativePath : QDir::current().absoluteFilePath(nativePath));
    // ".." above the root is the root, as the system resolves it; the
    // cleaning keeps it ("/../a"), the absolute path text could not name it.
    qsizetype above = 0;
    // Strips each leading "/.." that is a whole element: "/../../a" gives above = 6 and then "/a",
    // and "/.." alone gives "/". A name such as "/..a" stays, because the character after the
    // three must be "/" or the end.
    while (esPath.mid(above, 3) == QLatin1String("/..") && (esPath.size() == above + 3 || esPath[above + 3] == u'/'))
        above += 3;
    if (above > 0)
        esPath = esPath.size() == above ? QStringLiteral("/") : esPath.mid(above);
}

QString FolderItem::Name() const {
    if (IsNull() || IsRoot())
        return QString();
    // The path is absolute here, so a "/" is always found: "/home/a.txt" gives "a.txt".
    return esPath.mid(esPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderItem::DisplayName() const {
    return Name();
}

bool FolderItem::Exists() const {
    // lstat is used here while IsFolder and IsSymLink ask QFileInfo, so a dangling link exists
    // without being a folder.
    return !IsNull() && EntryExists(esPath);
}

bool FolderItem::IsFolder() const {
    return !IsNull() && QFileInfo(esPath).isDir();
}

bool FolderItem::IsSymLink() const {
    return !IsNull() && QFileInfo(esPath).isSymLink();
}

bool FolderItem::IsRoot() const {
    return esPath == QLatin1String("/");
}

bool FolderItem::IsHidden() const {
    return Name().startsWith(QLatin1Char('.'));
}

FolderItem FolderItem::Parent() const {
    if (IsNull() || IsRoot())
        return FolderItem();
    const qsizetype slash = esPath.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 means the item sits directly below the root: "/home" gives "/".
    return FolderItem(slash <= 0 ? QStringLiteral("/") : esPath.left(slash));
}

FolderItem FolderItem::Child(const QString& name) const {
    if (IsNull() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return FolderItem();
    // The root already ends in "/", so no doubled separator is built. The constructor cleans the
    // joined text again.
    return FolderItem(IsRoot() ? QString(esPath + name) : QString(esPath + QLatin1Char('/') + name));
}

qint64 FolderItem::Length() const {
    if (IsNull())
        return 0;
    const QFileInfo info(esPath);
    // A folder, a missing item or anything else that is not a file gives 0 rather than a size.
    return info.isFile() ? info.size() : 0;
}

QString FolderItem::RootVolumeName() {
    // A fixed name, so that stored path texts stay valid whatever the disk's
    // label is; the root is the only volume the text form names.
    return QStringLiteral("Root");
}

QString FolderItem::AbsolutePathFromNative(const QString& nativePath) {
    if (nativePath.isEmpty())
        return QString();
    const FolderItem item(nativePath);
    QStringList parts{RootVolumeName()};
    // Going through FolderItem first makes a relative path absolute and cleaned. For example,
    // "/home/a:b" gives "Root:home:a/b".
    for (const QString& element : item.esPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString part = element;
        parts << part.replace(QLatin1Char(':'), QLatin1Char('/'));
    }
    // Joining the volume name alone would give no colon at all, so the root gets its ":" added
    // here.
    if (parts.size() == 1)
        return RootVolumeName() + QLatin1Char(':');
    return parts.join(QLatin1Char(':'));
}

QString FolderItem::NativeFromAbsolutePath(const QString& absolutePath) {
    const qsizetype colon = absolutePath.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    if (absolutePath.left(colon).compare(RootVolumeName(), Qt::CaseInsensitive) != 0)
        return QString();
    QString native;
    // Skipping empty parts lets "Root::a" and a folder's trailing ":" still convert, to "/a".
    for (const QString& element : absolutePath.mid(colon + 1).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QString part = element;
        part.replace(QLatin1Char('/'), QLatin1Char(':'));
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();  // no climbing out of the named place
        native += QLatin1Char('/') + part;
    }
    // Only the volume with no elements, as in "Root:", gives the root "/".
    return native.isEmpty() ? QStringLiteral("/") : native;
}
