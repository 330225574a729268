/*
 * Obtains, checks and caches a signed auth token from a web service in a fixed order. RequestNonce
 * fetches a server-signed time, nonce and client address and verifies that signature with a host
 * public key. RequestToken then sends RSA-encrypted credentials tied to that nonce and parses the
 * JWT that comes back. VerifyAuthToken and VerifyTime check the token before GetAuthToken hands it
 * out. The clock offset, nonce and address found in the first step are state the second step
 * needs, so the order cannot change. Failures return false or null and leave a reason in
 * ErrorMessage.
 */
#include "net/services/NBAuthService.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <exception>

#include "app/interfaces/AppAccess.h"
#include "core/text/modKeys.h"
#include "core/values/modJSON.h"
#include "net/services/NBWebClient.h"
#include "net/services/ServiceEndpoints.h"
#include "net/services/modWeb.h"
#include "system/PathTokens.h"
#include "system/modCrypt.h"
#include "system/modRSA.h"

namespace {

// Does nothing while no application object is available.
void AppLog(const QString& text) {
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

// Overwrites a plain secret before it is dropped.
void Wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

// A key file is at most this large; anything bigger is no PEM key.
constexpr qint64 kMaxKeyFileSize = 64 * 1024;

}  // namespace

// If the client constructor throws, eoWebClient stays null. Every request method checks for that
// and fails, and the reason remains in ErrorMessage.
NBAuthService::NBAuthService(qint64 timeout, const QString& environment) : esEnvironment(environment) {
    try {
        eoWebClient = std::make_unique<NBWebClient>(Endpoints(environment), 1, timeout);
    } catch (const std::exception& error) {
        ErrorMessage = QStringLiteral("WSError: ") + QString::fromUtf8(error.what());
    }
}

NBAuthService::~NBAuthService() {
    Wipe(esUsername);
    Wipe(esPassword);
}

QString NBAuthService::GetURL(const QString& host, const QString& path) {
    return ServiceEndpoints::Entry(host, path, 1);
}

QStringList NBAuthService::Endpoints(const QString& environment) {
    using ServiceEndpoints::HostSetting;
    // Production lists two hosts and the other stages one. Local breaks out of the switch and
    // reaches the shared return below, which appends kLocalPort after a colon.
    switch (ServiceEndpoints::StageOf(environment)) {
        case ServiceEndpoints::Stage::Production:
            return {GetURL(HostSetting(kHostProduction1), "/"), GetURL(HostSetting(kHostProduction2), "/")};
        case ServiceEndpoints::Stage::Beta:
            return {GetURL(HostSetting(kHostBeta) + QStringLiteral("/beta/auth"), "/")};
        case ServiceEndpoints::Stage::Test:
            return {GetURL(HostSetting(kHostStage), "/")};
        case ServiceEndpoints::Stage::Local:
            break;
    }
    return {GetURL(HostSetting(kHostLocal) + QLatin1Char(':') + QString::number(kLocalPort), "/")};
}

bool NBAuthService::KeyFileNameAllowed(const QString& host) {
    // Guards a host text before it becomes a file name: only letters, digits, dots and hyphens, no
    // leading dot and no "..". Example: "auth.local" passes, while "../x", ".hidden" and "a/b"
    // fail.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9.-]+$"));
    return !host.isEmpty() && !host.startsWith(QLatin1Char('.')) && !host.contains(QLatin1String("..")) &&
           allowed.match(host).hasMatch();
}

void NBAuthService::SetCredentials(const QString& username, const QString& password) {
    esUsername = username;
    esPassword = password;
}

void NBAuthService::SetPrivateKey(const QString& privateKey, const QString& password) {
    esPrivateKeyStream = privateKey;
    esPrivateKeyPassword = password;
}

void NBAuthService::SetPublicKey(const QString& publicKey) {
    esPublicKeyStream = publicKey;
}

void NBAuthService::SetPublicKeyPath(const FolderItem& folder) {
    eoPublicKeyPath = folder;
}

void NBAuthService::SetSharedSecret(const QString& secret) {
    esSharedSecret = secret;
}

QString NBAuthService::WebClientHost() const {
    // Returns the host text up to the first colon, so "auth.local:8443" gives "auth.local".
    return eoWebClient ? eoWebClient->Host.section(QLatin1Char(':'), 0, 0) : QString();
}

QString NBAuthService::GetPublicKeyStream(const QString& host) {
    // An explicit key text wins over any file. Otherwise the folder defaults to the executable's
    // parent and is stored in eoPublicKeyPath, so later calls skip that lookup. Example: host
    // "auth.local" reads "auth.local.pub" from that folder. A missing, unreadable or oversized
    // file gives an empty text, which callers treat as no key.
    if (!esPublicKeyStream.isEmpty())
        return esPublicKeyStream;
    if (eoPublicKeyPath.IsNull()) {
        const FolderItem bundle = modFiles::FolderItem_Exe();
        eoPublicKeyPath = bundle.Parent();
    }
    if (eoPublicKeyPath.IsNull())
        return QString();
    const QString name = host.isEmpty() ? WebClientHost() : host;
    if (!KeyFileNameAllowed(name))
        return QString();
    QFile file(eoPublicKeyPath.Child(name + QStringLiteral(".pub")).NativePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxKeyFileSize)
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool NBAuthService::CredentialsPresent() const {
    // The stored values are decoded with SettingsvalueToPwd before testing. The plain copies are
    // overwritten as soon as the answer is known.
    QString user = modCrypt::SettingsvalueToPwd(esUsername);
    QString password = modCrypt::SettingsvalueToPwd(esPassword);
    const bool present = !user.isEmpty() && !password.isEmpty();
    Wipe(user);
    Wipe(password);
    return present;
}

CJWTRef NBAuthService::GetAuthToken() {
    if (!eoWebClient)
        return nullptr;
    // A cached token is reused while VerifyTime accepts it; otherwise a full nonce and token round
    // is made. A rejected cache check still leaves its message in ErrorMessage.
    if (eoAuthToken && VerifyTime())
        return eoAuthToken;
    return RequestAuthToken();
}

CJWTRef NBAuthService::RequestAuthToken() {
    AppLog(QStringLiteral("AUTH Request Auth Token..."));
    if (!eoWebClient)
        return nullptr;
    // Credentials are checked before any network call. On a nonce failure, the lower-level reason
    // is kept after the prefix.
    if (!CredentialsPresent()) {
        ErrorMessage = QStringLiteral("No username and/or password");
        return nullptr;
    }
    if (!RequestNonce()) {
        ErrorMessage = QStringLiteral("Could not get nonce from server: ") + ErrorMessage;
        return nullptr;
    }
    if (!RequestToken())
        return nullptr;
    if (!eoAuthToken)
        return nullptr;
    // A token that is already expired by the server-adjusted clock is dropped and not cached.
    if (VerifyTime())
        return eoAuthToken;
    eoAuthToken.reset();
    return nullptr;
}

bool NBAuthService::RequestNonce() {
    AppLog(QStringLiteral("AUTH Request Nonce..."));
    if (!eoWebClient)
        return false;
    // Cleared first so that a failed round never leaves an older nonce for RequestToken to hash.
    esServerNonce.clear();
    const CNamedValuesRef answer = eoWebClient->GetRequestNBWS(QStringLiteral("nonce"), nullptr, nullptr);
    if (!answer || eoWebClient->HasError()) {
        ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
        return false;
    }
    return ProcessNonceResponse(answer.get());
}

bool NBAuthService::ProcessNonceResponse(const CNamedValues* answer) {
    if (!answer)
        return false;
    auto fail = [this](const char* message) {
        ErrorMessage = QString::fromLatin1(message);
        return false;
    };
    // Checks stop at the first missing or invalid field. eiServerDateTimeDiff is updated before
    // the later checks, so it changes even when the response is refused afterwards.
    const QString serverTimeText = answer->Value(QStringLiteral("ServerDateTime")).StringValue();
    if (serverTimeText.isEmpty())
        return fail("No server date time");
    const DateRef serverTime = modWeb::ISO8601UTCToDate(serverTimeText);
    if (!serverTime)
        return fail("No valid ISO8601 date time");
    AppLog(QStringLiteral("Server DateTime: ") + serverTime->SQLDateTime());
    // Server time minus local time in whole seconds, truncated toward zero. Example: server 1000.7
    // and local 990.2 give 10.5, which is stored as 10.
    eiServerDateTimeDiff = qint64(std::trunc(serverTime->UnixSeconds() - modWeb::GetDateTimeUTC(0)->UnixSeconds()));

    esClientIP = answer->Value(QStringLiteral("ClientAddress")).StringValue();
    if (esClientIP.isEmpty())
        return fail("No client ip address");
    AppLog(QStringLiteral("Client IP: ") + esClientIP);
    esServerNonce = answer->Value(QStringLiteral("ServerNonce")).StringValue();
    if (esServerNonce.isEmpty())
        return fail("No server nonce");
    // The nonce goes into the hash of the credentials; it is not logged.
    AppLog(QStringLiteral("Server Nonce received"));
    const QString signature = answer->Value(QStringLiteral("ServerSignature")).StringValue();
    if (signature.isEmpty())
        return fail("No server signature");

    // The signed data is the raw server time text, the nonce and the client address joined without
    // separators. It is checked with SHA-256 against the host key. The signature arrives as
    // standard Base64 and is decoded with Base64DecodeNB, not with the Base64url used for tokens.
    const QString signedData = serverTimeText + esServerNonce + esClientIP;
    const QString key = GetPublicKeyStream(QString());
    if (key.isEmpty()) {
        ErrorMessage = QStringLiteral("No public key found for ") + (eoWebClient ? eoWebClient->Host : QString());
        return false;
    }
    const modRSA::RSAResult verified = modRSA::VerifyData(
        signedData.toUtf8(), modCrypt::Base64DecodeNB(signature.toUtf8()), key.toUtf8(), modRSA::Digest::SHA256);
    if (verified.Ok)
        return true;
    ErrorMessage = QStringLiteral("Signature not valid: ") + signature + QLatin1Char('\n') +
                   QStringLiteral("Signed Data: ") + signedData;
    return false;
}

bool NBAuthService::RequestToken() {
    AppLog(QStringLiteral("AUTH Request Token..."));
    if (!eoWebClient)
        return false;
    eoAuthToken.reset();
    const QString key = GetPublicKeyStream(QString());
    if (key.isEmpty()) {
        ErrorMessage = QStringLiteral("No public key found for ") + eoWebClient->Host;
        return false;
    }
    // The hash covers the server nonce, the new client nonce and the client address, in that
    // order. The issue time uses the local clock shifted by eiServerDateTimeDiff.
    esClientNonce = modKeys::Key_Generate(QString());
    const QString hash =
        QString::fromLatin1(modCrypt::SHA256NB((esServerNonce + esClientNonce + esClientIP).toUtf8(), true));
    const QString issued = modWeb::DateToISO8601UTC(modWeb::GetDateTimeUTC(eiServerDateTimeDiff));

    // The plain credentials exist only inside this block. The serialised JSON and the decoded
    // copies are overwritten after encryption, whether or not it succeeded.
    modRSA::RSAResult cipher;
    {
        QString user = modCrypt::SettingsvalueToPwd(esUsername);
        QString password = modCrypt::SettingsvalueToPwd(esPassword);
        modJSON::JSON authData = modJSON::JSON::object();
        authData["Username"] = user.toStdString();
        authData["Password"] = password.toStdString();
        authData["ServerNonce"] = esServerNonce.toStdString();
        authData["ClientNonce"] = esClientNonce.toStdString();
        authData["IssueDateTime"] = issued.toStdString();
        authData["Hash"] = hash.toStdString();
        std::string text = authData.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        cipher = modRSA::PublicEncrypt(QByteArray::fromStdString(text), key.toUtf8());
        std::fill(text.begin(), text.end(), '\0');
        authData["Password"] = std::string();
        Wipe(user);
        Wipe(password);
    }
    if (!cipher.Ok) {
        ErrorMessage = QStringLiteral("Could not encrypt auth data");
        return false;
    }

    CNamedValues request;
    // The ciphertext is sent as standard Base64 under the name AuthData.
    request.Append(QStringLiteral("AuthData"), QString::fromLatin1(modCrypt::Base64EncodeNB(cipher.Bytes)), false);
    const CNamedValuesRef answer = eoWebClient->PostRequestNBWS_JSON(QStringLiteral("token"), &request, nullptr);
    if (!answer || eoWebClient->HasError()) {
        ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
        return false;
    }
    QString token = answer->Value(QStringLiteral("Token")).StringValue();
    if (token.isEmpty()) {
        ErrorMessage = QStringLiteral("No token in response");
        return false;
    }
    // A token wrapped in one pair of double quotes has them removed before parsing.
    if (token.size() >= 2 && token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"')))
        token = token.mid(1, token.size() - 2);
    // The token is kept only if it verifies. On failure eoAuthToken is reset, so GetAuthToken
    // never hands out an unverified token.
    eoAuthToken = std::make_shared<CJWT>(token);
    if (VerifyAuthToken())
        return true;
    eoAuthToken.reset();
    return false;
}

bool NBAuthService::VerifyAuthToken() {
    AppLog(QStringLiteral("AUTH Verify Auth Token"));
    if (!eoAuthToken)
        return false;
    if (!eoAuthToken->IsValid()) {
        ErrorMessage = QStringLiteral("JWT not valid: ") + eoAuthToken->ErrorMessage;
        return false;
    }
    const QString issuer = eoAuthToken->GetIssuer();
    if (issuer.isEmpty()) {
        ErrorMessage = QStringLiteral("No issuer defined");
        return false;
    }
    // Example: issuer "auth.local:8443" selects the key file "auth.local.pub". An issuer that
    // starts with a colon gives no host and so no key.
    const QString host = issuer.section(QLatin1Char(':'), 0, 0);
    // An issuer's host always names its own key file, never the answering host's.
    const QString key = host.isEmpty() ? QString() : GetPublicKeyStream(host);
    if (esSharedSecret.isEmpty() && key.isEmpty()) {
        ErrorMessage = QStringLiteral("No shared secret or public key found for ") + host;
        return false;
    }
    // When a key file is found, its result replaces the shared-secret result. The shared secret
    // decides only when no key exists for the issuer. Each verifier refuses a token whose alg does
    // not belong to it.
    bool verified = !esSharedSecret.isEmpty() && eoAuthToken->VerifySignature_SharedSecret(esSharedSecret);
    if (!key.isEmpty())
        verified = eoAuthToken->VerifySignature_PublicKey(key);
    if (verified)
        return true;
    ErrorMessage = QStringLiteral("Signature not valid: Secret not correct or no valid signature type.");
    return false;
}

bool NBAuthService::VerifyTime() {
    if (!eoAuthToken)
        return false;
    // Allows 30 seconds of leeway, with the clock shifted by the offset measured in
    // ProcessNonceResponse.
    if (eoAuthToken->VerifyTime(30, eiServerDateTimeDiff))
        return true;
    ErrorMessage = QStringLiteral("Time not valid: ") + eoAuthToken->ErrorMessage;
    return false;
}
