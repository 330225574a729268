#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "HttpWorld.h"
#include "core/values/CNamedValues.h"
#include "core/values/Exceptions.h"
#include "net/http/CurlTrace.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"
#include "system/modSystem.h"

using TestSupport::HttpTestServer;

namespace {

QStringList sentHeaders(FakeBackend* fake) {
    return fake->LastCall("SetOptionHTTPHeader").value(0).toStringList();
}

std::unique_ptr<CNamedValues> headers(std::initializer_list<std::pair<QString, QString>> items) {
    auto list = std::make_unique<CNamedValues>();
    for (const auto& [name, value] : items) list->Append(name, value, false);
    return list;
}

}  // namespace

TEST(WebClient, ConvertAuthType) {
    struct Case {
        const char* text;
        quint32 mask;
    } cases[] = {
        {"Basic | NTLM", 9},
        {"digest", 18},
        {"any", 0xFFFFFFEF},
        {"anysafe", 0xFFFFFFEE},
        {"basic|only", 0x80000001},
        {"8", 8},
        {"5", 5},
        {"5|ntlm", 8},
        {"6|basic", 1},
        {"kerberos", 0},
        {"", 0},
        {" NEG ", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(CPVWebClient::Convert_AuthType(c.text), c.mask) << c.text;
}

TEST(WebClient, ConvertUsernamePlaceholders) {
    qputenv("USERNAME", "anna");
    qputenv("COMPUTERNAME", "PC1");
    modSystem::Internal::SetCommandRunner([](const QString&, const QStringList&) {
        return modSystem::Internal::CommandResult{true, 0, "pc1.schule.local\n"};
    });
    EXPECT_EQ(CPVWebClient::Convert_Username(" %USERNAME%@%Computername% "), "anna@PC1");
    EXPECT_EQ(CPVWebClient::Convert_Username("%domain%\\%User%/%HOST%"), "schule\\anna/PC1");
    EXPECT_EQ(CPVWebClient::Convert_Username("   "), "");
    modSystem::Internal::SetCommandRunner({});
}

class FakeClientTest : public ::testing::Test {
protected:
    void SetUp() override { client = TestClient::OverFake(fake); }
    HttpTestApp app;
    FakeBackend* fake = nullptr;
    std::unique_ptr<TestClient> client;
};

TEST_F(FakeClientTest, InitAppliesFixedOptions) {
    EXPECT_EQ(fake->Value("OptionAcceptEncoding").toString(), "gzip");
    EXPECT_TRUE(fake->Value("OptionFollowLocation").toBool());
    EXPECT_TRUE(fake->Value("CollectHeaderData").toBool());
    EXPECT_TRUE(fake->Value("CollectOutputData").toBool());
    EXPECT_FALSE(fake->Value("OptionVerbose").toBool());
    EXPECT_FALSE(fake->Value("CollectDebugData").toBool());
}

TEST_F(FakeClientTest, MethodsBodiesAndContentTypes) {
    const CPVWebClient::JSON json = {{"b", 1}, {"a", "ä"}};
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* method;  // the flag switched on, or "delete"
        QByteArray body;
        QString contentType;
    } cases[] = {
        {"get", [&] { client->GetURLSynchronous("http://h/x", 7); }, "optionget", "", ""},
        {"delete", [&] { client->DeleteToURLSynchronous("http://h/x", 7); }, "delete", "", ""},
        {"post json", [&] { client->PostJSONToURLSynchronous("http://h/x", 7, &json); }, "optionpost",
         "{\"b\":1,\"a\":\"\xc3\xa4\"}", "Content-Type: application/json;charset=utf-8"},
        {"put json", [&] { client->PutJSONToURLSynchronous("http://h/x", 7, &json); }, "optionput",
         "{\"b\":1,\"a\":\"\xc3\xa4\"}", "Content-Type: application/json; charset=utf-8"},
        {"soap", [&] { client->PostSOAPToURLSynchronous("http://h/x", 7, "<ä/>"); }, "optionpost", "<\xc3\xa4/>",
         "Content-Type: application/soap+xml; charset=utf-8"},
        {"post content", [&] { client->PostContentToURLSynchronous("http://h/x", 7, "a=1", "text/plain"); },
         "optionpost", "a=1", "Content-Type: text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        for (const char* flag : {"optionget", "optionpost", "optionput"})
            EXPECT_EQ(fake->Value(flag).toBool(), QString(flag) == c.method) << flag;
        EXPECT_EQ(fake->Value("OptionCustomRequest").toString(), QString(c.method) == "delete" ? "DELETE" : "");
        const QByteArray body =
            fake->Value(QString(c.method) == "optionput" ? "InputData" : "OptionPostFields").toByteArray();
        EXPECT_EQ(body, c.body);
        const QString sizeName = QString(c.method) == "optionput" ? "OptionInFileSize" : "OptionPostFieldSize";
        EXPECT_EQ(fake->Value(sizeName).toLongLong(), c.body.size());
        const QStringList lines = sentHeaders(fake);
        EXPECT_EQ(lines.filter("Content-Type").value(0), c.contentType);
        EXPECT_EQ(fake->Value("OptionTimeOut").toLongLong(), 7);
        EXPECT_FALSE(fake->Value("Cancel").toBool());
    }
}

TEST_F(FakeClientTest, ConnectionTimeoutIsClampedTotalTimeoutIsNot) {
    for (auto [given, sent] : {std::pair{-5, 0}, {45, 30}, {30, 30}, {12, 12}}) {
        client->GetURLSynchronous("http://h/", 900, nullptr, given);
        EXPECT_EQ(fake->Value("OptionConnectionTimeout").toLongLong(), sent) << given;
        EXPECT_EQ(fake->Value("OptionTimeOut").toLongLong(), 900);
    }
    client->PostSOAPToURLSynchronous("http://h/", 5, "x");
    EXPECT_EQ(fake->Value("OptionConnectionTimeout").toLongLong(), 0);
}

TEST_F(FakeClientTest, HeaderListRules) {
    auto callers = headers({{"Host", "anders"},
                            {"X-Eins", "1"},
                            {"Cache-Control", "max-age=0"},
                            {"x-eins", "2"},
                            {"User-Agent", "Eigen/1"}});
    client->GetURLSynchronous("https://h:8443/pfad", 5, callers.get());
    EXPECT_EQ(client->Host, "h");
    EXPECT_EQ(sentHeaders(fake), (QStringList{"Host: h", "X-Eins: 2", "Cache-Control: max-age=0", "User-Agent: Eigen/1",
                                              "pragma: no-cache"}));
    EXPECT_EQ(callers->Count(), 5);  // the caller's list stays as it was

    client->GetURLSynchronous("http://h2/", 5);
    const QStringList lines = sentHeaders(fake);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Host: h2");
    EXPECT_TRUE(lines[1].startsWith("User-Agent: "));
    EXPECT_EQ(lines.mid(2), (QStringList{"pragma: no-cache", "cache-control: no-cache"}));
}

TEST_F(FakeClientTest, ProxyTexts) {
    struct Case {
        QString proxy;
        qint64 port;
        QString host;
        qint64 sentPort;
    } cases[] = {
        {"proxy.schule:3128", 8080, "proxy.schule", 3128},
        {"proxy.schule", 0, "", 0},
        {"http://proxy.schule:3128", 8080, "http://proxy.schule:3128", 8080},
        {"proxy.schule:abc", 8080, "", 0},
        {"   ", 8080, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString());
        FakeBackend* f = nullptr;
        auto other = TestClient::OverFake(f);
        app.ClearLines();
        other->Set_Proxy(c.proxy, c.port, 0);
        EXPECT_EQ(f->Value("OptionProxy").toString(), c.host);
        EXPECT_EQ(f->Value("OptionProxyPort").toLongLong(), c.sentPort);
        EXPECT_EQ(app.Count("Use Proxy " + c.proxy), c.host.isEmpty() ? 0 : 1);
    }
}

TEST_F(FakeClientTest, AuthenticationTypesAndLogLines) {
    app.ClearLines();
    client->Set_HTTPAuth(" lehrer ", " geheim ", "");
    EXPECT_EQ(fake->Value("OptionUsername").toString(), "lehrer");
    EXPECT_EQ(fake->Value("OptionPassword").toString(), "geheim");
    EXPECT_EQ(fake->Value("OptionHTTPAuth").toLongLong(), 0xFFFFFFEF);
    EXPECT_EQ(app.Count("Use HTTP Auth: any"), 1);

    FakeBackend* f = nullptr;
    auto other = TestClient::OverFake(f);
    other->Set_ProxyAuth("", "nurpasswort", "");
    EXPECT_EQ(f->Value("OptionProxyPassword").toString(), "nurpasswort");
    EXPECT_FALSE(f->Properties.contains("optionproxyusername"));
    EXPECT_FALSE(f->Properties.contains("optionproxyauth"));
    other->Set_ProxyAuth("u", "", "ntlm");
    EXPECT_EQ(f->Value("OptionProxyAuth").toLongLong(), 8);
    EXPECT_EQ(app.Count("Use Proxy Auth: ntlm"), 1);
    EXPECT_FALSE(app.AllLines().contains("geheim"));
    EXPECT_FALSE(app.AllLines().contains("nurpasswort"));
}

TEST_F(FakeClientTest, ErrorNumbersFromResultOrLastError) {
    struct Case {
        qint64 result, lastError, code;
        QString message;
        qint64 error;
        bool hasError;
    } cases[] = {
        {7, 0, 0, "Verbindung abgelehnt", 7, true},  // the result stands in for a missing number
        {0, 28, 0, "Zeit abgelaufen", 28, true},
        {56, 35, 0, "", 35, true},
        {0, 0, 101, "", 0, false},  // a final 1xx is no error of the client
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        fake->PerformResult = c.result;
        fake->Properties.insert("lasterror", c.lastError);
        fake->Properties.insert("lasterrormessage", c.message);
        fake->ResponseCode = c.code;
        client->GetURLSynchronous("http://h/", 5);
        EXPECT_EQ(client->ErrorNumber(), c.error);
        EXPECT_EQ(client->HasError(), c.hasError);
        EXPECT_EQ(client->ResponseCode, c.code);
        EXPECT_EQ(client->ErrorMessageAndNumber(),
                  c.hasError ? c.message + " (" + QString::number(c.error) + ")" : QString());
    }
    client->Reset();
    EXPECT_EQ(client->ErrorMessageAndNumber(), "");
}

TEST_F(FakeClientTest, PostJsonWithoutObjectSendsNothing) {
    fake->ResponseCode = 404;
    fake->PerformResult = 7;
    fake->Properties.insert("lasterror", qint64(7));
    client->GetURLSynchronous("http://h/", 5);
    const int performs = fake->Performs;
    EXPECT_EQ(client->PostJSONToURLSynchronous("http://h/", 5, nullptr).Bytes, QByteArray());
    EXPECT_EQ(client->PutJSONToURLSynchronous("http://h/", 5, nullptr).Bytes, QByteArray());
    EXPECT_EQ(fake->Performs, performs);
    EXPECT_EQ(client->ResponseCode, 404);
    EXPECT_EQ(client->ErrorNumber(), 7);
}

TEST_F(FakeClientTest, ProgressThrottle) {
    qint64 ticks = 1000;
    CPVWebClientInternal::SetTickSource([&] { return ticks; });
    QList<qint64> passed;
    client->Progress = [&](qint64, qint64 now, qint64, qint64) { passed << now; };
    auto report = [&](qint64 at, qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow) {
        ticks = at;
        fake->Handler(dltotal, dlnow, ultotal, ulnow, 0);
    };
    report(1000, 100, 1, 0, 0);   // passes
    report(1010, 100, 2, 0, 0);   // 10 ticks (166 ms): held back
    report(1013, 100, 3, 0, 0);   // 13 ticks (216 ms): passes
    report(1100, 0, 4, 0, 0);     // no total
    report(1200, 100, 0, 50, 0);  // no amount
    report(1300, 0, 0, 50, 7);    // an upload counts
    CPVWebClientInternal::SetTickSource({});
    EXPECT_EQ(passed, (QList<qint64>{1, 3, 0}));
}

// Real transfers against the local server.
class WebClientServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(QJsonObject{
            {"/echo", QJsonObject{{"echo", true}}},
            {"/missing", QJsonObject{{"status", 404}, {"body", "Seite fehlt"}, {"content_type", "text/html"}}},
            {"/latin", QJsonObject{{"body_hex", "e4f6fc"}, {"content_type", "text/html; charset=ISO-8859-1"}}},
            {"/json", QJsonObject{{"body", "{}"}, {"content_type", "application/json"}}},
            {"/utf8", QJsonObject{{"body", "äöü"}, {"content_type", "text/plain;charset=UTF-8"}}},
            {"/gzip", QJsonObject{{"body", QString(2000, 'x')}, {"gzip", true}}},
            {"/r1", QJsonObject{{"redirect", "/r2"}}},
            {"/r2", QJsonObject{{"redirect", "/r3"}}},
            {"/r3", QJsonObject{{"redirect", "/r4"}}},
            {"/r4", QJsonObject{{"redirect", "/r5"}}},
            {"/r5", QJsonObject{{"redirect", "/r6"}}},
            {"/r6", QJsonObject{{"redirect", "/echo"}}},
            {"/to-localhost", QJsonObject{{"redirect", "http://localhost:{port}/echo"}}},
            {"/challenge",
             QJsonObject{{"status", 401}, {"headers", QJsonObject{{"WWW-Authenticate", "Basic realm=\"pv\""}}}}},
            {"/to-userinfo", QJsonObject{{"redirect", "http://u:Geheim77@127.0.0.1:{port}/echo"}}},
            {"/to-user", QJsonObject{{"redirect", "//u@127.0.0.1:{port}/echo"}}},
            {"/cookie", QJsonObject{{"status", 403},
                                    {"headers", QJsonObject{{"Set-Cookie", "sid=Keks-Antwort; Path=/"}}}}},
        }));
    }
    QJsonObject echoed(const modStrings::EncodedText& body) { return QJsonDocument::fromJson(body.Bytes).object(); }

    HttpTestApp app;
    HttpTestServer server;
};

TEST_F(WebClientServerTest, StatusBodyAndContentTypes) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    struct Case {
        const char* path;
        qint64 code;
        QByteArray body;
        QString type, encoding;
        QByteArray declared;
    } cases[] = {
        {"/missing", 404, "Seite fehlt", "text/html", "", ""},
        {"/latin", 200, "\xe4\xf6\xfc", "text/html", "charset=ISO-8859-1", ""},
        {"/json", 200, "{}", "application/json", "", ""},
        {"/utf8", 200, "\xc3\xa4\xc3\xb6\xc3\xbc", "text/plain", "charset=UTF-8", "UTF-8"},
        {"/gzip", 200, QByteArray(2000, 'x'), "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const modStrings::EncodedText body = client.GetURLSynchronous(server.Url(c.path), 10);
        EXPECT_FALSE(client.HasError()) << client.ErrorMessageAndNumber().toStdString();
        EXPECT_EQ(client.ResponseCode, c.code);
        EXPECT_EQ(body.Bytes, c.body);
        EXPECT_EQ(body.Encoding, c.declared);
        EXPECT_EQ(client.ResponseContentType, c.type);
        EXPECT_EQ(client.ResponseContentEncoding, c.encoding);
        EXPECT_TRUE(client.ResponseHeader.startsWith("HTTP/1.1 " + QString::number(c.code)));
    }
}

TEST_F(WebClientServerTest, RequestsArriveAsSent) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    const CPVWebClient::JSON json = {{"name", "Größe"}};
    QJsonObject r = echoed(client.PostJSONToURLSynchronous(server.Url("/echo"), 10, &json));
    EXPECT_EQ(r["method"].toString(), "POST");
    EXPECT_EQ(r["body"].toString(), "{\"name\":\"Größe\"}");
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Content-Type"), "application/json;charset=utf-8");

    r = echoed(client.PutContentToURLSynchronous(server.Url("/echo"), 10, "eins zwei", "text/plain"));
    EXPECT_EQ(r["method"].toString(), "PUT");
    EXPECT_EQ(r["body"].toString(), "eins zwei");

    CNamedValues fields;
    fields.Append("feld", "wert", false);
    r = echoed(client.PostToURLSynchronous(server.Url("/echo"), 10, &fields));
    EXPECT_EQ(r["method"].toString(), "POST");
    EXPECT_TRUE(TestSupport::HttpTestServer::Header(r, "Content-Type").startsWith("multipart/form-data"));
    EXPECT_TRUE(r["body"].toString().contains("name=\"feld\"\r\n\r\nwert"));

    r = echoed(client.DeleteToURLSynchronous(server.Url("/echo"), 10));
    EXPECT_EQ(r["method"].toString(), "DELETE");
    r = echoed(client.GetURLSynchronous(server.Url("/echo"), 10));
    EXPECT_EQ(r["method"].toString(), "GET");
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Host"), "127.0.0.1");
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "pragma"), "no-cache");
    const QString agent = TestSupport::HttpTestServer::Header(r, "User-Agent");
    EXPECT_EQ(agent, modSystem::App_TitleAndVersion() + " (OS X, " + modSystem::System_Version(true) +
                         ", cURL: libcurl.so.4, " + client.Curl()->GetLibraryVersion() + ")");
}

TEST_F(WebClientServerTest, RefusedPortReportsTextAndNumber) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    const int port = TestSupport::RefusedPort();
    ASSERT_GT(port, 0);
    client.GetURLSynchronous("http://127.0.0.1:" + QString::number(port) + "/", 10, nullptr, 5);
    EXPECT_TRUE(client.HasError());
    EXPECT_EQ(client.ErrorNumber(), 7);
    EXPECT_EQ(client.ResponseCode, 0);
    EXPECT_TRUE(client.ErrorMessageAndNumber().endsWith(" (7)"));
    EXPECT_GT(client.ErrorMessageAndNumber().size(), 4);
}

TEST_F(WebClientServerTest, RedirectsAtMostFiveAndCredentialsStayWithTheHost) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.GetURLSynchronous(server.Url("/r2"), 10);  // five redirects
    EXPECT_FALSE(client.HasError());
    EXPECT_EQ(echoed(client.ResponseContent)["path"].toString(), "/echo");
    client.GetURLSynchronous(server.Url("/r1"), 10);  // six
    EXPECT_EQ(client.ErrorNumber(), CURLE_TOO_MANY_REDIRECTS);

    client.Set_HTTPAuth("lehrer", "geheim", "basic");
    client.Set_CredentialHosts({"127.0.0.1"});
    auto bearer = headers({{"Authorization", "Bearer abc.def"}});
    const QJsonObject r = echoed(client.GetURLSynchronous(server.Url("/to-localhost"), 10, bearer.get()));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Host"), "localhost:" + QString::number(server.Port()));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Authorization"), "");
    const QList<QJsonObject> requests = server.Requests();
    EXPECT_EQ(TestSupport::HttpTestServer::Header(requests.at(requests.size() - 2), "Authorization"), "Bearer abc.def");
}

TEST_F(WebClientServerTest, DebugTraceAndLogHoldNoSecrets) {
    HttpTestServer proxy;
    ASSERT_TRUE(proxy.StartProxy());
    app.Set("http=debug", "1");
    app.Set("http=username", "lehrer");
    app.Set("http=password", "Geheim99");
    app.Set("http=auth", "basic");
    app.Set("http=proxy", "pu:Proxy77@127.0.0.1:" + QString::number(proxy.Port()));
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.Set_CredentialHosts({"127.0.0.1"});
    auto bearer = headers({{"X-Token", "Bearer tok.EN-123"}, {"Cookie", "sid=Keks-Anfrage"}});
    client.GetURLSynchronous(server.Url("/cookie"), 10, bearer.get());
    const QString cookieTrace = client.ResponseDebug;
    EXPECT_TRUE(cookieTrace.contains("< Set-Cookie: ****")) << cookieTrace.toStdString();
    EXPECT_TRUE(cookieTrace.contains("> Cookie: ****")) << cookieTrace.toStdString();
    client.GetURLSynchronous(server.Url("/echo"), 10, bearer.get());
    ASSERT_FALSE(client.HasError()) << client.ErrorMessageAndNumber().toStdString();

    // The secrets did travel ...
    const QJsonObject viaProxy = proxy.Requests().value(0);
    EXPECT_EQ(TestSupport::HttpTestServer::Header(viaProxy, "Proxy-Authorization"), "Basic cHU6UHJveHk3Nw==");
    EXPECT_EQ(TestSupport::HttpTestServer::Header(echoed(client.ResponseContent), "Authorization"),
              "Basic bGVocmVyOkdlaGVpbTk5");
    // ... but neither the trace nor a log line holds them.
    ASSERT_TRUE(client.ResponseDebug.contains("> GET"));
    const QString log = app.AllLines();
    ASSERT_TRUE(log.contains("DEBUG"));
    EXPECT_TRUE(log.contains("Use Proxy ****@127.0.0.1:"));
    for (const QString& text : {cookieTrace, client.ResponseDebug, log}) {
        for (const char* secret : {"Geheim99", "bGVocmVyOkdlaGVpbTk5", "Proxy77", "cHU6UHJveHk3Nw==", "tok.EN-123", "pu:",
                                   "Keks-Anfrage", "Keks-Antwort"}) {
            EXPECT_FALSE(text.contains(secret)) << secret << "\n" << text.toStdString();
        }
    }
    EXPECT_TRUE(client.ResponseDebug.contains("Authorization: Basic ****"));
}

TEST_F(WebClientServerTest, LoginGoesOnlyToCredentialHosts) {
    // One server, two names: 127.0.0.1 is a credential host, localhost not.
    const QString local = "http://localhost:" + QString::number(server.Port());
    const QString basicLogin = "Basic bGVocmVyOmdlaGVpbQ==";
    struct Case {
        const char* types;
        const char* path;  // "basic" sends at once, "any" after the challenge
        bool listed;
    } cases[] = {
        {"basic", "/echo", true},
        {"basic", "/echo", false},
        {"any", "/challenge", true},
        {"any", "/challenge", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + (c.listed ? " listed" : " other host"));
        TestClient client(std::make_unique<NBCURLOpenSSL>());
        client.Set_HTTPAuth("lehrer", "geheim", c.types);
        client.Set_CredentialHosts({" 127.0.0.1 "});
        const qsizetype before = server.Requests().size();
        client.GetURLSynchronous((c.listed ? server.Url(c.path) : local + c.path), 10);
        ASSERT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
        QStringList sent;
        const QList<QJsonObject> requests = server.Requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            sent << TestSupport::HttpTestServer::Header(requests.at(i), "Authorization");
        EXPECT_EQ(sent.contains(basicLogin), c.listed) << sent.join('|').toStdString();
    }

    // A download to another host goes without the login as well, and the
    // next request to a credential host has it again.
    QTemporaryDir dir;
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.Set_HTTPAuth("lehrer", "geheim", "basic");
    client.Set_CredentialHosts({"127.0.0.1"});
    bool done = false;
    client.DownloadComplete = [&](const FolderItem&) { done = true; };
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(local + "/echo", FolderItem(dir.filePath("setup.zip"))));
    ASSERT_TRUE(WaitUntil([&] { return done && client.DownloadThread()->isFinished(); }));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(server.Requests().last(), "Authorization"), "");
    client.GetURLSynchronous(server.Url("/echo"), 10);
    EXPECT_EQ(TestSupport::HttpTestServer::Header(server.Requests().last(), "Authorization"), basicLogin);
}

TEST_F(WebClientServerTest, RedirectWithUserInformationIsRefused) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    for (const char* path : {"/to-userinfo", "/to-user"}) {
        SCOPED_TRACE(path);
        const qsizetype before = server.Requests().size();
        client.GetURLSynchronous(server.Url(path), 10);
        EXPECT_EQ(client.ErrorText(), QStringLiteral("Weiterleitung abgelehnt: die Adresse enthält Benutzerangaben."));
        EXPECT_NE(client.ErrorNumber(), 0);
        EXPECT_EQ(server.Requests().size(), before + 1);  // the target was never asked
        EXPECT_FALSE(client.ResponseHeader.contains("Geheim77"));
    }
    // An ordinary redirect still works on the same object.
    client.GetURLSynchronous(server.Url("/r6"), 10);
    EXPECT_EQ(client.ErrorNumber(), 0);
    EXPECT_EQ(echoed(client.ResponseContent)["path"].toString(), "/echo");
}

TEST(WebClient, UserInformationInLocations) {
    struct Case {
        const char* location;
        bool userInfo;
    } cases[] = {
        {"https://u:p@host/", true},       {"http://u@host:8080/x", true},   {"//u:p@host/x", true},
        {"HTTPS://@host/", true},          {"https://host/a@b", false},      {"https://host/?to=u@x", false},
        {"https://host#u@x", false},       {"/path/u@x", false},             {"relative?next=http://u@x", false},
        {"https://host\\u@x/", false},    {"https://host:443/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(CurlTrace::HasUserInfo(c.location), c.userInfo);
    }
    EXPECT_EQ(CurlTrace::MaskSecrets("HTTP/1.1 403\r\nSet-Cookie: sid=abc; Path=/\r\ncookie:x=1\r\nX: 1"),
              QStringLiteral("HTTP/1.1 403\r\nSet-Cookie: ****\r\ncookie:****\r\nX: 1"));
}

TEST(WebClientInit, NoSettingsStoreFails) {
    {
        HttpTestApp app;
        app.DropSettings();
        EXPECT_THROW(TestClient{std::make_unique<NBCURLOpenSSL>()}, NilObjectException);
    }
    EXPECT_THROW(TestClient{std::make_unique<NBCURLOpenSSL>()}, NilObjectException);
}
