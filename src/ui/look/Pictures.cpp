/*
 * Loads PNG resources by name from the resources folder and keeps each decoded picture in a
 * process-wide hash, so repeated requests share one object; missing and unreadable files are not
 * cached.
 */
#include "Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace modPictures {

namespace {

QString& OverrideDir() {
    static QString folder;
    return folder;
}

QHash<QString, PictureRef>& Opened() {
    static QHash<QString, PictureRef> pictures;
    return pictures;
}

int gOpenCount = 0;

}  // namespace

QString ResourcesDir() {
    if (!OverrideDir().isEmpty())
        return OverrideDir();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

void SetResourcesDir(const QString& folder) { OverrideDir() = folder; }

PictureRef Resource(const QString& name) {
    auto found = Opened().constFind(name);
    if (found != Opened().constEnd())
        return found.value();
    const QString path = QDir(ResourcesDir()).filePath(name + QStringLiteral(".png"));
    if (!QFileInfo(path).isFile())
        return nullptr;  // tried again at the next request
    // Counted before decoding, so an existing but unreadable file still raises PictureOpenCount.
    ++gOpenCount;
    QImage image(path);
    if (image.isNull())
        return nullptr;  // tried again at the next request
    // One pixel format for every picture, with its own alpha channel.
    auto picture = std::make_shared<const Picture>(image.convertToFormat(QImage::Format_ARGB32));
    Opened().insert(name, picture);
    return picture;
}

PictureRef picCmd(const QString& family, int size) {
    // Example: family "Edit" and size 24 ask for picCmd_Edit_24.png.
    return Resource(QStringLiteral("picCmd_%1_%2").arg(family).arg(size));
}

namespace Internal {

void ForgetPicturesForTests() {
    Opened().clear();
    gOpenCount = 0;
}

int PictureOpenCount() { return gOpenCount; }

}  // namespace Internal

}  // namespace modPictures
