#pragma once

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "app/interfaces/VersionData.h"
#include "settings/CSettingsIni.h"
#include "support/TestSupport.h"
#include "system/FolderItem.h"

// An application object over a settings file in a temporary folder, with
// its log lines kept for the tests.
class UpdateTestApp : public AppObjectBase {
public:
    explicit UpdateTestApp(const QByteArray& ini = QByteArray(), bool withStore = true) {
        if (!withStore)
            return;
        esPath = eoDir.filePath(QStringLiteral("Pedavo_Service.ini"));
        TestSupport::WriteFile(esPath, ini);
        eoStore = std::make_shared<CSettingsIni>();
        eoStore->SetFile(FolderItem(esPath));
        eoStore->Load();
    }
    std::shared_ptr<CSettings> Settings_App() override { return eoStore; }
    VersionData AppVersion() const override { return Version; }
    // The version data the application answers (this build unless changed).
    VersionData Version = VersionData::ThisBuild();
    void Log(const QString& text, bool) override {
        QMutexLocker lock(&eoLock);
        eaLog.append(text);
    }
    QStringList LogLines() {
        QMutexLocker lock(&eoLock);
        return eaLog;
    }
    QByteArray FileBytes() const { return TestSupport::ReadFile(esPath); }
    std::shared_ptr<CSettingsIni> Store() const { return eoStore; }

private:
    QTemporaryDir eoDir;
    QString esPath;
    std::shared_ptr<CSettingsIni> eoStore;
    QMutex eoLock;
    QStringList eaLog;
};

// The user other than root that some tests run as.
inline constexpr uid_t kOtherUser = 2001;

// What `work` answers, run in a forked child as the user uid (group gid, and
// member of `groups`); "<no answer>" when the child could not take the ids.
inline QString AsUser(uid_t uid, gid_t gid, std::initializer_list<unsigned> groups, const std::function<QString()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no answer>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!TestSupport::TakeUserIds(uid, gid, groups))
            ::_exit(1);
        const QByteArray answer = work().toUtf8();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                ::_exit(1);
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<no answer>");
    return QString::fromUtf8(answer);
}
