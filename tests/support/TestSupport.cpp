#include "TestSupport.h"

#include "core/values/Environment.h"

#include <QFile>
#include <QWidget>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace TestSupport {

ScopedNow::ScopedNow(const QDateTime& instant) { Environment::PinNow(instant); }
ScopedNow::~ScopedNow() { Environment::UnpinNow(); }

ScopedLocale::ScopedLocale(const QLocale& locale) : eoPrevious(QLocale()) {
    QLocale::setDefault(locale);
    Environment::PinLocale(locale);
}

ScopedLocale::~ScopedLocale() {
    QLocale::setDefault(eoPrevious);
    Environment::UnpinLocale();
}

ScopedTimeZone::ScopedTimeZone(const QByteArray& zone) : ebHadPrevious(qEnvironmentVariableIsSet("TZ")) {
    esPrevious = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (ebHadPrevious)
        qputenv("TZ", esPrevious);
    else
        qunsetenv("TZ");
    tzset();
}

QString SourceDir() {
    const QString dir = qEnvironmentVariable("PV_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(PV_TEST_SOURCE_DIR) : dir;
}

QString BundleDir() {
    const QString dir = qEnvironmentVariable("PV_BUNDLE_DIR");
    return dir.isEmpty() ? QStringLiteral(PV_TEST_BUNDLE_DIR) : dir;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QImage Render(QWidget& widget, qreal scale) {
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace TestSupport
