/*
 * Checks how TestClientSSL picks its curl backend (external library, native SSL or OpenSSL) from
 * the "https=" settings, which log lines that choice writes, and whether certificate checks accept
 * the good test server and reject the bad ones. The suite setup makes one certificate set, starts
 * four HTTPS servers that each serve "/ok" with a different certificate (good, wrong host,
 * expired, self-signed), and starts a proxy. TearDownTestSuite deletes all of them. Each test gets
 * a fresh HttpTestApp, through which it sets settings and counts the collected log lines. The
 * first test must run before any other, because it asserts that no external library has been
 * loaded in the process yet.
 */
#include <QFile>
#include <QTemporaryDir>

#include "HttpWorld.h"
#include "core/values/Exceptions.h"
#include "net/http/CurlLibrary.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"
#include "system/FolderItem.h"

using TestSupport::HttpTestServer;
using TestSupport::TestCertificates;

namespace {

// Turns a native path into the colon form the settings store keeps. The client then has to convert
// it back, and the log lines show the native form.
QString colonPath(const QString& native) {
    return FolderItem::AbsolutePathFromNative(native);
}

// Reads one option the client's curl backend recorded under this name. A missing property becomes
// an empty QVariant, which converts to 0.
qint64 backendValue(const TestClientSSL& client, const char* name) {
    return client.Curl()->Backend()->Property(name).value_or(QVariant()).toLongLong();
}

}  // namespace

class WebClientSSLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certificates = new TestCertificates;
        ASSERT_TRUE(certificates->Make()) << certificates->Error.toStdString();
        const QJsonObject routes{{"/ok", QJsonObject{{"body", "sicher"}}}};
        // Pairs each static server slot with the certificate it must present. Adding a server
        // means one more pair here and one more entry in TearDownTestSuite.
        for (auto [slot, pair] : {std::pair{&good, &certificates->Good},
                                  {&wrongHost, &certificates->WrongHost},
                                  {&expired, &certificates->Expired},
                                  {&selfSigned, &certificates->SelfSigned}}) {
            *slot = new HttpTestServer;
            ASSERT_TRUE((*slot)->Start(routes, *pair));
        }
        proxy = new HttpTestServer;
        ASSERT_TRUE(proxy->StartProxy());
    }
    static void TearDownTestSuite() {
        // Deleting a nullptr is a no-op in C++, so this loop also works when setup stopped before
        // every server was made.
        for (HttpTestServer* s : {good, wrongHost, expired, selfSigned, proxy}) delete s;
        delete certificates;
    }

    static TestCertificates* certificates;
    static HttpTestServer *good, *wrongHost, *expired, *selfSigned, *proxy;
    // Made anew for each test, so settings and collected lines never carry over from one test to
    // the next.
    HttpTestApp app;
};

// Static members stay null until SetUpTestSuite fills them.
TestCertificates* WebClientSSLTest::certificates = nullptr;
HttpTestServer* WebClientSSLTest::good = nullptr;
HttpTestServer* WebClientSSLTest::wrongHost = nullptr;
HttpTestServer* WebClientSSLTest::expired = nullptr;
HttpTestServer* WebClientSSLTest::selfSigned = nullptr;
HttpTestServer* WebClientSSLTest::proxy = nullptr;

// Runs first: nothing in this process has loaded an external library yet.
TEST_F(WebClientSSLTest, ForcedExternalLoadsNoLibrary) {
    // Forcing the external backend while naming a library is expected to give an NBCURLExternal
    // that has still loaded nothing. The "forced" line appears once, no "Definierte SSL" line is
    // written, and a request then fails with CURLE_FAILED_INIT.
    ASSERT_EQ(CurlLibrary::External(), nullptr);
    app.Set("https=forceextlib", "1");
    app.Set("https=extlib64", colonPath("/usr/lib/x86_64-linux-gnu/libcurl-gnutls.so.4"));
    TestClientSSL client;
    EXPECT_EQ(CurlLibrary::External(), nullptr);
    EXPECT_NE(dynamic_cast<NBCURLExternal*>(client.Curl()), nullptr);
    EXPECT_EQ(app.Count("CURL Bibliothek wurde forciert."), 1);
    EXPECT_FALSE(app.AllLines().contains("Definierte SSL"));
    client.GetURLSynchronous(good->Url("/ok"), 10);
    EXPECT_EQ(client.ErrorNumber(), CURLE_FAILED_INIT);
}

TEST_F(WebClientSSLTest, AllForceFlagsGiveOpenSSLWithOneLine) {
    // With all three force flags set at once, OpenSSL is expected to win. The "forced" line
    // appears once, exactly one line names libcurl.so.4, and no "wird verwendet" line is written.
    for (const char* key : {"https=forceextlib", "https=forcenative", "https=forceopenssl"}) app.Set(key, "1");
    app.Set("https=cafile", colonPath(certificates->CAFile));
    TestClientSSL client;
    EXPECT_NE(dynamic_cast<NBCURLOpenSSL*>(client.Curl()), nullptr);
    EXPECT_EQ(app.Count("CURL Bibliothek wurde forciert."), 1);
    EXPECT_EQ(app.Lines().filter(" CURL: libcurl.so.4, ").size(), 1);
    EXPECT_FALSE(app.AllLines().contains("wird verwendet"));
    EXPECT_EQ(client.GetURLSynchronous(good->Url("/ok"), 10).Bytes, "sicher");
}

TEST_F(WebClientSSLTest, TestCAPassesBadCertificatesFailAlsoThroughTheProxy) {
    app.Set("https=cafile", colonPath(certificates->CAFile));
    // Each server is asked once directly and once through the proxy, eight requests in all, each
    // under its own SCOPED_TRACE label.
    for (bool viaProxy : {false, true}) {
        for (auto [name, server, passes] : {std::tuple{"good", good, true},
                                            {"wrong host", wrongHost, false},
                                            {"expired", expired, false},
                                            {"self-signed", selfSigned, false}}) {
            SCOPED_TRACE(std::string(name) + (viaProxy ? " via proxy" : ""));
            TestClientSSL client;
            if (viaProxy)
                client.Set_Proxy("127.0.0.1:" + QString::number(proxy->Port()));
            // Host and peer verification are on by default when the settings don't switch them
            // off.
            EXPECT_TRUE(client.Get_VerifyHost());
            EXPECT_TRUE(client.Get_VerifyPeer());
            const QByteArray body = client.GetURLSynchronous(server->Url("/ok"), 10).Bytes;
            EXPECT_EQ(client.HasError(), !passes) << client.ErrorMessageAndNumber().toStdString();
            EXPECT_EQ(body, passes ? QByteArray("sicher") : QByteArray());
            // Every rejected certificate, direct or proxied, is expected to report the same curl
            // code, CURLE_PEER_FAILED_VERIFICATION.
            if (!passes)
                EXPECT_EQ(client.ErrorNumber(), CURLE_PEER_FAILED_VERIFICATION);
        }
    }
    // Only the four proxied requests go through the proxy, and each opens one CONNECT tunnel, so
    // the count must be exactly 4.
    int connects = 0;
    for (const QJsonObject& r : proxy->Requests()) connects += r["method"].toString() == "CONNECT";
    EXPECT_EQ(connects, 4);
}

TEST_F(WebClientSSLTest, NativeBackendWithTheTestCA) {
    // The native backend is forced, and the CA file must be logged once under its native path.
    app.Set("https=forcenative", "1");
    app.Set("https=cafile", colonPath(certificates->CAFile));
    TestClientSSL client;
    EXPECT_NE(dynamic_cast<NBCURLNativeSSL*>(client.Curl()), nullptr);
    EXPECT_EQ(app.Count("Zertifikatsdatei: " + certificates->CAFile), 1);
    EXPECT_EQ(client.GetURLSynchronous(good->Url("/ok"), 10).Bytes, "sicher")
        << client.ErrorMessageAndNumber().toStdString();
    // The expired server must still fail under the native backend, so the test CA alone doesn't
    // let bad certificates through.
    client.GetURLSynchronous(expired->Url("/ok"), 10);
    EXPECT_TRUE(client.HasError());
}

TEST_F(WebClientSSLTest, VerificationSwitchedOffBySettings) {
    app.Set("https=cafile", colonPath(certificates->CAFile));
    // "0" turns off only the host name check. The wrong-host server is then accepted, but the
    // self-signed one is still refused.
    app.Set("https=verifyhost", "0");
    TestClientSSL hostUnchecked;
    EXPECT_FALSE(hostUnchecked.Get_VerifyHost());
    EXPECT_EQ(hostUnchecked.GetURLSynchronous(wrongHost->Url("/ok"), 10).Bytes, "sicher");
    hostUnchecked.GetURLSynchronous(selfSigned->Url("/ok"), 10);
    EXPECT_TRUE(hostUnchecked.HasError());  // the peer is still checked
}

TEST_F(WebClientSSLTest, OpenSSLForcedWithMissingCAFileSetsNoCA) {
    QTemporaryDir dir;
    app.Set("https=forceopenssl", "1");
    app.Set("https=cafile", colonPath(dir.filePath("fehlt.pem")));
    TestClientSSL client;
    // A missing CA file is logged once with its native path. CrtFile still keeps that path, but no
    // " Zertifikatsdatei: " line is written, meaning no CA file was applied.
    EXPECT_EQ(app.Count("Fehler: Zertifikatsdatei wurde nicht gefunden: " + dir.filePath("fehlt.pem")), 1);
    EXPECT_EQ(client.CrtFile().NativePath(), dir.filePath("fehlt.pem"));
    EXPECT_TRUE(app.Lines().filter(" Zertifikatsdatei: ").isEmpty());
    // Without the test CA the system's store decides: the test server is unknown there.
    client.GetURLSynchronous(good->Url("/ok"), 10);
    EXPECT_EQ(client.ErrorNumber(), CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(WebClientSSLTest, TlsOptionsFromSettings) {
    app.Set("https=forceopenssl", "1");
    app.Set("https=ssloptionnorevoke", "1");
    app.Set("https=version", "6");
    TestClientSSL client;
    // The expected values are the raw numbers the backend recorded for the SSL options, the
    // version, host verification and peer verification.
    EXPECT_EQ(backendValue(client, "OptionSSLOptions"), 2);
    EXPECT_EQ(backendValue(client, "OptionSSLVersion"), 6);
    EXPECT_EQ(backendValue(client, "OptionSSLVerifyHost"), 2);
    EXPECT_EQ(backendValue(client, "OptionSSLVerifyPeer"), 1);
}

TEST_F(WebClientSSLTest, MissingLibraryFileIsLoggedAndTheChoiceGoesOn) {
    // The lines name the files natively, whichever form the settings hold.
    app.Set("https=extlib64", "Root:nicht:da.so");
    app.Set("https=cafile", "Root:nicht:da.pem");
    TestClientSSL client;
    EXPECT_EQ(app.Count("Fehler: Definierte SSL Bibliothek nicht gefunden: /nicht/da.so"), 1);
    EXPECT_EQ(app.Count("Fehler: Zertifikatsdatei wurde nicht gefunden: /nicht/da.pem"), 1);
    EXPECT_EQ(app.Count("Native SSL Bibliothek wird verwendet."), 1);
    EXPECT_NE(dynamic_cast<NBCURLNativeSSL*>(client.Curl()), nullptr);
}

TEST_F(WebClientSSLTest, ConfiguredLibraryServesTheClient) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("libcurl-eigen.so");
    // A copy of the system libcurl under its own file name lets GetLibraryUsed show that the
    // configured file was the one loaded. The text file written below is not a loadable library.
    ASSERT_TRUE(QFile::copy("/usr/lib/x86_64-linux-gnu/libcurl.so.4", copy));
    const QString notALibrary = dir.filePath("kaputt.so");
    TestSupport::WriteFile(notALibrary, "kein ELF");

    app.Set("https=extlib64", colonPath(notALibrary));
    // The unloadable file is logged once, and the client falls back to the native backend instead
    // of failing.
    TestClientSSL broken;
    EXPECT_EQ(app.Count("Fehler: Definierte SSL Bibiothek konnte nicht gefunden werden: " + notALibrary), 1);
    EXPECT_NE(dynamic_cast<NBCURLNativeSSL*>(broken.Curl()), nullptr);

    // Clears the collected lines so the count below sees only what the second client writes.
    app.ClearLines();
    app.Set("https=extlib64", colonPath(copy));
    app.Set("https=cafile", colonPath(certificates->CAFile));
    TestClientSSL client;
    EXPECT_EQ(app.Count("Definierte SSL Bibliothek wird verwendet."), 1);
    EXPECT_NE(dynamic_cast<NBCURLExternal*>(client.Curl()), nullptr);
    EXPECT_EQ(client.Curl()->GetLibraryUsed(), "libcurl-eigen.so");
    EXPECT_EQ(client.GetURLSynchronous(good->Url("/ok"), 10).Bytes, "sicher")
        << client.ErrorMessageAndNumber().toStdString();
}

// Runs without the fixture. Once the settings store is dropped, constructing a client throws
// NilObjectException, and nothing is logged before the throw.
TEST(WebClientSSLInit, NoSettingsStoreTakesExternalAndFails) {
    HttpTestApp app;
    app.DropSettings();
    EXPECT_THROW(TestClientSSL{}, NilObjectException);
    EXPECT_TRUE(app.Lines().isEmpty());
}
