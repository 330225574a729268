#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "CJWT.h"
#include "core/values/CNamedValues.h"

class NBAuthService;
class NBWebClient;

// Base of the clients of the maker's web services: one service in one
// environment, its endpoint list (InitURLs), the web client that sends every
// request with failover over it, an optional login client for bearer tokens,
// and the text of the last error ("WSError: " + the web client's error).
//
// Endpoint entries are "https://" host, GetPath, "v" GetVersion, "/". The
// services are reached over https only: SetSecureConnection(false) switches
// the certificate and host checks off but never turns an endpoint into http.
//
// Nothing is shown to the user; diagnostic lines go to the application log
// without secrets. One object serves one call at a time.
class NBWebService {
public:
    // Builds the endpoint list and the web client (see Construct).
    NBWebService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment);
    virtual ~NBWebService();
    NBWebService(const NBWebService&) = delete;
    NBWebService& operator=(const NBWebService&) = delete;

    virtual QString GetErrorMessage() const { return ErrorMessage; }
    // True when both host and peer verification are on.
    virtual bool GetSecureConnection();
    virtual NBWebClient* GetWebClient() const { return eoWebClient.get(); }
    // ErrorMessage holds more than white space.
    virtual bool HasError() const;
    // The last failure was one of TLS or certificate verification.
    virtual bool HasSSLError();
    // GET "log" with ?text=...; true when an answer came without error.
    virtual bool Log(const QString& text);
    // GET "mail" with ?to=&subject=&body=; false without a recipient.
    virtual bool SendMail(const QString& to, const QString& subject, const QString& body);
    // Host and peer verification on or off; endpoints stay https.
    virtual void SetSecureConnection(bool on);

    // The entries this object sends to (for callers' diagnostics and tests).
    QStringList URLs() const;

protected:
    struct Deferred {};
    // For subclasses: stores the arguments; the subclass's constructor calls
    // Construct once its overrides are in place.
    NBWebService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment, Deferred);
    // InitURLs, then the web client over that list. A web client that cannot
    // be made (no application settings) leaves none, and ErrorMessage says why;
    // every call then fails at once.
    void Construct();

    virtual QString GetEnvironment() const { return esEnvironment; }
    virtual QString GetPath() const { return QStringLiteral("/"); }
    virtual QString GetURL(const QString& host) const;
    virtual qint64 GetVersion() const { return 1; }
    virtual QStringList InitURLs() { return {}; }

    static void AppLog(const QString& text);
    // The auth token a request carries: none without an auth service. False,
    // with `failure` and the service's reason in ErrorMessage, when the
    // service answers none.
    bool RequestToken(CJWTRef& token, const QString& failure);

    std::shared_ptr<NBAuthService> eoAuthService;
    std::unique_ptr<NBWebClient> eoWebClient;
    QString ErrorMessage;

private:
    bool SendGet(const QString& path, const CNamedValues& values, const char* logLine);

    QString esEnvironment;
    qint64 eiTimeout = 0;
};

// The client of the update service: "update" (check, progress) and "binaries"
// (register a program file), each in the transport envelope.
//
// Endpoints by environment (host settings of the program's own settings file):
//   production  host 1, host 2, host 3 + "/update"   (…/v1/)
//   beta        host 3 + "/beta/update"
//   test        the staging host
//   otherwise   the loopback host, port 52340
class NBUpdateService : public NBWebService {
public:
    static constexpr const char* kHost1 = "api=update_host_1=update1.pedavo.example";
    static constexpr const char* kHost2 = "api=update_host_2=update2.pedavo.example";
    static constexpr const char* kHost3 = "api=update_host_3=www.pedavo.example";
    static constexpr const char* kHostStage = "api=update_host_stage=update-test.pedavo.example";
    static constexpr const char* kHostLocal = "api=update_host_local=localhost";
    static constexpr int kLocalPort = 52340;

    NBUpdateService(qint64 timeout, std::shared_ptr<NBAuthService> authService, const QString& environment);

    // The answer's named values; null on failure with the reason in
    // ErrorMessage.
    virtual CNamedValuesRef UpdateCheck(qint64 envelopeVersion, const CNamedValues* values);
    // Sends "state" and "updateRequestID"; true unless the web client reports
    // an error (an empty answer is accepted).
    virtual bool UpdateProgress(qint64 envelopeVersion, qint64 updateRequestID, const QString& state);
    // Registers a binary with a token of the login client when one is held.
    virtual bool BinaryAdd(qint64 envelopeVersion, const CNamedValues* values);

protected:
    QStringList InitURLs() override;
};
