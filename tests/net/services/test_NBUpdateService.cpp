/*
 * Tests for NBUpdateService, run against local HTTPS test servers from ServicesWorld. They cover
 * the endpoint list chosen by environment name, the update check and progress calls through the
 * transport envelope, failover to the third host, certificate failures, the generic Log and
 * SendMail calls, missing login tokens, and running without application settings. Host entries
 * live in eoApp.eoSettings, so each test writes them before it constructs the service. Envelope
 * builds an answer body in the service's format, and Json wraps it in the route description that
 * Serve takes.
 */
#include <QJsonDocument>

#include "ServicesWorld.h"
#include "net/services/NBAuthService.h"
#include "net/services/NBWebClient.h"
#include "net/services/NBWebService.h"
#include "net/services/TransportProtocol.h"
#include "net/services/modWeb.h"

namespace {

// Builds an answer as the service sends it: JSON with "version" 1 and "data" holding the web-style
// base64 of an XML document whose serviceData element wraps the given inner elements.
QString Envelope(const QString& inner) {
    return QString::fromStdString(TransportProtocol::JSON{
        {"version", 1},
        {"data", modWeb::EncodeBase64Web("<r><serviceData>" + inner + "</serviceData></r>").toStdString()}}
                                      .dump());
}
// A route description for Serve: HTTP status, raw body text and a JSON content type.
QJsonObject Json(int status, const QString& body) {
    return QJsonObject{{"status", status}, {"body", body}, {"content_type", "application/json"}};
}

class UpdateServiceTest : public ServicesWorld {
protected:
    // Points every update host at the server (or at a refused port).
    void PointHostsAt(int port) {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
        for (const char* address :
             {NBUpdateService::kHost1, NBUpdateService::kHost2, NBUpdateService::kHost3, NBUpdateService::kHostStage})
            eoApp.eoSettings->SetAsString(QString::fromLatin1(address), host);
    }
};

// Production names are matched in both "PROD" and "Production" spellings, and "prod" is used
// below. Empty or unknown names fall back to the local entry, as "debug" does.
TEST_F(UpdateServiceTest, EndpointsByEnvironment) {
    struct Case {
        const char* environment;
        QStringList entries;
    } cases[] = {
        {"PROD",
         {"https://update1.pedavo.example/v1/", "https://update2.pedavo.example/v1/",
          "https://www.pedavo.example/update/v1/"}},
        {"Production",
         {"https://update1.pedavo.example/v1/", "https://update2.pedavo.example/v1/",
          "https://www.pedavo.example/update/v1/"}},
        {"beta", {"https://www.pedavo.example/beta/update/v1/"}},
        {"testumgebung", {"https://update-test.pedavo.example/v1/"}},
        {"debug", {"https://localhost:52340/v1/"}},
        {"", {"https://localhost:52340/v1/"}},
        {"irgendwas", {"https://localhost:52340/v1/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        // SCOPED_TRACE labels each failure with the environment name, so a failing row can be
        // found in the table.
        EXPECT_EQ(NBUpdateService(30, nullptr, c.environment).URLs(), c.entries);
    }
    // Hosts come from the settings; a scheme written there does not turn https off.
    eoApp.eoSettings->SetAsString(QString::fromLatin1(NBUpdateService::kHost1), "http://192.0.2.10:8443");
    eoApp.eoSettings->SetAsString(QString::fromLatin1(NBUpdateService::kHostLocal), "127.0.0.1");
    EXPECT_EQ(NBUpdateService(30, nullptr, "prod").URLs().first(), QStringLiteral("https://192.0.2.10:8443/v1/"));
    EXPECT_EQ(NBUpdateService(30, nullptr, "debug").URLs().first(), QStringLiteral("https://127.0.0.1:52340/v1/"));
}

TEST_F(UpdateServiceTest, UpdateCheckAgainstTheStandIn) {
    // The route path is the third production entry's "/update/v1/" plus the method name "update",
    // so only that endpoint can answer.
    auto server =
        Serve({{"/update/v1/update", Json(200, Envelope("<updateAvailable>1</updateAvailable><version>24.2.0</version>"
                                                        "<updateRequestID>17</updateRequestID>"))}});
    PointHostsAt(server->Port());
    eoApp.eoSettings->SetAsString(QString::fromLatin1(NBUpdateService::kHost3),
                                  QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    // Hosts 1 and 2 refuse; the third endpoint (with "/update") answers.
    const int refused = TestSupport::RefusedPort();
    for (const char* address : {NBUpdateService::kHost1, NBUpdateService::kHost2})
        eoApp.eoSettings->SetAsString(QString::fromLatin1(address), QStringLiteral("127.0.0.1:%1").arg(refused));

    NBUpdateService service(30, nullptr, "prod");
    service.SetSecureConnection(true);
    EXPECT_TRUE(service.GetSecureConnection());
    CNamedValues request;
    request.Append("version", "24.1.1", false);
    request.Append("product", "Pedavo Service", false);
    const CNamedValuesRef answer = service.UpdateCheck(1, &request);
    // On failure the error message is printed, so the cause is visible without a debugger.
    ASSERT_TRUE(answer) << service.GetErrorMessage().toStdString();
    EXPECT_FALSE(service.HasError());
    EXPECT_EQ(answer->Value("version").StringValue(), QStringLiteral("24.2.0"));
    EXPECT_EQ(answer->Value("updateRequestID").Int64Value(), 17);
    // The service writes a log line for each update check, and the test checks it through
    // eoApp.Lines().
    EXPECT_TRUE(eoApp.Lines().join('\n').contains(QStringLiteral(" UPDATE Check...")));

    // Progress: "state" then "updateRequestID"; an empty answer is accepted.
    EXPECT_TRUE(service.UpdateProgress(1, 17, "downloaded"));
    // The last request body is JSON; its "data" string is decoded from web base64 to recover the
    // XML the service sent.
    const QString body = server->Requests().last()["body"].toString();
    const QString xml = modWeb::DecodeBase64Web(
        QString::fromStdString(TransportProtocol::JSON::parse(body.toStdString())["data"].get<std::string>()));
    // The expected XML checks the element order (state, then updateRequestID) and the version
    // attribute on serviceData.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<serviceData version=\"1\"><state>downloaded</state>"
                                    "<updateRequestID>17</updateRequestID></serviceData>")))
        << xml.toStdString();

    // With the stand-in gone nothing comes back, and the reason says so.
    server->Stop();
    EXPECT_FALSE(service.UpdateCheck(1, &request));
    EXPECT_TRUE(service.HasError());
    EXPECT_TRUE(service.GetErrorMessage().startsWith(QStringLiteral("WSError: ")))
        << service.GetErrorMessage().toStdString();
    // A refused connection sets an error but not the SSL flag, which stays reserved for
    // certificate failures.
    EXPECT_FALSE(service.HasSSLError());
    EXPECT_FALSE(service.UpdateProgress(1, 17, "failed"));
}

TEST_F(UpdateServiceTest, CertificateFailuresAndSecureSwitch) {
    // This server presents a certificate made for another host, so verification fails under any
    // host setting.
    auto wrongHost = Serve({{"*", Json(200, Envelope("<a>1</a>"))}}, &gCertificates->WrongHost);
    PointHostsAt(wrongHost->Port());
    NBUpdateService service(30, nullptr, "test");
    CNamedValues request;
    EXPECT_FALSE(service.UpdateCheck(1, &request));
    EXPECT_TRUE(service.HasSSLError());

    // Verification off: the same endpoint is reached, still over https.
    service.SetSecureConnection(false);
    EXPECT_FALSE(service.GetSecureConnection());
    // Turning verification off does not downgrade the scheme; only the first eight characters are
    // compared.
    EXPECT_EQ(service.GetWebClient()->GetURL(0, "update").left(8), QStringLiteral("https://"));
    EXPECT_TRUE(service.UpdateCheck(1, &request)) << service.GetErrorMessage().toStdString();
    EXPECT_FALSE(service.HasError());
    // The switch can be turned back on, and the getter follows it.
    service.SetSecureConnection(true);
    EXPECT_TRUE(service.GetSecureConnection());
}

TEST_F(UpdateServiceTest, GenericCallsAndTokens) {
    // The update route answers 503 so UpdateCheck fails, while log and mail answer 200.
    auto server = Serve({{"/v1/update", Json(503, "{}")},
                         {"/v1/log", Json(200, R"({"ok":true})")},
                         {"/v1/mail", Json(200, R"({"ok":true})")}});
    PointHostsAt(server->Port());
    NBUpdateService service(30, nullptr, "test");
    CNamedValues request;
    EXPECT_FALSE(service.UpdateCheck(1, &request));
    const QString failure = service.GetErrorMessage();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("WSError: ")));

    // Log and SendMail do not clear an earlier message.
    EXPECT_TRUE(service.Log("Hallo Welt"));
    EXPECT_TRUE(service.HasError());
    EXPECT_EQ(service.GetErrorMessage(), failure);
    // The space in the log text is percent-encoded as %20, not as '+'.
    EXPECT_EQ(server->Requests().last()["query"].toString(), QStringLiteral("text=Hallo%20Welt"));
    EXPECT_FALSE(service.Log(QString()));

    const qsizetype before = server->Requests().size();
    // An empty recipient is refused before anything is sent, so the request count stays the same.
    EXPECT_FALSE(service.SendMail(QString(), "s", "b"));
    EXPECT_EQ(server->Requests().size(), before);
    EXPECT_TRUE(service.SendMail("a@example.org", QString(), QString()));
    // '@' becomes %40, and empty subject and body are still sent as empty parameters.
    EXPECT_EQ(server->Requests().last()["query"].toString(), QStringLiteral("to=a%40example.org&subject=&body="));

    // A login client without credentials gives no token: nothing is sent.
    auto auth = std::make_shared<NBAuthService>(30, "test");
    NBUpdateService withLogin(30, auth, "test");
    CNamedValues binary;
    binary.Append("name", "setup.dmg", false);
    const qsizetype sent = server->Requests().size();
    EXPECT_FALSE(withLogin.BinaryAdd(1, &binary));
    // BinaryAdd and Log report the token failure with different prefixes, and both end with the
    // auth service's reason.
    EXPECT_EQ(withLogin.GetErrorMessage(), QStringLiteral("Kein Auth Token erhalten: No username and/or password"));
    EXPECT_FALSE(withLogin.Log("x"));
    EXPECT_EQ(withLogin.GetErrorMessage(), QStringLiteral("Could not get auth token: No username and/or password"));
    EXPECT_EQ(server->Requests().size(), sent);
}

TEST_F(UpdateServiceTest, WithoutApplicationSettingsEveryCallFailsAtOnce) {
    // For this scope the application access is null, so no settings and no web client exist.
    AppAccess::ScopedApp none(nullptr);
    NBUpdateService service(30, nullptr, "prod");
    // Without a web client every call below returns false at once, and the getters report
    // defaults.
    EXPECT_EQ(service.GetWebClient(), nullptr);
    CNamedValues request;
    EXPECT_FALSE(service.UpdateCheck(1, &request));
    EXPECT_TRUE(service.GetErrorMessage().startsWith(QStringLiteral("WSError: ")));
    EXPECT_FALSE(service.UpdateProgress(1, 1, "x"));
    EXPECT_FALSE(service.Log("x"));
    EXPECT_FALSE(service.GetSecureConnection());
    EXPECT_FALSE(service.HasSSLError());
}

}  // namespace
