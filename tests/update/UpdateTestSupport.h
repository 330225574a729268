#pragma once

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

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
