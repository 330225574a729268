#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "ServicesTestSupport.h"
#include "ServicesWorld.h"
#include "net/services/NBAuthService.h"
#include "net/services/NBWebClient.h"
#include "net/services/modWeb.h"
#include "system/modCrypt.h"

namespace {

using JSON = CJWT::JSON;

// Written as test.key in SetUp and registered with modCrypt. The credentials pass through
// modCrypt::PwdToSettingsvalue while it is registered.
const char* const kKeyFile =
    "code=54657374313233\nkey_index=12\ndefault_index=3\nseed_letter=51\nseed_code_1=66\nseed_factor=11\n"
    "seed_code_2=75\nkey_infix=2A2D\nkey_suffix=7E\n";
const QString kUser = QStringLiteral("schule-42");
const QString kPassword = QStringLiteral("Geheim!Wort§1");

// The login stand-in (login_server.py) on 127.0.0.1 with a behaviour of the test.
class LoginStandIn {
public:
    // The service's private key is passed both as the server's signing key and as the token key,
    // so nonce answers and tokens verify with the same public key.
    bool Start(const QString& cert, const QString& key, const ServicesTest::KeyPair& service,
               const QJsonObject& behaviour) {
        // The behaviour file is written before the process starts, so the very first request
        // already sees the behaviour.
        const QString behaviourFile = eoDir.filePath("behaviour.json");
        SetBehaviour(behaviour);
        // The script's stderr goes to the test output, so its errors show up next to the failing
        // test.
        eoProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        eoProcess.start("python3",
                        {ServicesTest::SourceFile("login_server.py"), "--cert", cert, "--key", key, "--key-of-service",
                         service.PrivatePath, "--token-key", service.PrivatePath, "--user", kUser, "--password",
                         kPassword, "--log", eoDir.filePath("log"), "--behaviour", behaviourFile});
        // Reads until a full line arrives or 20 s pass. Each wait is bounded by the time left and
        // is at least 1 ms, so it is never called with zero.
        QDeadlineTimer deadline(20000);
        QByteArray line;
        while (!deadline.hasExpired() && !line.endsWith('\n') &&
               eoProcess.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            line += eoProcess.readLine();
        // Anything other than a "READY <port>" line leaves the port at 0, and Start then returns
        // false.
        eiPort = line.startsWith("READY ") ? line.mid(6).trimmed().toInt() : 0;
        return eiPort > 0;
    }
    // Closes the script's stdin and waits up to 5 s for it to end, then kills it and waits again.
    ~LoginStandIn() {
        eoProcess.closeWriteChannel();
        if (!eoProcess.waitForFinished(5000)) {
            eoProcess.kill();
            eoProcess.waitForFinished(5000);
        }
    }
    int Port() const { return eiPort; }
    // Takes effect with the next request.
    void SetBehaviour(const QJsonObject& behaviour) {
        TestSupport::WriteFile(eoDir.filePath("behaviour.json"), QJsonDocument(behaviour).toJson());
    }
    QList<QJsonObject> Requests() const {
        QList<QJsonObject> requests;
        // One JSON object per non-empty log line. A line that doesn't parse becomes an empty
        // object.
        for (const QByteArray& line : TestSupport::ReadFile(eoDir.filePath("log")).split('\n'))
            if (!line.trimmed().isEmpty())
                requests << QJsonDocument::fromJson(line).object();
        return requests;
    }

private:
    QTemporaryDir eoDir;
    QProcess eoProcess;
    int eiPort = 0;
};

class AuthTest : public ServicesWorld {
protected:
    static void SetUpTestSuite() {
        // The base setup runs first, so the certificates exist before the key pairs are made.
        ServicesWorld::SetUpTestSuite();
        gKeys = new QTemporaryDir;
        gService = new ServicesTest::KeyPair(ServicesTest::MakeKeyPair(*gKeys, "service").value());
        gOther = new ServicesTest::KeyPair(ServicesTest::MakeKeyPair(*gKeys, "other").value());
    }
    static void TearDownTestSuite() {
        delete gService;
        delete gOther;
        delete gKeys;
        ServicesWorld::TearDownTestSuite();
    }
    void SetUp() override {
        ServicesWorld::SetUp();
        // Each test writes and registers its own key file, and TearDown unregisters it so later
        // tests don't see it.
        TestSupport::WriteFile(eoDir.filePath("test.key"), kKeyFile);
        modCrypt::SetKeyFile(eoDir.filePath("test.key"));
        // The key folder holds the answering host's key; its parent a key that
        // a path like "../x" would reach.
        QDir(eoDir.path()).mkdir("keys");
        TestSupport::WriteFile(KeyFolder() + "/127.0.0.1.pub", gService->PublicPem);
        // A copy of the service key one level above the key folder. An issuer like "../x" would
        // reach it if names could leave the folder, and the failure cases expect them not to.
        TestSupport::WriteFile(eoDir.filePath("x.pub"), gService->PublicPem);
    }
    void TearDown() override { modCrypt::SetKeyFile(QString()); }

    QString KeyFolder() const { return eoDir.filePath("keys"); }

    // A login client of the "test" environment pointed at the stand-in.
    std::unique_ptr<NBAuthService> Client(const LoginStandIn& standIn, const QString& user = kUser,
                                          const QString& password = kPassword) {
        eoApp.eoSettings->SetAsString(QString::fromLatin1(NBAuthService::kHostStage),
                                      QStringLiteral("127.0.0.1:%1").arg(standIn.Port()));
        auto client = std::make_unique<NBAuthService>(20, "test");
        client->SetCredentials(modCrypt::PwdToSettingsvalue(user), modCrypt::PwdToSettingsvalue(password));
        client->SetPublicKeyPath(FolderItem(KeyFolder()));
        return client;
    }
    std::unique_ptr<LoginStandIn> StandIn(const QJsonObject& behaviour = {}) {
        auto standIn = std::make_unique<LoginStandIn>();
        EXPECT_TRUE(standIn->Start(gCertificates->Good.Cert, gCertificates->Good.Key, *gService, behaviour));
        return standIn;
    }

    static inline QTemporaryDir* gKeys = nullptr;
    static inline ServicesTest::KeyPair* gService = nullptr;
    static inline ServicesTest::KeyPair* gOther = nullptr;
    QTemporaryDir eoDir;
};

TEST_F(AuthTest, FullLoginAndTheTokenKept) {
    auto standIn = StandIn();
    auto client = Client(*standIn);
    const CJWTRef token = client->GetAuthToken();
    ASSERT_TRUE(token) << client->ErrorMessage.toStdString();
    EXPECT_TRUE(token->IsValid());
    EXPECT_EQ(token->HashAlgorithm, QStringLiteral("RS256"));

    const QList<QJsonObject> requests = standIn->Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0]["path"].toString(), QStringLiteral("/v1/nonce"));
    EXPECT_EQ(requests[1]["path"].toString(), QStringLiteral("/v1/token"));
    EXPECT_TRUE(requests[1]["auth_ok"].toBool());
    // Neither request carries an Authorization header.
    for (const QJsonObject& request : requests)
        EXPECT_EQ(TestSupport::HttpTestServer::Header(request, "Authorization"), QString());

    // The auth data as sent: member order and the hash of the two nonces and
    // the address.
    const QString authText = requests[1]["auth_data"].toString();
    const JSON auth = JSON::parse(authText.toStdString());
    std::vector<std::string> names;
    for (const auto& item : auth.items()) names.push_back(item.key());
    // The members of the auth data must arrive in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Username", "Password", "ServerNonce", "ClientNonce", "IssueDateTime",
                                               "Hash"}));
    const std::string joined =
        auth["ServerNonce"].get<std::string>() + auth["ClientNonce"].get<std::string>() + "127.0.0.1";
    EXPECT_EQ(auth["Hash"].get<std::string>(),
              modCrypt::SHA256NB(QByteArray::fromStdString(joined), true).toStdString());
    // No spaces, so the auth data is sent as compact JSON.
    EXPECT_FALSE(authText.contains(' '));

    // The held token serves the next call without a request.
    EXPECT_EQ(client->GetAuthToken(), token);
    EXPECT_EQ(standIn->Requests().size(), 2);

    // No secret in the log: not the password, the nonce, the hash, the auth
    // data nor the token.
    const QString log = eoApp.Lines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("AUTH Request Token...")));
    // Checks that none of these secrets appears anywhere in the collected log.
    for (const QString& secret :
         {kPassword, QString::fromStdString(auth["ServerNonce"].get<std::string>()),
          QString::fromStdString(auth["Hash"].get<std::string>()), authText, token->ToString(), token->Signature}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(log.contains(secret));
    }
}

TEST_F(AuthTest, LoginFailuresWithTheirReasons) {
    const QString b64 = modWeb::EncodeBase64URL(QStringLiteral("{bad"));
    struct Case {
        const char* name;
        QJsonObject behaviour;
        QString message;  // a prefix where the rest varies
        bool exact;
    } cases[] = {
        {"no nonce", {{"omit", QJsonArray{"ServerNonce"}}}, "Could not get nonce from server: No server nonce", true},
        {"no signature",
         {{"omit", QJsonArray{"ServerSignature"}}},
         "Could not get nonce from server: No server signature",
         true},
        {"no address",
         {{"omit", QJsonArray{"ClientAddress"}}},
         "Could not get nonce from server: No client ip address",
         true},
        {"no time",
         {{"omit", QJsonArray{"ServerDateTime"}}},
         "Could not get nonce from server: No server date time",
         true},
        {"other signing key",
         {{"sign_with", gOther->PrivatePath}},
         "Could not get nonce from server: Signature not valid: ",
         false},
        {"two segments", {{"token_text", "a.b"}}, "JWT not valid: ", true},
        {"quote at one end", {{"token_text", "\"{token}"}}, "JWT not valid: Header is not Base64url", true},
        {"header no JSON",
         {{"token_text", QString(b64 + ".e30.c2ln")}},
         "JWT not valid: Header is not valid JSON",
         true},
        {"issuer ../x", {{"issuer", "../x"}}, "No shared secret or public key found for ../x", true},
        {"issuer a/b", {{"issuer", "a/b"}}, "No shared secret or public key found for a/b", true},
        {"issuer ..", {{"issuer", ".."}}, "No shared secret or public key found for ..", true},
        {"issuer without key", {{"issuer", "elsewhere:1"}}, "No shared secret or public key found for elsewhere", true},
        {"expired", {{"exp_in", -100}}, "Time not valid: Token expired on ", false},
    };
    auto standIn = StandIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn->SetBehaviour(c.behaviour);
        auto client = Client(*standIn);
        EXPECT_FALSE(client->GetAuthToken());
        // Cases marked non-exact compare only the prefix, because the rest of the message varies.
        if (c.exact)
            EXPECT_EQ(client->ErrorMessage, c.message);
        else
            EXPECT_TRUE(client->ErrorMessage.startsWith(c.message)) << client->ErrorMessage.toStdString();
    }
}

TEST_F(AuthTest, CredentialsKeysAndClock) {
    auto standIn = StandIn({{"clock_offset", 90}});
    {
        auto client = Client(*standIn, kUser, "falsch");
        EXPECT_FALSE(client->GetAuthToken());
        EXPECT_EQ(client->ErrorMessage, QStringLiteral("WSError: Denied (wrong credentials) (401)"));
    }
    {
        auto client = Client(*standIn, kUser, QString());
        const qsizetype before = standIn->Requests().size();
        EXPECT_FALSE(client->GetAuthToken());
        EXPECT_EQ(client->ErrorMessage, QStringLiteral("No username and/or password"));
        EXPECT_EQ(standIn->Requests().size(), before);
    }
    {
        // Auth data longer than the 2048-bit key carries.
        auto client = Client(*standIn, QString(300, 'u'));
        EXPECT_FALSE(client->GetAuthToken());
        EXPECT_EQ(client->ErrorMessage, QStringLiteral("Could not encrypt auth data"));
    }
    {
        // The server's clock runs 90 s ahead: measured, sent and used.
        auto client = Client(*standIn);
        ASSERT_TRUE(client->GetAuthToken()) << client->ErrorMessage.toStdString();
        // The measured clock difference is within 2 s of the configured 90.
        EXPECT_NEAR(double(client->ServerDateTimeDiff()), 90, 2);
        const JSON auth = JSON::parse(standIn->Requests().last()["auth_data"].toString().toStdString());
        const DateRef issued =
            modWeb::ISO8601UTCToDate(QString::fromStdString(auth["IssueDateTime"].get<std::string>()));
        ASSERT_TRUE(issued);
        // The IssueDateTime sent is shifted to the server's clock, about 90 s ahead of local UTC.
        EXPECT_NEAR(issued->UnixSeconds() - modWeb::GetDateTimeUTC(0)->UnixSeconds(), 90, 3);
    }
    {
        // Without a key file for the answering host no token is asked for; a
        // key set in the client serves every host.
        auto client = Client(*standIn);
        // The new key folder doesn't exist, so no key is found for the answering host and the
        // nonce answer can't be verified.
        client->SetPublicKeyPath(FolderItem(eoDir.path() + "/none"));
        EXPECT_FALSE(client->GetAuthToken());
        EXPECT_EQ(client->ErrorMessage,
                  QStringLiteral("Could not get nonce from server: No public key found for 127.0.0.1"));
        // A key set directly on the client is used instead of the folder lookup, and the login
        // then succeeds.
        client->SetPublicKey(QString::fromLatin1(gService->PublicPem));
        EXPECT_TRUE(client->GetAuthToken()) << client->ErrorMessage.toStdString();
    }
}

TEST_F(AuthTest, SharedSecretTokens) {
    // An HS256 token of an issuer without RSA key: the secret decides; once a
    // key file of the issuer exists, the key decides and the HMAC token fails.
    const QString secret = QStringLiteral("shared-test-secret");
    CJWT hs(std::make_shared<JSON>(JSON::parse(R"({"iss":"hs-issuer","exp":4102444800})")), secret);
    auto standIn = StandIn({{"token_text", hs.ToString()}});

    auto client = Client(*standIn);
    client->SetSharedSecret(secret);
    EXPECT_TRUE(client->GetAuthToken()) << client->ErrorMessage.toStdString();

    auto wrong = Client(*standIn);
    wrong->SetSharedSecret(secret + "x");
    EXPECT_FALSE(wrong->GetAuthToken());
    EXPECT_EQ(wrong->ErrorMessage,
              QStringLiteral("Signature not valid: Secret not correct or no valid signature type."));

    // Once "hs-issuer.pub" exists in the key folder, the key decides, and the same correct secret
    // no longer gets the HMAC token accepted.
    TestSupport::WriteFile(KeyFolder() + "/hs-issuer.pub", gService->PublicPem);
    auto both = Client(*standIn);
    both->SetSharedSecret(secret);
    EXPECT_FALSE(both->GetAuthToken());
    EXPECT_EQ(both->ErrorMessage,
              QStringLiteral("Signature not valid: Secret not correct or no valid signature type."));
}

TEST(AuthRules, EndpointsAndKeyFileNames) {
    struct Case {
        const char* environment;
        QStringList entries;
    } cases[] = {
        {"PRODUCTION", {"https://auth1.pedavo.example/v1/", "https://auth2.pedavo.example/v1/"}},
        {"prod", {"https://auth1.pedavo.example/v1/", "https://auth2.pedavo.example/v1/"}},
        {"Beta", {"https://www.pedavo.example/beta/auth/v1/"}},
        {"develop", {"https://auth-test.pedavo.example/v1/"}},
        {"debug", {"https://localhost:63307/v1/"}},
        {"", {"https://localhost:63307/v1/"}},
        {"anything", {"https://localhost:63307/v1/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        // The environment name is matched without regard to case ("PRODUCTION" and "prod" agree).
        // Empty or unknown names fall back to the localhost endpoint.
        EXPECT_EQ(NBAuthService::Endpoints(c.environment), c.entries);
    }
    EXPECT_EQ(NBAuthService::GetURL("h", "svc"), QStringLiteral("https://h/svc/v1/"));
    // A service of "/" adds no path segment, so only "/v1/" follows the host.
    EXPECT_EQ(NBAuthService::GetURL("h", "/"), QStringLiteral("https://h/v1/"));

    struct Name {
        const char* host;
        bool allowed;
    } names[] = {{"auth.example", true}, {"127.0.0.1", true}, {"a-b.c", true}, {"", false},
                 {"..", false},          {"../x", false},     {"a/b", false},  {".hidden", false},
                 {"a..b", false},        {"a b", false},      {"a\\b", false}, {"ä.example", false}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.host);
        EXPECT_EQ(NBAuthService::KeyFileNameAllowed(QString::fromUtf8(n.host)), n.allowed);
    }
}

}  // namespace
