/*
 * Tests for NBWebClient: URLs built from endpoint entries, the static query, header and redirect
 * rules, failover across entries, redirects that become entries, the request format and auth
 * headers, error texts, certificate failures, answer limits and the transport-protocol envelope.
 * Each server is a local HTTPS test server from ServicesWorld, described by routes that map a path
 * to a status and body. Route, Redirect and TableRoutes build these descriptions, and Refused
 * gives a URL whose port refuses connections. Client makes a client over a list of entries; its 7
 * appears as "ServiceVersion" in POST bodies.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "ServicesWorld.h"
#include "net/services/NBWebClient.h"
#include "net/services/NBWebService.h"
#include "net/services/TransportProtocol.h"
#include "net/services/modWeb.h"

namespace {

using TestSupport::HttpTestServer;

// A route answering with the given status, body text and content type; JSON unless stated.
QJsonObject Route(int status, const QString& body, const QString& type = QStringLiteral("application/json")) {
    return QJsonObject{{"status", status}, {"body", body}, {"content_type", type}};
}

// The routes of one stand-in for a table of cases: case i is answered under
// "/<i>/<name>", so that a client of the base "/<i>/" asks for it.
template <typename Case, size_t N>
QJsonObject TableRoutes(const Case (&cases)[N], const QString& name) {
    // Example: a table of three cases with name "x" gives routes "/0/x", "/1/x" and "/2/x", each
    // answering with its row's status and body.
    QJsonObject routes;
    for (size_t i = 0; i < N; ++i)
        routes[QStringLiteral("/%1/%2").arg(i).arg(name)] = Route(cases[i].status, cases[i].body);
    return routes;
}

// A 302 route; the server sends the given string as its Location header.
QJsonObject Redirect(const QString& location) {
    return QJsonObject{{"status", 302}, {"redirect", location}};
}

QString Refused(const QString& path = QStringLiteral("/")) {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(TestSupport::RefusedPort()).arg(path);
}

class WebClientTest : public ServicesWorld {
protected:
    std::unique_ptr<NBWebClient> Client(const QStringList& urls) {
        // Set_FollowLocation(false) is applied to every client made here.
        auto client = std::make_unique<NBWebClient>(urls, 7, 20);
        client->Set_FollowLocation(false);
        return client;
    }
};

// The table shows the rules of GetURL. An entry without a scheme gets https when verification is
// on and http when both checks are off. An explicit scheme is kept as written, even in capitals. A
// missing '/' before the path is added. An empty entry gives an empty URL. So does an index
// outside the list: 1 and -1 with one entry.
TEST_F(WebClientTest, URLOfAnEntry) {
    struct Case {
        const char* entry;
        bool verify;
        const char* path;
        const char* url;
    } cases[] = {
        {"192.0.2.10/svc/", true, "update", "https://192.0.2.10/svc/update"},
        {"192.0.2.10/api/", false, "log", "http://192.0.2.10/api/log"},
        {"http://192.0.2.10:8080/svc", true, "log", "http://192.0.2.10:8080/svc/log"},
        {"HTTPS://192.0.2.10/api", false, "log", "HTTPS://192.0.2.10/api/log"},
        {"", true, "log", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto client = Client({c.entry});
        client->Set_VerifyHost(c.verify);
        client->Set_VerifyPeer(c.verify);
        EXPECT_EQ(client->GetURL(0, c.path), QString::fromLatin1(c.url));
        EXPECT_EQ(client->GetURL(1, c.path), QString());
        EXPECT_EQ(client->GetURL(-1, c.path), QString());
    }
    // Peer verification alone keeps https.
    auto client = Client({"192.0.2.10"});
    // Only when both host and peer verification are off does a scheme-less entry get http.
    client->Set_VerifyHost(false);
    EXPECT_EQ(client->GetURL(0, "x"), QStringLiteral("https://192.0.2.10/x"));
}

TEST(WebClientRules, QueryHeadersAndRedirects) {
    CNamedValues parameters;
    parameters.Append("", "dropped", false);
    parameters.Append("text", "a b", false);
    parameters.Append("to", "x&y", false);
    parameters.Append("n", qint64(5), false);
    // The empty name is dropped. Space becomes %20 and '&' becomes %26, integers are written as
    // digits, and the string starts with '?'.
    EXPECT_EQ(NBWebClient::QueryString(&parameters), QStringLiteral("?text=a%20b&to=x%26y&n=5"));
    EXPECT_EQ(NBWebClient::QueryString(nullptr), QString());

    // The header text holds two responses, as after a redirect. Names are lowercased, and the
    // later block wins: "X-A: 1" is replaced by "x-a: 2". A line with an empty name is skipped.
    const auto fields = NBWebClient::ConvertHeaderToDictionary(
        "HTTP/1.1 302 Found\r\nLocation: https://192.0.2.20:8443/x\r\nX-A: 1\r\n\r\nHTTP/1.1 200 OK\r\n"
        "x-a: 2\r\n : empty name\r\n");
    EXPECT_EQ(fields.value("location"), QStringLiteral("https://192.0.2.20:8443/x"));
    EXPECT_EQ(fields.value("x-a"), QStringLiteral("2"));
    EXPECT_FALSE(fields.contains(QString()));
    EXPECT_TRUE(NBWebClient::ConvertHeaderToDictionary(QString()).isEmpty());

    // Only absolute http or https locations without user info are allowed. Moving from https to
    // http is refused, while http to https is allowed.
    struct Case {
        const char* location;
        const char* current;
        bool allowed;
    } cases[] = {
        {"https://192.0.2.20/x/", "https://192.0.2.10/v1/", true},
        {"http://192.0.2.20/x/", "https://192.0.2.10/v1/", false},
        {"http://192.0.2.20/x/", "http://192.0.2.10/v1/", true},
        {"https://192.0.2.20/x/", "http://192.0.2.10/v1/", true},
        {"/relative/", "https://192.0.2.10/v1/", false},
        {"ftp://192.0.2.20/", "http://192.0.2.10/v1/", false},
        {"file:///etc/passwd", "http://192.0.2.10/v1/", false},
        {"https://u:p@192.0.2.20/x/", "https://192.0.2.10/v1/", false},
        {"https://u@192.0.2.20/x/", "https://192.0.2.10/v1/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(NBWebClient::RedirectAllowed(c.location, c.current), c.allowed);
    }
}

TEST_F(WebClientTest, FailoverKeepsTheEndpointThatAnswered) {
    auto e2 = Serve({{"/v1/ping", Route(200, R"({"a":1})")}});
    auto e3 = Serve({{"/v1/ping", Route(200, R"({"a":3})")}});
    // The first entry refuses, the second answers, and the third must not be asked.
    auto client = Client({Refused("/v1/"), e2->Url("/v1/"), e3->Url("/v1/")});

    const CNamedValuesRef first = client->GetRequestNBWS("ping", nullptr, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Value("a").Int64Value(), 1);
    EXPECT_TRUE(client->Success());
    EXPECT_FALSE(client->HasError());
    // CurrentIndex stays on the entry that answered, so the second call goes straight to e2.
    EXPECT_EQ(client->CurrentIndex(), 1);

    ASSERT_TRUE(client->GetRequestNBWS("ping", nullptr, nullptr));
    EXPECT_EQ(e2->Requests().size(), 2);
    EXPECT_EQ(e3->Requests().size(), 0);
}

TEST_F(WebClientTest, FailoverRounds) {
    // One stand-in plays every endpoint, each under a path of its own.
    const QJsonObject busy = Route(503, R"({"state":"busy"})");
    auto world = Serve({{"/1/ping", busy},
                        {"/2/ping", busy},
                        {"/3/ping", busy},
                        {"/spare/ping", Route(200, "{}")},
                        {"/99/ping", Route(99, "{}")},
                        {"/600/ping", Route(600, "{}")},
                        {"/next/ping", Route(200, R"({"ok":true})")}});
    // Counts the requests that reached one endpoint's path on the shared server.
    const auto asked = [&world](const char* endpoint) {
        const QString path = QStringLiteral("/%1/ping").arg(QLatin1String(endpoint));
        const QList<QJsonObject> requests = world->Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [&path](const QJsonObject& request) { return request["path"].toString() == path; });
    };
    auto client = Client({world->Url("/1/"), world->Url("/2/"), world->Url("/3/")});
    EXPECT_FALSE(client->GetRequestNBWS("ping", nullptr, nullptr));
    EXPECT_FALSE(client->Success());
    // After all three return 503, the index stands one past the last entry, and each entry was
    // asked exactly once.
    EXPECT_EQ(client->CurrentIndex(), 3);
    for (const char* endpoint : {"1", "2", "3"}) EXPECT_EQ(asked(endpoint), 1) << endpoint;
    client->GetRequestNBWS("ping", nullptr, nullptr);
    // A new call after a failed round starts again at entry 0, so "/1/ping" has now been asked
    // twice.
    EXPECT_EQ(asked("1"), 2);  // a new round starts at the first

    // A client error ends the round at once.
    auto stop = Client({world->Url("/missing/"), world->Url("/spare/")});
    EXPECT_FALSE(stop->GetRequestNBWS("ping", nullptr, nullptr));
    EXPECT_EQ(stop->CurrentIndex(), 0);
    EXPECT_EQ(asked("spare"), 0);

    // An informational final status counts as success, like 2xx. Status 99
    // and 600 are unknown and go on.
    for (const char* status : {"99", "600"}) {
        SCOPED_TRACE(status);
        auto client2 = Client({world->Url(QStringLiteral("/%1/").arg(QLatin1String(status))), world->Url("/next/")});
        EXPECT_TRUE(client2->GetRequestNBWS("ping", nullptr, nullptr));
        EXPECT_EQ(client2->CurrentIndex(), 1);
    }
}

TEST_F(WebClientTest, RedirectsBecomeEntriesWithinBounds) {
    auto target = Serve({{"/moved/ping", Route(200, R"({"moved":true})")}});
    auto spare = Serve({{"*", Route(200, R"({"spare":true})")}});

    auto e1 = Serve({{"/ping", Redirect(target->Url("/moved/"))}});
    // The Location target is inserted into the list right after the redirecting entry, and the
    // index points at it.
    auto client = Client({e1->Url("/"), spare->Url("/")});
    const CNamedValuesRef moved = client->GetRequestNBWS("ping", nullptr, nullptr);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->Exists("moved"));
    EXPECT_EQ(client->URLs(), (QStringList{e1->Url("/"), target->Url("/moved/"), spare->Url("/")}));
    EXPECT_EQ(client->CurrentIndex(), 1);

    // A Location that leaves https, or equals the entry, is not taken.
    for (const QString& location : {QStringLiteral("http://127.0.0.1:1/x/"), QString()}) {
        auto self =
            Serve({{"/ping", Redirect(location.isEmpty() ? QStringLiteral("https://127.0.0.1:{port}/") : location)}});
        auto c = Client({self->Url("/"), spare->Url("/")});
        const CNamedValuesRef answer = c->GetRequestNBWS("ping", nullptr, nullptr);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->Exists("spare"));
        EXPECT_EQ(c->URLs().size(), 2);
    }

    // Two places sending each other back and forth end after five insertions.
    auto pingPong = Serve(
        {{"/a/ping", Redirect("https://127.0.0.1:{port}/b/")}, {"/b/ping", Redirect("https://127.0.0.1:{port}/a/")}});
    // Each hop adds one entry and one request, so the loop stops once kMaxRedirects entries have
    // been inserted.
    auto loop = Client({pingPong->Url("/a/")});
    EXPECT_FALSE(loop->GetRequestNBWS("ping", nullptr, nullptr));
    EXPECT_EQ(loop->URLs().size(), 1 + NBWebClient::kMaxRedirects);
    EXPECT_EQ(pingPong->Requests().size(), 1 + NBWebClient::kMaxRedirects);
}

TEST_F(WebClientTest, RequestsOnTheWire) {
    auto server = Serve({{"*", QJsonObject{{"echo", true}}}});
    // The entry has no trailing '/', yet the path arrives as "/svc/log".
    auto client = Client({server->Url("/svc")});
    CNamedValues parameters;
    parameters.Append("text", "a b", false);
    parameters.Append("to", "x&y", false);
    ASSERT_TRUE(client->GetRequestNBWS("log", &parameters, nullptr));
    QJsonObject request = server->Requests().last();
    EXPECT_EQ(request["path"].toString(), QStringLiteral("/svc/log"));
    EXPECT_EQ(request["query"].toString(), QStringLiteral("text=a%20b&to=x%26y"));
    // Without a token, no Authorization header is sent.
    EXPECT_EQ(HttpTestServer::Header(request, "Authorization"), QString());
    const QString log = eoApp.Lines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral(" WS GET: ") + server->Url("/svc/log")));
    // The log line names the URL without its query, so parameter values stay out of the log.
    EXPECT_FALSE(log.contains(QStringLiteral("text=")));

    // POST: "ServiceVersion" in front, unless the caller has one.
    CNamedValues values;
    values.Append("name", "x", false);
    // The caller's values are changed: "ServiceVersion" 7 is placed at index 0 of the object
    // itself.
    ASSERT_TRUE(client->PostRequestNBWS_JSON("mail", &values, nullptr));
    EXPECT_EQ(server->Requests().last()["body"].toString(), QStringLiteral(R"({"ServiceVersion":7,"name":"x"})"));
    EXPECT_EQ(values.Name(0), QStringLiteral("ServiceVersion"));
    CNamedValues own;
    own.Append("name", "y", false);
    own.Append("ServiceVersion", qint64(2), false);
    ASSERT_TRUE(client->PostRequestNBWS_JSON("mail", &own, nullptr));
    // A caller-supplied ServiceVersion is kept at its own place and value.
    EXPECT_EQ(server->Requests().last()["body"].toString(), QStringLiteral(R"({"name":"y","ServiceVersion":2})"));
    // An empty method name or null values are refused without sending, so the total stays at one
    // GET and two POSTs.
    EXPECT_FALSE(client->PostRequestNBWS_JSON("", &own, nullptr));
    EXPECT_FALSE(client->PostRequestNBWS_JSON("mail", nullptr, nullptr));
    EXPECT_EQ(server->Requests().size(), 3);
}

TEST_F(WebClientTest, BearerTokenOnlyForTheEndpointsHost) {
    auto other = Serve({{"*", QJsonObject{{"echo", true}}}});
    // "localhost" is another host than 127.0.0.1 (the certificate names both).
    const QString elsewhere = QStringLiteral("https://localhost:%1/other/").arg(other->Port());
    auto server = Serve({{"/v1/ping", QJsonObject{{"echo", true}}}, {"/v1/away", Redirect(elsewhere)}});
    // The token is built from the claims {"iss":"x"} and the key "secret"; the header must carry
    // its ToString form.
    CJWT token(std::make_shared<CJWT::JSON>(CJWT::JSON::parse(R"({"iss":"x"})")), "secret");
    auto client = Client({server->Url("/v1/")});

    ASSERT_TRUE(client->GetRequestNBWS("ping", nullptr, &token));
    EXPECT_EQ(HttpTestServer::Header(server->Requests().last(), "Authorization"),
              QStringLiteral("Bearer ") + token.ToString());

    // The redirect to another host is followed, but the bearer header is not sent there.
    ASSERT_TRUE(client->GetRequestNBWS("away", nullptr, &token));
    ASSERT_EQ(other->Requests().size(), 1);
    EXPECT_EQ(other->Requests().last()["path"].toString(), QStringLiteral("/other/away"));
    EXPECT_EQ(HttpTestServer::Header(other->Requests().last(), "Authorization"), QString());
}

TEST_F(WebClientTest, ServiceLoginGoesOnlyToTheApiHostsOwnPort) {
    // Two peers on one address: the api host is configured with its port.
    auto api = Serve({{"*", QJsonObject{{"echo", true}}}});
    auto other = Serve({{"*", QJsonObject{{"echo", true}}}});
    eoApp.eoSettings->SetAsString(QString::fromLatin1(NBUpdateService::kHost1),
                                  QStringLiteral("127.0.0.1:%1").arg(api->Port()));
    // Username, password and basic mode are set under these setting keys; the expected header
    // value is compared as a literal.
    eoApp.eoSettings->SetAsString(QStringLiteral("http=username="), QStringLiteral("lehrer"));
    eoApp.eoSettings->SetAsString(QStringLiteral("http=password="), QStringLiteral("geheim"));
    eoApp.eoSettings->SetAsString(QStringLiteral("http=auth="), QStringLiteral("basic"));
    // Both servers share the address 127.0.0.1. Only the one whose port matches the kHost1 setting
    // gets the Basic header.
    for (const auto& [server, login] : {std::pair{api.get(), true}, std::pair{other.get(), false}}) {
        SCOPED_TRACE(login ? "api host" : "another port");
        auto client = Client({server->Url("/v1/")});
        ASSERT_TRUE(client->GetRequestNBWS("ping", nullptr, nullptr)) << client->ErrorMessageAndNumber().toStdString();
        EXPECT_EQ(HttpTestServer::Header(server->Requests().last(), "Authorization"),
                  login ? QStringLiteral("Basic bGVocmVyOmdlaGVpbQ==") : QString());
    }
}

TEST_F(WebClientTest, ErrorTexts) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool post;
        const char* wsMessage;
        const char* error;
    } cases[] = {
        {"message POST", 401, R"({"message":"Denied","exceptionMessage":"Expired"})", true, "Denied (Expired)",
         "Denied (Expired) (401)"},
        {"message GET", 401, R"({"message":"Denied","exceptionMessage":"Expired"})", false, "Denied (Expired)",
         "Denied (Expired) (0)"},
        {"errorMessage with code", 400, R"({"errorMessage":"No such user","error":17})", true, "No such user (17)",
         "No such user (17) (400)"},
        {"errorMessage code 0", 400, R"({"errorMessage":"No such user","error":0})", true, "No such user",
         "No such user (400)"},
        {"both", 400, R"({"message":"First","errorMessage":"Second"})", true, "First", "First (400)"},
        // Codes beyond the integer range stop at its ends.
        {"code 1e300", 400, R"({"errorMessage":"x","error":1e300})", true, "x (9223372036854775807)",
         "x (9223372036854775807) (400)"},
        {"code -1e300", 400, R"({"errorMessage":"x","error":-1e300})", true, "x (-9223372036854775808)",
         "x (-9223372036854775808) (400)"},
        {"code above Int64", 400, R"({"errorMessage":"x","error":18446744073709551615})", true,
         "x (9223372036854775807)", "x (9223372036854775807) (400)"},
        {"code 2.9", 400, R"({"errorMessage":"x","error":-2.9})", true, "x (-2)", "x (-2) (400)"},
    };
    auto server = Serve(TableRoutes(cases, QStringLiteral("x")));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        auto client = Client({server->Url(QStringLiteral("/%1/").arg(i))});
        CNamedValues values;
        EXPECT_FALSE(c.post ? client->PostRequestNBWS_JSON("x", &values, nullptr)
                            : client->GetRequestNBWS("x", nullptr, nullptr));
        EXPECT_TRUE(client->HasError());
        EXPECT_EQ(client->WSErrorMessage, QString::fromLatin1(c.wsMessage));
        EXPECT_EQ(client->GetError(), QString::fromLatin1(c.error));
        EXPECT_FALSE(client->HasSSLError());
    }

    auto plain = Serve({{"*", Route(500, R"({"other":1})")}});
    auto client = Client({plain->Url("/")});
    CNamedValues values;
    EXPECT_FALSE(client->PostRequestNBWS_JSON("x", &values, nullptr));
    EXPECT_EQ(client->HTTPError, 500);
    // Without known error fields, the message is the status, the body, a newline and "Header: "
    // with the raw response header, followed by " (0)".
    EXPECT_TRUE(client->GetError().startsWith(QStringLiteral("500 {\"other\":1}\nHeader: HTTP/1.")));
    EXPECT_TRUE(client->GetError().endsWith(QStringLiteral(" (0)")));

    auto broken = Serve({{"*", Route(200, "{not json")}});
    auto client2 = Client({broken->Url("/")});
    EXPECT_FALSE(client2->GetRequestNBWS("x", nullptr, nullptr));
    // A body that does not parse gives "Could not load JSON: ", a newline, the body and " (0)".
    EXPECT_EQ(client2->GetError(), QStringLiteral("Could not load JSON: \n{not json (0)"));

    auto html = Serve({{"*", Route(200, "<html/>", "text/html")}});
    auto client3 = Client({html->Url("/")});
    // A non-JSON content type makes the call fail without setting an error.
    EXPECT_FALSE(client3->GetRequestNBWS("x", nullptr, nullptr));
    EXPECT_FALSE(client3->HasError());
}

TEST_F(WebClientTest, CertificateFailuresAreTold) {
    // A certificate for the wrong host sets both the error and the SSL flag.
    auto wrongHost = Serve({{"*", Route(200, "{}")}}, &gCertificates->WrongHost);
    auto client = Client({wrongHost->Url("/")});
    EXPECT_FALSE(client->GetRequestNBWS("x", nullptr, nullptr));
    EXPECT_TRUE(client->HasError());
    EXPECT_TRUE(client->HasSSLError());

    // A refused port is an error but not an SSL error.
    auto refused = Client({Refused()});
    EXPECT_FALSE(refused->GetRequestNBWS("x", nullptr, nullptr));
    EXPECT_TRUE(refused->HasError());
    EXPECT_FALSE(refused->HasSSLError());
}

TEST_F(WebClientTest, AnswersAreBoundedInSizeAndDepth) {
    // Objects and arrays count alike; 64 levels are read, 65 refused.
    auto nested = [](int levels) {
        QString text;
        // Levels alternate between object and array. Example: 3 gives {"a":[{}]}, built as '{"a":'
        // then '[', then '{}', then ']' and '}'.
        for (int i = 1; i < levels; ++i) text += i % 2 ? QStringLiteral("{\"a\":") : QStringLiteral("[");
        text += levels % 2 ? QStringLiteral("{}") : QStringLiteral("[]");
        for (int i = levels - 1; i >= 1; --i) text += i % 2 ? QLatin1Char('}') : QLatin1Char(']');
        return text;
    };
    const qint64 limit = NBWebClient::kMaxAnswerBytes;
    auto server = Serve({
        {"/v1/deep64", Route(200, nested(64))},
        {"/v1/deep65", Route(200, nested(65))},
        {"/v1/full", QJsonObject{{"size", double(limit)}, {"content_type", "application/json"}}},
        {"/v1/over", QJsonObject{{"size", double(limit + 1)}, {"content_type", "application/json"}}},
    });
    auto client = Client({server->Url("/v1/")});
    EXPECT_TRUE(client->GetRequestNBWS("deep64", nullptr, nullptr));
    EXPECT_FALSE(client->HasError()) << client->GetError().toStdString();

    EXPECT_FALSE(client->GetRequestNBWS("deep65", nullptr, nullptr));
    EXPECT_EQ(client->GetError(), QStringLiteral("Das JSON der Antwort ist tiefer als 64 Ebenen verschachtelt. (0)"));

    // Exactly the limit arrives (and is no JSON); one byte more ends the
    // transfer, and the endpoint counts as failed.
    EXPECT_FALSE(client->GetRequestNBWS("full", nullptr, nullptr));
    EXPECT_TRUE(client->GetError().startsWith(QStringLiteral("Could not load JSON: \n")));
    EXPECT_FALSE(client->GetRequestNBWS("over", nullptr, nullptr));
    // Going over the limit aborts the transfer with error number 23, and the entry counts as
    // failed, so Success is false.
    EXPECT_EQ(client->GetError(), QStringLiteral("Die Antwort ist größer als 8 MiB und wurde abgebrochen. (23)"));
    EXPECT_FALSE(client->Success());
}

// ---- Envelope -------------------------------------------------------------------

QString Envelope(const QString& inner) {
    // Unlike the answer built for the update-service tests, this one carries version="1" on
    // serviceData.
    return QString::fromStdString(TransportProtocol::JSON{
        {"version", 1},
        {"data", modWeb::EncodeBase64Web("<r><serviceData version=\"1\">" + inner + "</serviceData></r>")
                     .toStdString()}}.dump());
}

// An answer whose "data" carries the text as it is.
QString DataOnly(const QString& xml) {
    // No "version" key is written; only "data" is present, holding the given text without any
    // wrapping.
    TransportProtocol::JSON answer = TransportProtocol::JSON::object();
    answer["data"] = modWeb::EncodeBase64Web(xml).toStdString();
    return QString::fromStdString(answer.dump());
}

// A document of that many element levels: root, service data, then <a>s.
QString Levels(int levels) {
    // Example: Levels(4) gives <r><serviceData><a><a></a></a></serviceData></r>, which is four
    // element levels.
    return QStringLiteral("<r><serviceData>") + QStringLiteral("<a>").repeated(levels - 2) +
           QStringLiteral("</a>").repeated(levels - 2) + QStringLiteral("</serviceData></r>");
}

TEST_F(WebClientTest, EnvelopeRoundTrip) {
    auto server =
        Serve({{"/v1/update", Route(200, Envelope("<state>OK</state><list><item>a</item><item>b</item></list>"))}});
    auto client = Client({server->Url("/v1/")});
    CNamedValues values;
    values.Append("greeting", "Hello & welcome", false);
    values.Append("bell", QString(QString("ring") + QChar(0x07) + "bell"), false);
    const CNamedValuesRef answer = client->PostRequestNBWS_TP("update", 1, &values, nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Value("state").StringValue(), QStringLiteral("OK"));
    // Repeated <item> children under <list> are read as an array.
    EXPECT_TRUE(answer->Value("list").IsArray());

    const QString body = server->Requests().last()["body"].toString();
    ASSERT_TRUE(body.startsWith(QStringLiteral(R"({"version":1,"data":")")) && body.endsWith("\"}"))
        << body.toStdString();
    // The fixed prefix {"version":1,"data":" is 21 characters and the closing "} is 2, so mid(21,
    // size-23) leaves only the encoded data.
    const QString data = body.mid(21, body.size() - 23);
    // The request XML has a declaration and a norbekWebServices root, '&' is escaped as &amp;, and
    // the 0x07 control character is sent as '?'.
    EXPECT_EQ(modWeb::DecodeBase64Web(data).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<norbekWebServices><serviceData version=\"1\">"
                          "<greeting>Hello &amp; welcome</greeting><bell>ring?bell</bell></serviceData>"
                          "</norbekWebServices>"));
}

TEST_F(WebClientTest, EnvelopeFailures) {
    const QString noFile = modWeb::EncodeBase64Web(QStringLiteral("No file"));
    struct Case {
        const char* name;
        int status;
        QString body;
        bool hasError;
        QString error;
    } cases[] = {
        {"service error", 400, Envelope("<errorMessage>" + noFile + "</errorMessage><state>FAILED</state>"), true,
         "No file (FAILED) (400)"},
        {"no XML", 200, DataOnly("<a><b>"), true, "Could not load XML (0)"},
        {"no data", 200, R"({"version":1})", false, ""},
        {"no service data", 200, DataOnly("<r/>"), false, ""},
        {"65 levels", 200, DataOnly(Levels(65)), true, "Das XML der Antwort ist tiefer als 64 Ebenen verschachtelt. (0)"},
    };
    auto answers = Serve(TableRoutes(cases, QStringLiteral("update")));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        auto client = Client({answers->Url(QStringLiteral("/%1/").arg(i))});
        CNamedValues values;
        EXPECT_FALSE(client->PostRequestNBWS_TP("update", 1, &values, nullptr));
        EXPECT_EQ(client->HasError(), c.hasError);
        EXPECT_EQ(client->GetError(), c.error);
    }

    auto deepest = Serve({{"*", Route(200, DataOnly(Levels(64)))}});
    auto reader = Client({deepest->Url("/")});
    CNamedValues none;
    // 64 levels are still read, and the first name of the answer is the outer <a> below
    // serviceData.
    const CNamedValuesRef read = reader->PostRequestNBWS_TP("update", 1, &none, nullptr);
    ASSERT_TRUE(read) << reader->GetError().toStdString();
    EXPECT_EQ(read->Name(0), QStringLiteral("a"));

    // A value the envelope cannot carry fails before anything is sent.
    auto server = Serve({{"*", Route(200, Envelope("<state>OK</state>"))}});
    auto client = Client({server->Url("/")});
    // "" and "1st" are not valid XML element names, so the request fails before it is sent and the
    // server counts no requests.
    for (const char* name : {"", "1st"}) {
        SCOPED_TRACE(name);
        CNamedValues values;
        values.Append("first", "1", false);
        values.Append(name, "2", false);
        EXPECT_FALSE(client->PostRequestNBWS_TP("update", 1, &values, nullptr));
        EXPECT_TRUE(client->HasError());
        EXPECT_FALSE(client->GetError().isEmpty());
    }
    EXPECT_EQ(server->Requests().size(), 0);
}

}  // namespace
