#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "HttpWorld.h"
#include "core/values/CNamedValues.h"
#include "core/values/Exceptions.h"
#include "net/http/CurlLibrary.h"
#include "net/http/CurlTrace.h"
#include "net/http/CurlUrl.h"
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
    EXPECT_EQ(sentHeaders(fake), (QStringList{"Host: h:8443", "X-Eins: 2", "Cache-Control: max-age=0",
                                              "User-Agent: Eigen/1", "pragma: no-cache"}));
    EXPECT_EQ(callers->Count(), 5);  // the caller's list stays as it was

    client->GetURLSynchronous("http://h2/", 5);
    const QStringList lines = sentHeaders(fake);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Host: h2");
    EXPECT_TRUE(lines[1].startsWith("User-Agent: "));
    EXPECT_EQ(lines.mid(2), (QStringList{"pragma: no-cache", "cache-control: no-cache"}));
}

TEST_F(FakeClientTest, HostCarriesAPortOtherThanTheSchemesDefault) {
    struct Case {
        const char* url;
        const char* host;    // the Host header's value, "" for none
        const char* member;  // client->Host
    } cases[] = {
        {"https://h/x", "h", "h"},
        {"https://h:443/x", "h", "h"},
        {"http://h:80/x", "h", "h"},
        {"http://h:443/x", "h:443", "h"},
        {"https://h:80/x", "h:80", "h"},
        {"https://[::1]:8443/x", "[::1]:8443", "[::1]"},
        {"https://[::1]/x", "[::1]", "[::1]"},
        {"http://[2001:db8::7]:81", "[2001:db8::7]:81", "[2001:db8::7]"},
        {"http://u:p@h:81/x", "h:81", "h"},  // never the login
        {"kein url", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QStringList expected = *c.host ? QStringList{QStringLiteral("Host: ") + c.host} : QStringList();
        client->GetURLSynchronous(c.url, 5);
        EXPECT_EQ(sentHeaders(fake).filter(QRegularExpression("^Host:")), expected);
        EXPECT_EQ(client->Host, c.member);
        FakeBackend* f = nullptr;
        auto downloader = TestClient::OverFake(f);
        QTemporaryDir dir;
        ASSERT_TRUE(downloader->DownloadURToFile_Asynchronous(c.url, FolderItem(dir.filePath("f"))));
        ASSERT_TRUE(WaitUntil([&] { return downloader->DownloadThread()->isFinished(); }));
        EXPECT_EQ(f->LastCall("SetOptionHTTPHeader").value(0).toStringList().filter(QRegularExpression("^Host:")),
                  expected);
    }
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
    report(1100, 0, 4, 0, 0);     // no total: the bytes so far pass
    report(1200, 100, 0, 50, 0);  // no amount
    report(1300, 0, 0, 50, 7);    // an upload counts
    CPVWebClientInternal::SetTickSource({});
    EXPECT_EQ(passed, (QList<qint64>{1, 3, 4, 0}));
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
            {"/cookie", QJsonObject{{"status", 403},
                                    {"headers", QJsonObject{{"Set-Cookie", "sid=Keks-Antwort; Path=/"},
                                                            {"Set-Cookie2", "sid2=Keks-Zwei; Version=1"},
                                                            {"SET-COOKIE", "sid3=Keks-Gross"}}}}},
            {"/folded", QJsonObject{{"raw_headers",
                                     QJsonArray{"Set-Cookie: sid=a;", "  Keks-Falte", "\tKeks-Falte2",
                                                "Authorization: Basic", " Auth-Falte", "X-Hinweis: a", " sichtbar"}}}},
        }));
    }
    QJsonObject echoed(const modStrings::EncodedText& body) { return QJsonDocument::fromJson(body.Bytes).object(); }
    // The server's own origin, as a credential entry.
    QString origin() const { return "http://127.0.0.1:" + QString::number(server.Port()); }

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
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Host"), "127.0.0.1:" + QString::number(server.Port()));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "pragma"), "no-cache");
    const QString agent = TestSupport::HttpTestServer::Header(r, "User-Agent");
    EXPECT_EQ(agent, modSystem::App_TitleAndVersion() + " (OS X, " + modSystem::System_Version(true) +
                         ", cURL: libcurl.so.4, " + client.Curl()->GetLibraryVersion() + ")");
}

TEST(WebClientHost, AnIPv6PeerGetsItsAddressInBracketsWithThePort) {
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool bound = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0;
    if (probe >= 0)
        ::close(probe);
    if (!bound)
        GTEST_SKIP() << "::1 cannot be bound here";
    HttpTestApp app;
    HttpTestServer server;
    ASSERT_TRUE(server.Start(QJsonObject{{"*", QJsonObject{{"echo", true}}}}, {}, "::1"));
    const QString host = "[::1]:" + QString::number(server.Port());
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    const QJsonObject r = QJsonDocument::fromJson(client.GetURLSynchronous(server.Url("/echo"), 10).Bytes).object();
    ASSERT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Host"), host);
    EXPECT_EQ(client.Host, "[::1]");

    QTemporaryDir dir;
    bool done = false;
    client.DownloadComplete = [&](const FolderItem&) { done = true; };
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/file"), FolderItem(dir.filePath("f"))));
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(server.Requests().last(), "Host"), host);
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
    client.Set_CredentialHosts({origin()});
    auto bearer = headers({{"Authorization", "Bearer abc.def"}});
    const QJsonObject r = echoed(client.GetURLSynchronous(server.Url("/to-localhost"), 10, bearer.get()));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Host"), "localhost:" + QString::number(server.Port()));
    EXPECT_EQ(TestSupport::HttpTestServer::Header(r, "Authorization"), "");
    const QList<QJsonObject> requests = server.Requests();
    EXPECT_EQ(TestSupport::HttpTestServer::Header(requests.at(requests.size() - 2), "Authorization"), "Bearer abc.def");
}

// A redirect to another port of the same host: every server on the way sees
// one Host header, with its own port, whether the request is synchronous or
// a download; the login stays with the listed port.
TEST_F(WebClientServerTest, TheHostHeaderFollowsARedirectToAnotherPort) {
    const auto hostHeaders = [](const QJsonObject& request) {
        QStringList values;
        for (const QJsonValue& pair : request["headers"].toArray())
            if (pair.toArray().at(0).toString().compare("Host", Qt::CaseInsensitive) == 0)
                values << pair.toArray().at(1).toString();
        return values;
    };
    const auto authority = [](const HttpTestServer& s) -> QString { return "127.0.0.1:" + QString::number(s.Port()); };
    HttpTestServer target;
    ASSERT_TRUE(target.Start(QJsonObject{{"/echo", QJsonObject{{"echo", true}}},
                                         {"/back", QJsonObject{{"redirect", server.Url("/echo")}}}}));
    HttpTestServer first;
    ASSERT_TRUE(first.Start(QJsonObject{{"/away", QJsonObject{{"redirect", target.Url("/echo")}}},
                                        {"/round", QJsonObject{{"redirect", target.Url("/back")}}}}));
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.Set_HTTPAuth("lehrer", "geheim", "basic");
    client.Set_CredentialHosts({"http://" + authority(first)});

    client.GetURLSynchronous(first.Url("/away"), 10);
    ASSERT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
    ASSERT_EQ(first.Requests().size(), 1);
    EXPECT_EQ(hostHeaders(first.Requests().last()), QStringList{authority(first)});
    EXPECT_FALSE(TestSupport::HttpTestServer::Header(first.Requests().last(), "Authorization").isEmpty());
    EXPECT_EQ(hostHeaders(echoed(client.ResponseContent)), QStringList{authority(target)});
    EXPECT_EQ(TestSupport::HttpTestServer::Header(echoed(client.ResponseContent), "Authorization"), "");

    // There and on to a third port.
    client.GetURLSynchronous(first.Url("/round"), 10);
    ASSERT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
    EXPECT_EQ(hostHeaders(target.Requests().last()), QStringList{authority(target)});
    EXPECT_EQ(hostHeaders(echoed(client.ResponseContent)), QStringList{authority(server)});

    QTemporaryDir dir;
    bool done = false;
    client.DownloadComplete = [&](const FolderItem&) { done = true; };
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(first.Url("/away"), FolderItem(dir.filePath("f"))));
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
    EXPECT_EQ(hostHeaders(first.Requests().last()), QStringList{authority(first)});
    EXPECT_EQ(hostHeaders(target.Requests().last()), QStringList{authority(target)});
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
    client.Set_CredentialHosts({origin()});
    auto bearer = headers(
        {{"X-Token", "Bearer tok.EN-123"}, {"Cookie", "sid=Keks-Anfrage"}, {"cOOKIE2", "$Version=1; k=Keks-Alt"}});
    client.GetURLSynchronous(server.Url("/cookie"), 10, bearer.get());
    const QString cookieTrace = client.ResponseDebug;
    for (const char* line : {"< Set-Cookie: ****", "< Set-Cookie2: ****", "< SET-COOKIE: ****", "> Cookie: ****",
                             "> cOOKIE2: ****"})
        EXPECT_TRUE(cookieTrace.contains(line)) << line << "\n" << cookieTrace.toStdString();
    client.GetURLSynchronous(server.Url("/folded"), 10);
    const QString foldedTrace = client.ResponseDebug;
    for (const char* line : {"< Set-Cookie: ****\n<   ****\n< \t****\n", "< Authorization: ****\n<  ****\n",
                             "< X-Hinweis: a\n<  sichtbar\n"})
        EXPECT_TRUE(foldedTrace.contains(line)) << line << "\n" << foldedTrace.toStdString();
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
    // libcurl names the logins in a trace line of its own.
    EXPECT_TRUE(client.ResponseDebug.contains("* Server auth using Basic with user '****'"));
    EXPECT_TRUE(client.ResponseDebug.contains("* Proxy auth using Basic with user '****'"));
    for (const QString& text : {cookieTrace, foldedTrace, client.ResponseDebug, log}) {
        for (const char* secret :
             {"Geheim99", "bGVocmVyOkdlaGVpbTk5", "Proxy77", "cHU6UHJveHk3Nw==", "tok.EN-123", "pu:", "Keks-Anfrage",
              "Keks-Antwort", "Keks-Zwei", "Keks-Gross", "Keks-Alt", "Keks-Falte", "Auth-Falte", "lehrer", "'pu'"}) {
            EXPECT_FALSE(text.contains(secret)) << secret << "\n" << text.toStdString();
        }
    }
    EXPECT_TRUE(client.ResponseDebug.contains("Authorization: Basic ****"));
}

TEST_F(FakeClientTest, LoginGoesToTheListedSchemeHostAndPortOnly) {
    client->Set_HTTPAuth("lehrer", "geheim", "basic");
    client->Set_CredentialHosts({" api.pedavo.example ", "https://[::1]:8443/v1/", "HTTP://Intern.Example", ""});
    EXPECT_EQ(client->CredentialHosts(),
              (QStringList{"api.pedavo.example", "https://[::1]:8443/v1/", "HTTP://Intern.Example"}));
    struct Case {
        const char* url;
        bool login;
    } cases[] = {
        {"https://api.pedavo.example/v1/update", true},
        {"HTTPS://API.Pedavo.Example:443/", true},
        {"https://api.pedavo.example:8443/", false},
        {"http://api.pedavo.example/", false},
        {"http://api.pedavo.example:443/", false},
        {"https://api.pedavo.example.evil.example/", false},
        {"https://api.pedavo.example\\@evil.example/", false},
        {"https://[::1]:8443/x", true},
        {"https://[::1]/x", false},
        {"http://intern.example:80/", true},
        {"https://intern.example/", false},
        {"kein url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        client->GetURLSynchronous(c.url, 5);
        EXPECT_EQ(fake->Value("OptionUsername").toString(), c.login ? "lehrer" : "");
        EXPECT_EQ(fake->Value("OptionPassword").toString(), c.login ? "geheim" : "");
    }
}

TEST_F(WebClientServerTest, LoginGoesOnlyToCredentialOrigins) {
    // A second peer on the same address, another port.
    HttpTestServer other;
    ASSERT_TRUE(other.Start(QJsonObject{{"/echo", QJsonObject{{"echo", true}}},
                                        {"/challenge", QJsonObject{{"status", 401},
                                                                   {"headers", QJsonObject{{"WWW-Authenticate",
                                                                                            "Basic realm=\"pv\""}}}}}}));
    const QString port = QString::number(server.Port());
    const QString basicLogin = "Basic bGVocmVyOmdlaGVpbQ==";
    struct Case {
        const char* name;
        QString entry;
        const HttpTestServer* peer;
        const char* host;
        const char* types;  // "basic" sends at once, "any" after the challenge
        const char* path;
        bool login;
    } cases[] = {
        {"listed", " " + origin() + " ", &server, "127.0.0.1", "basic", "/echo", true},
        {"listed, after the challenge", origin(), &server, "127.0.0.1", "any", "/challenge", true},
        {"listed with a path, in capitals", "HTTP://127.0.0.1:" + port + "/v1/", &server, "127.0.0.1", "basic",
         "/echo", true},
        {"another host name", origin(), &server, "localhost", "basic", "/echo", false},
        {"another host name, after the challenge", origin(), &server, "localhost", "any", "/challenge", false},
        {"another port", origin(), &other, "127.0.0.1", "basic", "/echo", false},
        {"another port, after the challenge", origin(), &other, "127.0.0.1", "any", "/challenge", false},
        {"an entry without scheme is https: plain http", "127.0.0.1:" + port, &server, "127.0.0.1", "basic", "/echo",
         false},
        {"an entry without port is the default port", "http://127.0.0.1", &server, "127.0.0.1", "basic", "/echo",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient client(std::make_unique<NBCURLOpenSSL>());
        client.Set_HTTPAuth("lehrer", "geheim", c.types);
        client.Set_CredentialHosts({c.entry});
        const qsizetype before = c.peer->Requests().size();
        client.GetURLSynchronous(
            QString("http://%1:%2%3").arg(c.host, QString::number(c.peer->Port()), QString(c.path)), 10);
        ASSERT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
        QStringList sent;
        const QList<QJsonObject> requests = c.peer->Requests();
        ASSERT_GT(requests.size(), before);
        for (qsizetype i = before; i < requests.size(); ++i)
            sent << TestSupport::HttpTestServer::Header(requests.at(i), "Authorization");
        EXPECT_EQ(sent.contains(basicLogin), c.login) << sent.join('|').toStdString();
    }

    // A download to the other port goes without the login as well, and the
    // next request to the listed origin has it again.
    QTemporaryDir dir;
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.Set_HTTPAuth("lehrer", "geheim", "basic");
    client.Set_CredentialHosts({origin()});
    bool done = false;
    client.DownloadComplete = [&](const FolderItem&) { done = true; };
    const qsizetype before = other.Requests().size();
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(other.Url("/echo"), FolderItem(dir.filePath("setup.zip"))));
    ASSERT_TRUE(WaitUntil([&] { return done && client.DownloadThread()->isFinished(); }));
    ASSERT_EQ(other.Requests().size(), before + 1);
    EXPECT_EQ(TestSupport::HttpTestServer::Header(other.Requests().last(), "Authorization"), "");
    client.GetURLSynchronous(server.Url("/echo"), 10);
    EXPECT_EQ(TestSupport::HttpTestServer::Header(server.Requests().last(), "Authorization"), basicLogin);
}

TEST(WebClientRedirect, UserInformationInTheTargetIsRefused) {
    HttpTestApp app;
    TestSupport::TestCertificates certificates;
    ASSERT_TRUE(certificates.Make()) << certificates.Error.toStdString();
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        const QString scheme = tls ? "https" : "http";
        const TestSupport::TestCertificates::Pair pair = tls ? certificates.Good : TestSupport::TestCertificates::Pair{};
        // The targets name a second peer, which must never be asked.
        HttpTestServer target;
        ASSERT_TRUE(target.Start(QJsonObject{{"*", QJsonObject{{"echo", true}}}}, pair));
        const QString peer = "127.0.0.1:" + QString::number(target.Port());
        const QStringList locations = {
            scheme + "://u:Geheim77@" + peer + "/grab",  // two slashes
            scheme + ":/u:Geheim77@" + peer + "/grab",   // one
            scheme + ":///u:Geheim77@" + peer + "/grab",  // three
            scheme + "://u\\@" + peer + "/grab",          // a backslash before the "@"
            "//u@" + peer + "/grab",                      // scheme-relative
            scheme.toUpper() + "://u;Geheim77@" + peer + "/grab",
        };
        QJsonObject routes{{"/plain", QJsonObject{{"redirect", QString(scheme + "://" + peer + "/grab")}}}};
        for (int i = 0; i < locations.size(); ++i)
            routes.insert("/r" + QString::number(i), QJsonObject{{"redirect", locations.at(i)}});
        HttpTestServer origin;
        ASSERT_TRUE(origin.Start(routes, pair));

        TestClient client(std::make_unique<NBCURLOpenSSL>());
        client.Curl()->SetCAFile(FolderItem(certificates.CAFile));
        for (int i = 0; i < locations.size(); ++i) {
            SCOPED_TRACE(locations.at(i).toStdString());
            const qsizetype before = origin.Requests().size();
            client.GetURLSynchronous(origin.Url("/r" + QString::number(i)), 10);
            EXPECT_EQ(client.ErrorText(), QStringLiteral("Weiterleitung abgelehnt: die Adresse enthält Benutzerangaben."));
            EXPECT_NE(client.ErrorNumber(), 0);
            EXPECT_EQ(origin.Requests().size(), before + 1);
            EXPECT_FALSE(client.ResponseHeader.contains("Geheim77"));
        }
        EXPECT_TRUE(target.Requests().isEmpty());
        // An ordinary redirect to the second peer still works on the same object.
        client.GetURLSynchronous(origin.Url("/plain"), 10);
        EXPECT_EQ(client.ErrorNumber(), 0) << client.ErrorText().toStdString();
        EXPECT_EQ(target.Requests().size(), 1);
    }
}

TEST(WebClientRedirect, AnOddStatusLineIsReadAsLibcurlReadsIt) {
    HttpTestApp app;
    HttpTestServer target;
    ASSERT_TRUE(target.Start(QJsonObject{{"*", QJsonObject{{"echo", true}}}}));
    const QString grab = "http://u:Geheim77@127.0.0.1:" + QString::number(target.Port()) + "/grab";
    struct Case {
        const char* statusLine;
        qint64 code;   // as libcurl reads it
        bool refused;  // a 3xx, which libcurl would follow
    } cases[] = {
        {"HTTP/1.1  302 X", 302, true},     {"HTTP/1.1 302X", 302, true}, {"HTTP/1.1 302\tX", 302, true},
        {"HTTP/1.1 302garbage", 302, true}, {"HTTP/1.1 307", 307, true},  {"HTTP/1.1 200garbage", 200, false},
    };
    QJsonObject routes;
    for (const Case& c : cases)
        routes.insert("/" + QString::number(routes.size()),
                      QJsonObject{{"status_line", c.statusLine}, {"headers", QJsonObject{{"Location", grab}}}});
    HttpTestServer origin;
    ASSERT_TRUE(origin.Start(routes));
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].statusLine);
        client.GetURLSynchronous(origin.Url("/" + QString::number(i)), 10);
        EXPECT_EQ(client.ErrorText(),
                  cases[i].refused ? QStringLiteral("Weiterleitung abgelehnt: die Adresse enthält Benutzerangaben.")
                                   : QString());
        EXPECT_EQ(client.ResponseCode, cases[i].code);
    }
    EXPECT_TRUE(target.Requests().isEmpty());
}

TEST(WebClient, RedirectTargetsAsLibcurlReadsThem) {
    const CurlApi* api = CurlLibrary::Any();
    ASSERT_NE(api, nullptr);
    const QByteArray current = "https://127.0.0.1:8443/a/b?x=1";
    struct Case {
        const char* location;
        bool userInfo;
        const char* host;
        qint64 port;
    } cases[] = {
        {"https://u:p@host/", true, "host", 443},
        {"http://u@host:8080/x", true, "host", 8080},
        {"//u:p@host/x", true, "host", 443},
        {"HTTPS://@host/", true, "host", 443},
        {"https:/u:p@127.0.0.1:9/grab", true, "127.0.0.1", 9},
        {"https:///u:p@127.0.0.1:9/grab", true, "127.0.0.1", 9},
        {"https://u\\@host/", true, "host", 443},
        {"https://host\\u@x/", true, "x", 443},
        {"https://host/a@b", false, "host", 443},
        {"https://host/?to=u@x", false, "host", 443},
        {"https://host#u@x", false, "host", 443},
        {"/path/u@x", false, "127.0.0.1", 8443},
        {"relative?next=http://u@x", false, "127.0.0.1", 8443},
        {"http://host:80/", false, "host", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const std::optional<CurlUrl::UrlOrigin> target = CurlUrl::Redirect(api, current, c.location);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->UserInfo, c.userInfo);
        EXPECT_EQ(target->Host, c.host);
        EXPECT_EQ(target->Port, c.port);
        EXPECT_EQ(CurlUrl::RedirectHasUserInfo(api, current, c.location), c.userInfo);
    }
    // The current URL's own user information is not the target's.
    EXPECT_FALSE(CurlUrl::RedirectHasUserInfo(api, "https://ich:pw@127.0.0.1/a", "/b"));
    // libcurl ignores an empty Location; it names nobody either way.
    EXPECT_FALSE(CurlUrl::RedirectHasUserInfo(api, current, ""));
    // Targets libcurl refuses are not followed at all.
    for (const char* refused : {"https:////u@host/", "https://u@[::1/"}) {
        EXPECT_FALSE(CurlUrl::Redirect(api, current, refused).has_value()) << refused;
        EXPECT_FALSE(CurlUrl::RedirectHasUserInfo(api, current, refused)) << refused;
    }
    // Without a parser or a current URL nothing can be told: refused.
    EXPECT_TRUE(CurlUrl::RedirectHasUserInfo(nullptr, current, "/b"));
    EXPECT_TRUE(CurlUrl::RedirectHasUserInfo(api, "", "/b"));

    // A request's URL (the services follow a Location as a new request).
    EXPECT_TRUE(CurlUrl::HasUserInfo("https://u\\@host/"));
    EXPECT_TRUE(CurlUrl::HasUserInfo("https:/u@host/"));
    EXPECT_FALSE(CurlUrl::HasUserInfo("https://host/a@b"));

    // The header value as libcurl takes it: up to the first CR, or a NUL.
    EXPECT_EQ(CurlUrl::HeaderValue("Location: \t https://h/x \r\n"), "https://h/x");
    EXPECT_EQ(CurlUrl::HeaderValue("location:/a\r https://u@evil/\r\n"), "/a");
    EXPECT_EQ(CurlUrl::HeaderValue(QByteArray("Location: /a\0@u\r\n", 17)), "/a");
    EXPECT_EQ(CurlUrl::HeaderValue("Location:\r\n"), "");
}

TEST(WebClient, EveryCookieHeaderIsMasked) {
    const QString masked = CurlTrace::MaskSecrets(
        "HTTP/1.1 403\r\nSet-Cookie: sid=abc; Path=/\r\ncookie:x=1\r\nSET-COOKIE2: $Version=1; k=zwei\r\n"
        "< set-cookie2 : k=drei\r\n> COOKIE2: $Version=1\r\nX-Cookie-Hint: 1\r\nX: 1");
    EXPECT_EQ(masked, QStringLiteral("HTTP/1.1 403\r\nSet-Cookie: ****\r\ncookie:****\r\nSET-COOKIE2: ****\r\n"
                                     "< set-cookie2 : ****\r\n> COOKIE2: ****\r\nX-Cookie-Hint: 1\r\nX: 1"));
}

TEST(WebClient, TheFoldedLinesOfAMaskedHeaderAreMaskedWithIt) {
    struct Case {
        const char* name;
        QString text, masked;
    } cases[] = {
        {"cookie, two continuations", "Set-Cookie: sid=a;\r\n  Keks\r\n\tMehr\r\nX: 1\r\n",
         "Set-Cookie: ****\r\n  ****\r\n\t****\r\nX: 1\r\n"},
        {"authorization", "Authorization: Basic\n dXNlcjpwdw==\nAccept: */*",
         "Authorization: ****\n ****\nAccept: */*"},
        {"proxy authorization at the end", "Proxy-Authorization: Digest x\r\n\t y",
         "Proxy-Authorization: Digest ****\r\n\t ****"},
        {"the continuation of another header stays", "X-Info: a\r\n b\r\nCookie: k\r\n c\r\n\r\n d",
         "X-Info: a\r\n b\r\nCookie: ****\r\n ****\r\n\r\n d"},
        {"the login of libcurl's trace line",
         "* Server auth using Basic with user 'o'lehrer'\n* Proxy auth using Basic with user 'pu'",
         "* Server auth using Basic with user '****'\n* Proxy auth using Basic with user '****'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurlTrace::MaskSecrets(c.text), c.masked);
    }
    // Line by line, as the trace gets incoming headers.
    CurlTrace::HeaderMasker masker;
    QStringList lines;
    for (const char* line : {"HTTP/1.1 200 OK", "Set-Cookie: a=1", "  Keks", "\tMehr", "X: 1", " sichtbar"})
        lines << masker.Line(line);
    EXPECT_EQ(lines, (QStringList{"HTTP/1.1 200 OK", "Set-Cookie: ****", "  ****", "\t****", "X: 1", " sichtbar"}));
}

TEST(WebClientInit, NoSettingsStoreFails) {
    {
        HttpTestApp app;
        app.DropSettings();
        EXPECT_THROW(TestClient{std::make_unique<NBCURLOpenSSL>()}, NilObjectException);
    }
    EXPECT_THROW(TestClient{std::make_unique<NBCURLOpenSSL>()}, NilObjectException);
}
