// Saves that hit a file size limit (RLIMIT_FSIZE, set in a child process so
// that it holds for root too) on the rename and on the in-place path: -1,
// the system's reason, the old bytes intact and no copy left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
#include "support/TestSupport.h"

namespace {

QByteArray OldContent() {
    CSettingsIni store;
    for (int k = 0; k < 1000; ++k)
        store.SetAsString_ByNames("alt", QStringLiteral("k%1").arg(k), QStringLiteral("alter Wert %1").arg(k));
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    return bytes;
}

struct ChildResult {
    qint64 saved = 0;
    QString reason;
};

// Saves 1,001 longer keys into the file in a child whose file size limit is
// `limit` bytes; what its Save answered and the reason it kept.
ChildResult SaveWithLimit(const QString& path, rlim_t limit, bool inPlace) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // As the program's start-up does: the limit gives an error, no signal.
        std::signal(SIGXFSZ, SIG_IGN);
        SettingsFileTesting::SetRetryWaitMs(0);
        SettingsFileTesting::SetForceInPlace(inPlace);
        CSettingsIni store;
        store.Load(FolderItem(path));
        for (int k = 0; k <= 1000; ++k)
            store.SetAsString_ByNames("neu", QStringLiteral("k%1").arg(k), QString(40, u'n'));
        const rlimit limits{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &limits);
        const qint64 saved = store.Save();
        const QByteArray reason = store.SaveErrorText().toUtf8();
        (void)!::write(fds[1], &saved, sizeof saved);
        (void)!::write(fds[1], reason.constData(), size_t(reason.size()));
        _exit(0);
    }
    ::close(fds[1]);
    ChildResult result;
    if (::read(fds[0], &result.saved, sizeof result.saved) != sizeof result.saved)
        result.saved = 99;
    char buffer[512];
    ssize_t n = 0;
    QByteArray reason;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) reason.append(buffer, n);
    result.reason = QString::fromUtf8(reason);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        result.saved = 98;  // killed (by SIGXFSZ, say)
    return result;
}

TEST(SettingsIniLimits, SizeLimitLeavesTheOldFileOnEveryPath) {
    const QByteArray old = OldContent();
    struct Case {
        const char* name;
        bool inPlace;
        rlim_t limit;
    };
    const Case cases[] = {
        {"rename, limit above the old size", false, rlim_t(old.size() + 100)},
        {"rename, limit below the old size", false, rlim_t(old.size() / 2)},
        {"in place, limit above the old size", true, rlim_t(old.size() + 100)},
        {"in place, limit below the old size", true, rlim_t(old.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Pedavo_Service.ini";
        TestSupport::WriteFile(path, old);
        const ChildResult result = SaveWithLimit(path, c.limit, c.inPlace);
        EXPECT_EQ(result.saved, CSettings::kSaveWriteFailed);
        EXPECT_EQ(result.reason, "Datei zu groß");
        EXPECT_EQ(TestSupport::ReadFile(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"Pedavo_Service.ini"});
    }
}

TEST(SettingsIniLimits, SizeLimitLeavesNoNewFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pedavo_Service.ini";
    const ChildResult result = SaveWithLimit(path, 1000, false);
    EXPECT_EQ(result.saved, CSettings::kSaveWriteFailed);
    EXPECT_EQ(result.reason, "Datei zu groß");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

}  // namespace
