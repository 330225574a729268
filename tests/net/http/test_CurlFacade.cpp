#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "HttpWorld.h"
#include "net/http/CurlLibrary.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"
#include "system/FolderItem.h"

using TestSupport::HttpTestServer;

namespace {

std::unique_ptr<FakeFacade> fakeFacade(FakeBackend*& fake) {
    auto backend = std::make_unique<FakeBackend>();
    fake = backend.get();
    return std::make_unique<FakeFacade>(std::move(backend));
}

}  // namespace

TEST(CurlFacade, MembersTheBackendLacksAreSkippedAndReadAsEmpty) {
    FakeBackend* fake = nullptr;
    auto facade = fakeFacade(fake);
    fake->Properties.insert("optionsslverifyhost", qint64(2));
    fake->Properties.insert("libversion", "libcurl/1");
    fake->Lacking = {"optionsslverifyhost", "libversion", "optionurl", "cleardata",
                     "getinforesponsecode", "perform",    "cancel"};

    facade->SetURL("http://127.0.0.1/");
    facade->ClearData();
    facade->SetCancel(true);
    EXPECT_FALSE(fake->Properties.contains("optionurl"));
    EXPECT_TRUE(fake->Calls.isEmpty());
    EXPECT_EQ(facade->GetVerifyHost(), 0);
    EXPECT_EQ(facade->GetLibraryVersion(), QString());
    EXPECT_EQ(facade->GetResponseCode(), 0);
    EXPECT_EQ(facade->Perform(), 0);
    EXPECT_FALSE(facade->GetCancel());
}

TEST(CurlFacade, SslOptionsSetAndClearOnlyTheirBits) {
    struct Case {
        qint64 start;
        bool noRevoke, bestEffort;
        qint64 expected;
    } cases[] = {
        {0, true, false, 2}, {2, false, true, 8}, {1, true, false, 3}, {3, false, true, 9}, {10, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        FakeBackend* fake = nullptr;
        auto facade = fakeFacade(fake);
        fake->Properties.insert("optionssloptions", c.start);
        facade->SetSSLOptions(c.noRevoke, c.bestEffort);
        EXPECT_EQ(fake->Value("OptionSSLOptions").toLongLong(), c.expected);
    }
    // On a real back-end the mask starts at libcurl's 0.
    NBCURLOpenSSL real;
    real.SetSSLOptions(true, false);
    real.SetSSLOptions(false, true);
    EXPECT_EQ(static_cast<const CurlBackend*>(real.Backend())->Property("OptionSSLOptions")->toLongLong(), 8);
}

TEST(CurlFacade, ClientCertificateTextsAndType) {
    QTemporaryDir dir;
    const QString file = dir.filePath("client.pem");
    TestSupport::WriteFile(file, "x");
    const QString fileText = FolderItem::AbsolutePathFromNative(file);
    struct Case {
        QString file, password, type;
        QString cert, key, certType;
    } cases[] = {
        {"", "geheim", "DER", "", "", "PEM"},
        {dir.path(), "pw", "pfx", dir.path(), "pw", "PEM"},
        {fileText, "pw", "P12", file, "pw", "P12"},
        {"/nicht/da.pem", "", "der", "/nicht/da.pem", "", "der"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        FakeBackend* fake = nullptr;
        auto facade = fakeFacade(fake);
        facade->SetSSLClientCertificate(c.file, c.password, c.type);
        EXPECT_EQ(fake->Value("OptionSSLCert").toString(), c.cert);
        EXPECT_EQ(fake->Value("OptionKeyPassword").toString(), c.key);
        EXPECT_EQ(fake->Value("OptionSSLCertType").toString(), c.certType);
    }
}

TEST(CurlFacade, CaFileOnlyWithAFile) {
    FakeBackend* fake = nullptr;
    auto facade = fakeFacade(fake);
    facade->SetCAFile(FolderItem());
    EXPECT_TRUE(fake->Calls.isEmpty());
    facade->SetCAFile(FolderItem("/etc/ssl/certs/ca-certificates.crt"));
    EXPECT_EQ(fake->LastCall("SetPathCAInfo"), QVariantList{"/etc/ssl/certs/ca-certificates.crt"});
}

TEST(CurlFacade, ProgressIsBridgedAndOnlyCancelStops) {
    FakeBackend* fake = nullptr;
    auto facade = fakeFacade(fake);
    QList<qint64> seen;
    facade->Progress = [&](NBCURLAbstract* sender, qint64 a, qint64 b, qint64 c, qint64 d) {
        EXPECT_EQ(sender, facade.get());
        seen = {a, b, c, d};
        return true;
    };
    ASSERT_TRUE(fake->Handler);
    fake->Handler(10, 5, 3, 1, 50.0);
    EXPECT_EQ(seen, (QList<qint64>{10, 5, 3, 1}));
}

class CurlTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(QJsonObject{
            {"/echo", QJsonObject{{"echo", true}}},
            {"/slow", QJsonObject{{"size", 400000}, {"chunks", 40}, {"chunk_delay", 0.05}}},
        }));
    }
    HttpTestServer server;
};

TEST_F(CurlTransferTest, DeleteSwitchedOffLeavesNoCustomMethod) {
    NBCURLOpenSSL facade;
    facade.SetCollectOutputData(true);
    facade.SetURL(server.Url("/echo"));
    facade.SetDelete(true);
    EXPECT_EQ(facade.Perform(), 0);
    facade.SetDelete(false);
    facade.SetGet(true);
    facade.ClearData();
    EXPECT_EQ(facade.Perform(), 0);
    const QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0]["method"].toString(), "DELETE");
    EXPECT_EQ(requests[1]["method"].toString(), "GET");
    EXPECT_EQ(QJsonDocument::fromJson(facade.GetOutputData()).object()["method"].toString(), "GET");
}

TEST_F(CurlTransferTest, AHandlerAnsweringTrueGoesOnCancelAborts) {
    NBCURLOpenSSL facade;
    facade.SetCollectOutputData(true);
    facade.SetURL(server.Url("/slow"));
    int reports = 0;
    facade.Progress = [&](NBCURLAbstract*, qint64, qint64 now, qint64, qint64) {
        ++reports;
        return true;
    };
    EXPECT_EQ(facade.Perform(), 0);
    EXPECT_GT(reports, 0);
    EXPECT_EQ(facade.GetOutputData().size(), 400000);

    facade.ClearData();
    facade.Progress = [&](NBCURLAbstract* sender, qint64, qint64 now, qint64, qint64) {
        if (now > 0)
            sender->SetCancel(true);
        return false;
    };
    EXPECT_EQ(facade.Perform(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(facade.GetLastError(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(facade.GetLastErrorMessage().isEmpty());
    EXPECT_TRUE(facade.GetCancel());
    EXPECT_LT(facade.GetOutputData().size(), 400000);
}

TEST(CurlLibraries, BothSystemLibrariesServeInOneProcess) {
    NBCURLOpenSSL openssl;
    NBCURLNativeSSL native;
    EXPECT_EQ(openssl.GetLibraryUsed(), "libcurl.so.4");
    EXPECT_EQ(native.GetLibraryUsed(), "libcurl-gnutls.so.4");
    EXPECT_TRUE(openssl.GetLibraryVersion().contains("OpenSSL")) << openssl.GetLibraryVersion().toStdString();
    EXPECT_TRUE(native.GetLibraryVersion().contains("GnuTLS")) << native.GetLibraryVersion().toStdString();
}

TEST(CurlLibraries, ExternalLibraryLoadsOnceAndServes) {
    // Without a loaded library an external transfer fails with its own code.
    if (!CurlLibrary::External()) {
        NBCURLExternal unloaded;
        EXPECT_EQ(unloaded.Perform(), CURLE_FAILED_INIT);
        EXPECT_EQ(unloaded.GetLastError(), CURLE_FAILED_INIT);
        EXPECT_FALSE(unloaded.GetLastErrorMessage().isEmpty());
        EXPECT_EQ(unloaded.GetLibraryUsed(), "");
    }
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath("libcurl.so.4");
    TestSupport::WriteFile(notALibrary, "no library");
    EXPECT_FALSE(CURLMBS::LoadLibrary(notALibrary));
    EXPECT_FALSE(CURLMBS::LoadLibrary(dir.filePath("missing.so")));

    const QString file = "/usr/lib/x86_64-linux-gnu/libcurl-gnutls.so.4";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(CURLMBS::LoadLibrary(file));
    EXPECT_TRUE(CURLMBS::LoadLibrary(file));  // loaded already
    NBCURLExternal external;
    EXPECT_EQ(external.GetLibraryUsed(), QFileInfo(QFileInfo(file).canonicalFilePath()).fileName());
    EXPECT_TRUE(external.GetLibraryVersion().contains("GnuTLS"));
}
