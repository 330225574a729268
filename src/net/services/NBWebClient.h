#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/values/CNamedValues.h"
#include "core/values/modJSON.h"
#include "net/http/CPVWebClientSSL.h"
#include "net/services/CJWT.h"
#include "net/services/TransportProtocol.h"

// The HTTPS client of the maker's web services: a list of endpoint base URLs
// tried in turn, answers classified and read as JSON or as the transport
// envelope (TransportProtocol.h), a bearer token, and one error report.
//
// Endpoints: an entry without "http" in front gets "https://" while host or
// peer verification is on, else "http://"; a "/" is appended when missing, then
// the service path. A request starts with the endpoint that ended the last one
// (the first after a round in which every endpoint failed).
//
// Response classes and what the failover loop does with them:
//   -1 transport error, 5 (5xx), 6 (other status)  next endpoint
//    1 (1xx), 2 (2xx)                               stop, success
//    4 (4xx)                                        stop, failure
//    3 (3xx; only seen with redirects not followed) the Location becomes the
//      next entry when it is an absolute http(s) URL that does not leave https
//      for http and differs from the current entry; at most kMaxRedirects
//      insertions per request, so two endpoints pointing at each other end.
// The bearer token goes only to the host of the endpoint it was meant for: an
// entry inserted from a Location on another host is asked without it (libcurl
// likewise drops the header when it follows a redirect to another host).
//
// Errors: nothing throws for transport, HTTP or service failures. HasError and
// GetError join the transport error, the HTTP status of a failed POST and the
// service's own message; HasSSLError tells a TLS or certificate failure. The
// log lines ("WS GET: ", "WS POST: ", the classification lines) carry URLs
// without query, never a token or a body.
//
// One object serves one call at a time; it locks nothing.
class NBWebClient : public CPVWebClientSSL {
public:
    using JSON = nlohmann::ordered_json;

    // Bounds the Location entries one request may insert.
    static constexpr int kMaxRedirects = 5;
    // An answer body above this size ends its transfer with an error (an
    // endpoint failure); JSON and XML nested deeper than kMaxAnswerDepth
    // levels are refused with an error text.
    static constexpr qint64 kMaxAnswerBytes = qint64(8) * 1024 * 1024;
    static constexpr int kMaxAnswerDepth = 64;

    // Builds the HTTPS client (settings of "http" and "https") over the
    // endpoint entries.
    NBWebClient(const QStringList& urls, qint64 serviceVersion, qint64 timeout);
    ~NBWebClient() override;

    qint64 HTTPError = 0;    // status of the last failed POST
    QString WSErrorMessage;  // the service's error text
    QString WSErrorState;    // the envelope's "state"

    // ---- Error report -----------------------------------------------------
    // "<WSErrorMessage> (<HTTPError>)", else the transport error with its
    // number, else "".
    virtual QString GetError();
    bool HasError() override;
    virtual bool HasSSLError();

    // ---- Calls --------------------------------------------------------------
    // GET with the parameters as query; the JSON answer as named values, null
    // on failure (the HTTP status is not recorded for a GET).
    virtual CNamedValuesRef GetRequestNBWS(const QString& path, const CNamedValues* parameters, const CJWT* token);
    // POST of the values as a JSON object with "ServiceVersion" put in front
    // (unless the list has one; the caller's list keeps it).
    virtual CNamedValuesRef PostRequestNBWS_JSON(const QString& path, CNamedValues* values, const CJWT* token);
    // POST of the values in the transport envelope of the version; the
    // answer's service data as named values. A value the envelope cannot
    // carry (empty or invalid name) fails before anything is sent, with the
    // reason in GetError.
    virtual CNamedValuesRef PostRequestNBWS_TP(const QString& path, qint64 envelopeVersion, const CNamedValues* values,
                                               const CJWT* token);
    // A header field of the last answer (name in any letter case); "" when
    // missing.
    virtual QString GetResponseHeaderField(const QString& name);

    // ---- State for callers and tests ----------------------------------------
    QStringList URLs() const { return esURL; }
    qint64 CurrentIndex() const { return eiURL; }
    bool Success() const { return ebSuccess; }
    // The URL of the entry for the service path; "" for no such entry.
    QString GetURL(qint64 index, const QString& path);
    // "?name=value&..." with names and values percent-encoded; items with an
    // empty name are left out.
    static QString QueryString(const CNamedValues* parameters);
    // Header fields of a raw header block, keyed by lower-case name; the last
    // occurrence wins; the first line and lines without a name are skipped.
    static QHash<QString, QString> ConvertHeaderToDictionary(const QString& header);
    // The Location may become an endpoint entry after the current URL.
    static bool RedirectAllowed(const QString& location, const QString& currentUrl);

protected:
    // The envelope operations on this client's error report.
    JSON TransportProtocol_CreateJSON(const modXml::Document& document);
    std::optional<TransportProtocol::ReadDocument> TransportProtocol_GetXml(const JSON& answer);
    std::optional<TransportProtocol::ReadDocument> PostRequestNBWS_XML(const QString& path,
                                                                       const modXml::Document& document,
                                                                       const CJWT* token);
    bool SetWSError_XML(const JSON& answer);
    bool SetWSError_JSON(const JSON& answer);
    void SetHttpError();

private:
    enum class Method { Get, Post };
    // The failover loop; whether a request went out.
    bool Request(Method method, const QString& path, const CNamedValues* parameters, const JSON* body,
                 const CJWT* token);
    qint64 GetResponseCode();
    bool CheckResponseCode(qint64 responseClass, int* insertions);
    // The last answer's body as a JSON object, or (for the calls that give
    // named values) read straight into a list; none for another content
    // type, after a transport error, and for text that is no JSON object
    // (recorded in ErrorMessage).
    JSON ConvertResponseToJSON();
    CNamedValuesRef ConvertResponseToNamedValues();
    bool ResponseIsJSON() const;
    void RecordParseFailure(modJSON::ParseResult result);
    QString ResponseText() const;
    void ClearState();
    static void Log(const QString& text);

    QStringList esURL;
    // The host a bearer token may go to, per entry (its own host, or for an
    // inserted entry the host of the entry that redirected).
    QStringList eaTokenHost;
    qint64 eiURL = -1;
    qint64 eiServiceVersion = 0;
    qint64 eiTimeout = 0;
    bool ebSuccess = false;
    std::optional<QHash<QString, QString>> ResponseHeaders;
};
