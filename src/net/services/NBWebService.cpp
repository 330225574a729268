/*
 * Implements the base web-service client and the update-service client built on it. Construction
 * runs in two steps. The protected Deferred constructor only stores the timeout, auth service and
 * environment. Construct then asks the virtual InitURLs for the endpoint list and builds the web
 * client over it, so a subclass calls Construct from its own constructor once its override is
 * active. Each request method first checks for a web client, fetches a bearer token through
 * RequestToken where needed, and sends through the web client. On failure it copies the client's
 * error into ErrorMessage with the prefix "WSError: ".
 */
#include "net/services/NBWebService.h"

#include <exception>

#include "app/interfaces/AppAccess.h"
#include "net/services/NBAuthService.h"
#include "net/services/NBWebClient.h"
#include "net/services/ServiceEndpoints.h"

NBWebService::NBWebService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment)
    : NBWebService(timeout, std::move(authService), environment, Deferred{}) {
    // While this body runs the object is still an NBWebService, so Construct uses the base
    // InitURLs and the client gets an empty endpoint list.
    Construct();
}

NBWebService::NBWebService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment,
                           Deferred)
    : eoAuthService(std::move(authService)), esEnvironment(environment), eiTimeout(timeout) {}

NBWebService::~NBWebService() = default;

void NBWebService::Construct() {
    const QStringList urls = InitURLs();
    try {
        // If the web client's constructor throws, the pointer stays null and the exception text is
        // kept. The request methods that check for a client then return false or null at once.
        eoWebClient = std::make_unique<NBWebClient>(urls, GetVersion(), eiTimeout);
    } catch (const std::exception& error) {
        eoWebClient.reset();
        ErrorMessage = QStringLiteral("WSError: ") + QString::fromUtf8(error.what());
    }
}

void NBWebService::AppLog(const QString& text) {
    // Logging is skipped silently when AppAccess has no application.
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

QString NBWebService::GetURL(const QString& host) const {
    return ServiceEndpoints::Entry(host, GetPath(), GetVersion());
}

QStringList NBWebService::URLs() const {
    return eoWebClient ? eoWebClient->URLs() : QStringList();
}

bool NBWebService::GetSecureConnection() {
    // Both checks must be on, and a missing client reports false.
    return eoWebClient && eoWebClient->Get_VerifyHost() && eoWebClient->Get_VerifyPeer();
}

void NBWebService::SetSecureConnection(bool on) {
    if (!eoWebClient)
        return;
    eoWebClient->Set_VerifyHost(on);
    eoWebClient->Set_VerifyPeer(on);
}

bool NBWebService::HasError() const {
    // A message of only blanks counts as no error.
    return !ErrorMessage.trimmed().isEmpty();
}

bool NBWebService::HasSSLError() {
    return eoWebClient && eoWebClient->HasSSLError();
}

bool NBWebService::RequestToken(CJWTRef& token, const QString& failure) {
    // Without an auth service the call succeeds and the token is left as the caller passed it.
    if (!eoAuthService)
        return true;
    token = eoAuthService->GetAuthToken();
    if (token)
        return true;
    // The caller's prefix is joined to the auth service's own reason, so the message names the
    // step that failed.
    ErrorMessage = failure + eoAuthService->ErrorMessage;
    return false;
}

// Shared by Log and SendMail, which have already checked that the web client exists. The order is
// token, then log line, then request.
bool NBWebService::SendGet(const QString& path, const CNamedValues& values, const char* logLine) {
    AppLog(QStringLiteral("WS Get token..."));
    CJWTRef token;
    if (!RequestToken(token, QStringLiteral("Could not get auth token: ")))
        return false;
    AppLog(QString::fromLatin1(logLine));
    const CNamedValuesRef answer = eoWebClient->GetRequestNBWS(path, &values, token.get());
    // Success needs both a non-null answer and no client error; missing either counts as failure.
    if (answer && !eoWebClient->HasError())
        return true;
    ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
    return false;
}

bool NBWebService::Log(const QString& text) {
    // A missing client or an empty text sends nothing.
    if (!eoWebClient || text.isEmpty())
        return false;
    CNamedValues values;
    values.Append(QStringLiteral("text"), text, false);
    return SendGet(QStringLiteral("log"), values, "WS Log Text...");
}

bool NBWebService::SendMail(const QString& to, const QString& subject, const QString& body) {
    // A recipient is required; subject and body may be empty.
    if (!eoWebClient || to.isEmpty())
        return false;
    CNamedValues values;
    values.Append(QStringLiteral("to"), to, false);
    values.Append(QStringLiteral("subject"), subject, false);
    values.Append(QStringLiteral("body"), body, false);
    return SendGet(QStringLiteral("mail"), values, "WS Send mail...");
}

// ---- Update service ---------------------------------------------------------------

NBUpdateService::NBUpdateService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment)
    : NBWebService(timeout, std::move(authService), environment, Deferred{}) {
    // Called from the subclass constructor, so the virtual InitURLs resolves to NBUpdateService's
    // override and the client gets this environment's endpoint list.
    Construct();
}

QStringList NBUpdateService::InitURLs() {
    using ServiceEndpoints::HostSetting;
    // Production yields three entries in the order the web client tries them. The Local case
    // breaks out to the loopback entry after the switch.
    switch (ServiceEndpoints::StageOf(GetEnvironment())) {
        case ServiceEndpoints::Stage::Production:
            return {GetURL(HostSetting(kHost1)), GetURL(HostSetting(kHost2)),
                    GetURL(HostSetting(kHost3) + QStringLiteral("/update"))};
        case ServiceEndpoints::Stage::Beta:
            return {GetURL(HostSetting(kHost3) + QStringLiteral("/beta/update"))};
        case ServiceEndpoints::Stage::Test:
            return {GetURL(HostSetting(kHostStage))};
        case ServiceEndpoints::Stage::Local:
            break;
    }
    return {GetURL(HostSetting(kHostLocal) + QLatin1Char(':') + QString::number(kLocalPort))};
}

CNamedValuesRef NBUpdateService::UpdateCheck(qint64 envelopeVersion, const CNamedValues* values) {
    if (!eoWebClient)
        return nullptr;
    // Clears the previous error so HasError reflects only this call.
    ErrorMessage.clear();
    AppLog(QStringLiteral("UPDATE Check..."));
    const CNamedValuesRef answer =
        eoWebClient->PostRequestNBWS_TP(QStringLiteral("update"), envelopeVersion, values, nullptr);
    if (!answer || eoWebClient->HasError()) {
        ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
        return nullptr;
    }
    return answer;
}

bool NBUpdateService::UpdateProgress(qint64 envelopeVersion, qint64 updateRequestID, const QString& state) {
    if (!eoWebClient)
        return false;
    ErrorMessage.clear();
    AppLog(QStringLiteral("UPDATE Progress..."));
    CNamedValues values;
    values.Append(QStringLiteral("state"), state, false);
    values.Append(QStringLiteral("updateRequestID"), updateRequestID, false);
    // The answer is discarded and only the client's error flag decides the result, so an empty
    // answer still counts as success.
    eoWebClient->PostRequestNBWS_TP(QStringLiteral("update"), envelopeVersion, &values, nullptr);
    if (eoWebClient->HasError()) {
        ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
        return false;
    }
    return true;
}

bool NBUpdateService::BinaryAdd(qint64 envelopeVersion, const CNamedValues* values) {
    if (!eoWebClient)
        return false;
    ErrorMessage.clear();
    AppLog(QStringLiteral("AUTH Get token..."));
    CJWTRef token;
    // Unlike the check and progress calls, this one carries a bearer token when an auth service is
    // held.
    if (!RequestToken(token, QStringLiteral("Kein Auth Token erhalten: ")))
        return false;
    AppLog(QStringLiteral("UPDATE Add Binary..."));
    eoWebClient->PostRequestNBWS_TP(QStringLiteral("binaries"), envelopeVersion, values, token.get());
    if (eoWebClient->HasError()) {
        ErrorMessage = QStringLiteral("WSError: ") + eoWebClient->GetError();
        return false;
    }
    return true;
}
