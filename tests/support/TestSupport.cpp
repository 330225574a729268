#include "TestSupport.h"

#include "core/values/Environment.h"
#include "core/values/TestSeams.h"

#include <QFile>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <grp.h>
#include <vector>
#include <sys/stat.h>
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

bool RunningAsRoot() { return geteuid() == 0; }

bool TakeUserIds(unsigned uid, unsigned gid, std::initializer_list<unsigned> groups) {
    std::vector<gid_t> list(groups.begin(), groups.end());
    return ::setgroups(list.size(), list.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

ScopedSeams::~ScopedSeams() { TestSeams::ResetAll(); }

ScopedPermissions::ScopedPermissions(const QString& path, unsigned mode) : esPath(QFile::encodeName(path)) {
    struct stat st {};
    ebKnown = ::stat(esPath.constData(), &st) == 0;
    eiOld = st.st_mode & 07777;
    ::chmod(esPath.constData(), mode_t(mode));
}

ScopedPermissions::~ScopedPermissions() {
    if (ebKnown)
        ::chmod(esPath.constData(), mode_t(eiOld));
}

}  // namespace TestSupport
