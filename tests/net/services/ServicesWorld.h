#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <memory>

#include "app/interfaces/AppObjectBase.h"
#include "settings/CSettings.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"
#include "system/FolderItem.h"

// The application the web-service clients see in tests: an in-memory settings
// store (the test CA as "https=cafile", hosts pointed at 127.0.0.1) and the
// application log's sink, which keeps every line that would be written.
class ServicesApp final : public AppObjectBase {
public:
    ServicesApp() : eoSettings(std::make_shared<CSettings>()) {
        AppObjectBase::SetLogSink([this](const QString& line) {
            QMutexLocker lock(&eoMutex);
            eaLines << line;
        });
    }
    ~ServicesApp() override { AppObjectBase::SetLogSink({}); }
    std::shared_ptr<CSettings> Settings_App() override { return eoSettings; }
    // The lines so far ("<date> <time> <text>").
    QStringList Lines() {
        QMutexLocker lock(&eoMutex);
        return eaLines;
    }
    std::shared_ptr<CSettings> eoSettings;

private:
    QMutex eoMutex;
    QStringList eaLines;
};

// Certificates made once per test program; the application registered per test.
class ServicesWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gCertificates = new TestSupport::TestCertificates;
        ASSERT_TRUE(gCertificates->Make()) << gCertificates->Error.toStdString();
    }
    static void TearDownTestSuite() {
        delete gCertificates;
        gCertificates = nullptr;
    }
    // The CA file as the settings store keeps paths (the colon form).
    void SetUp() override {
        eoApp.eoSettings->SetAsString(QStringLiteral("https=cafile="),
                                      FolderItem::AbsolutePathFromNative(gCertificates->CAFile));
    }

    // An HTTPS stand-in with the routes and the good certificate.
    std::unique_ptr<TestSupport::HttpTestServer> Serve(const QJsonObject& routes,
                                                       const TestSupport::TestCertificates::Pair* tls = nullptr) {
        auto server = std::make_unique<TestSupport::HttpTestServer>();
        EXPECT_TRUE(server->Start(routes, tls ? *tls : gCertificates->Good));
        return server;
    }

    static inline TestSupport::TestCertificates* gCertificates = nullptr;
    ServicesApp eoApp;
    AppAccess::ScopedApp eoScoped{&eoApp};
};
