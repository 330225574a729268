/*
 * Sends GET and POST calls to a list of service endpoints, moving to the next entry when one
 * fails, and reads the answer as named values, a JSON object or a transport envelope. Request is
 * the shared loop: from eiURL it builds each URL, adds the bearer header only when the URL's host
 * matches the token host kept for that entry, sends synchronously, and lets GetResponseCode and
 * CheckResponseCode decide whether to stop, go on, or insert a Location entry. The public calls
 * run Request and then either parse the body or fill WSErrorMessage, WSErrorState and HTTPError
 * from the answer for GetError and HasError. eiURL carries over between calls, while ClearState
 * resets the per-call state before each request.
 */
#include "net/services/NBWebClient.h"

#include <QUrl>
#include <algorithm>
#include <limits>

#include "app/interfaces/AppAccess.h"
#include "core/values/modJSON.h"
#include "net/http/CurlTrace.h"
#include "net/http/CurlUrl.h"
#include "net/services/ServiceEndpoints.h"

namespace {

using JSON = NBWebClient::JSON;

// The build fails if the JSON bound and the XML bound stop matching, so both parsers refuse an
// answer at the same nesting depth.
static_assert(NBWebClient::kMaxAnswerDepth == modXml::MaxDepth, "JSON and XML answers nest alike");

// Gives text only for a member that exists and is a JSON string; a numeric or null "message"
// counts as absent, so SetWSError_JSON moves on to the next field.
QString TextMember(const JSON& object, const char* name) {
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    if (it == object.end())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString();
}

// Examples: 2^64-1 stored as unsigned gives the qint64 maximum; the string " 42 " gives 42; "abc"
// gives 0 because toLongLong yields 0 when it cannot parse; a missing member, or an answer that is
// no object, also gives 0.
qint64 IntegerMember(const JSON& object, const char* name) {
    if (!object.is_object())
        return 0;
    const auto it = object.find(name);
    if (it == object.end())
        return 0;
    // Numbers beyond the range stop at its ends.
    if (it->is_number_unsigned())
        return qint64(std::min<quint64>(it->get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    // nlohmann::json also reports unsigned values as integers, so the unsigned branch must run
    // first; by this point only signed values remain.
    if (it->is_number_integer())
        return it->get<qint64>();
    // Only floating-point values reach this branch.
    if (it->is_number())
        return Numbers::ClampToInt64(it->get<double>());
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).trimmed().toLongLong();
    return 0;
}

// "host:port" of a URL, lower case; the port -1 when none is given.
QString HostKey(const QString& url) {
    const QUrl parsed(url);
    return parsed.host().toLower() + QLatin1Char(':') + QString::number(parsed.port(-1));
}

}  // namespace

NBWebClient::NBWebClient(const QStringList& urls, qint64 serviceVersion, qint64 timeout)
    : esURL(urls), eiServiceVersion(serviceVersion), eiTimeout(timeout) {
    // A body above the limit becomes a transport error, which Request treats like any failing
    // endpoint and moves on.
    Set_ResponseLimit(kMaxAnswerBytes);
    Set_CredentialHosts(ServiceEndpoints::CredentialHosts());
    for (qsizetype i = 0; i < esURL.size(); ++i) eaTokenHost << QString();  // filled when the entry is first asked
}

NBWebClient::~NBWebClient() = default;

// Nothing is logged when AppAccess::App() returns null.
void NBWebClient::Log(const QString& text) {
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

// ---- URLs and headers ---------------------------------------------------------

QString NBWebClient::GetURL(qint64 index, const QString& path) {
    if (index < 0 || index >= esURL.size())
        return QString();
    QString url = esURL.at(index);
    if (url.isEmpty())
        return QString();
    if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        url.prepend(Get_VerifyHost() || Get_VerifyPeer() ? QStringLiteral("https://") : QStringLiteral("http://"));
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + path;
}

// Indexes run from 0 through Last() inclusive, and the empty-name test is made after encoding.
// Example: ("a b", 1) and ("", 2) give "?a%20b=1".
QString NBWebClient::QueryString(const CNamedValues* parameters) {
    if (!parameters)
        return QString();
    QString query;
    for (qint64 i = 0; i <= parameters->Last(); ++i) {
        const QByteArray name = QUrl::toPercentEncoding(parameters->Name(i));
        if (name.isEmpty())
            continue;
        const QByteArray value = QUrl::toPercentEncoding(parameters->Value(i).StringValue());
        query += query.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        query += QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(value);
    }
    return query;
}

QHash<QString, QString> NBWebClient::ConvertHeaderToDictionary(const QString& header) {
    QHash<QString, QString> fields;
    QStringList lines = header.split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();  // the status line
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;  // a further status line, a blank line
        const QString name = line.left(colon).trimmed().toLower();
        if (name.isEmpty())
            continue;
        fields.insert(name, line.mid(colon + 1).trimmed());
    }
    return fields;
}

// The dictionary is built once and cached; Request and ClearState reset it before each attempt, so
// a field is never read from an earlier answer.
QString NBWebClient::GetResponseHeaderField(const QString& name) {
    if (name.isEmpty() || ResponseHeader.isEmpty())
        return QString();
    if (!ResponseHeaders)
        ResponseHeaders = ConvertHeaderToDictionary(ResponseHeader);
    return ResponseHeaders->value(name.toLower());
}

bool NBWebClient::RedirectAllowed(const QString& location, const QString& currentUrl) {
    const QUrl target(location);
    if (!target.isValid() || target.host().isEmpty() || CurlUrl::HasUserInfo(location.toUtf8()))
        return false;
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // http only when the current endpoint is not https either.
    return scheme == QLatin1String("http") && QUrl(currentUrl).scheme().toLower() != QLatin1String("https");
}

// ---- Classification ---------------------------------------------------------------

qint64 NBWebClient::GetResponseCode() {
    // A transport error gives -1, which CheckResponseCode neither counts as success nor as a
    // reason to stop, so the loop tries the next entry.
    if (CPVWebClient::HasError()) {
        Log(QStringLiteral("WS Error: ") + ErrorMessageAndNumber());
        return -1;
    }
    const qint64 status = ResponseCode;
    if (status >= 100 && status <= 199)
        return 1;
    if (status >= 200 && status <= 299)
        return 2;
    if (status >= 300 && status <= 399) {
        Log(QStringLiteral("WS HTTP Redirect: ") + QString::number(status));
        return 3;
    }
    if (status >= 400 && status <= 499) {
        Log(QStringLiteral("WS HTTP Client Error: ") + QString::number(status));
        return 4;
    }
    if (status >= 500 && status <= 599) {
        Log(QStringLiteral("WS HTTP Server Error: ") + QString::number(status));
        return 5;
    }
    Log(QStringLiteral("WS HTTP Unknown Error: ") + QString::number(status));
    return 6;
}

// The return value means "stop the loop", and ebSuccess means "stop with success". 4xx stops with
// ebSuccess false, while 3xx, 5xx, 6 and -1 return false so the next entry is asked.
bool NBWebClient::CheckResponseCode(qint64 responseClass, int* insertions) {
    ebSuccess = false;
    if (responseClass == 1 || responseClass == 2) {
        ebSuccess = true;
        return true;
    }
    if (responseClass == 4)
        return true;
    if (responseClass == 3) {
        const QString location = GetResponseHeaderField(QStringLiteral("Location"));
        const QString current = esURL.value(eiURL);
        // The Location is compared with the raw entry, not the full URL. The insertion count is
        // kept per Request call, so two endpoints redirecting to each other end after
        // kMaxRedirects insertions.
        if (!location.isEmpty() && location.compare(current, Qt::CaseInsensitive) != 0 && *insertions < kMaxRedirects &&
            RedirectAllowed(location, GetURL(eiURL, QString()))) {
            esURL.insert(eiURL + 1, location);
            eaTokenHost.insert(eiURL + 1, eaTokenHost.value(eiURL));
            ++*insertions;
        } else if (!location.isEmpty()) {
            Log(QStringLiteral("WS HTTP Redirect not taken"));
        }
    }
    return false;
}

// ---- Requests -------------------------------------------------------------------------

QString NBWebClient::ResponseText() const {
    return QString::fromUtf8(ResponseContent.Bytes);
}

// The content type must equal application/json, with letter case ignored.
bool NBWebClient::ResponseIsJSON() const {
    // A body cut off by a transport error (the size limit, a time-out) is not
    // read, and the transport error stays the one reported.
    return Error == 0 &&
           ResponseContentType.compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0;
}

void NBWebClient::RecordParseFailure(modJSON::ParseResult result) {
    if (result == modJSON::ParseResult::TooDeep)
        ErrorMessage = QStringLiteral("Das JSON der Antwort ist tiefer als %1 Ebenen verschachtelt.").arg(kMaxAnswerDepth);
    else
        ErrorMessage = QStringLiteral("Could not load JSON: \n") + ResponseText();
}

// A valid answer that is no object, such as an array, is recast as Invalid, so callers only ever
// get an object or null. The error text then holds the whole body.
NBWebClient::JSON NBWebClient::ConvertResponseToJSON() {
    if (!ResponseIsJSON())
        return JSON();
    const QByteArray& bytes = ResponseContent.Bytes;
    JSON parsed;
    modJSON::ParseResult result = modJSON::JSON_Parse(bytes.constData(), bytes.size(), kMaxAnswerDepth, &parsed);
    if (result == modJSON::ParseResult::Ok && !parsed.is_object())
        result = modJSON::ParseResult::Invalid;
    if (result != modJSON::ParseResult::Ok) {
        RecordParseFailure(result);
        return JSON();
    }
    return parsed;
}

CNamedValuesRef NBWebClient::ConvertResponseToNamedValues() {
    if (!ResponseIsJSON())
        return nullptr;
    const QByteArray& bytes = ResponseContent.Bytes;
    CNamedValuesRef values;
    const modJSON::ParseResult result =
        modJSON::JSON_ParseToNamedValues(bytes.constData(), bytes.size(), kMaxAnswerDepth, &values);
    if (result != modJSON::ParseResult::Ok) {
        RecordParseFailure(result);
        return nullptr;
    }
    return values;
}

// Clears the base client and every error field read by HasError and GetError, so an error from the
// previous call does not carry over into this one.
void NBWebClient::ClearState() {
    CPVWebClient::Reset();
    HTTPError = 0;
    WSErrorMessage.clear();
    WSErrorState.clear();
    ebSuccess = false;
    ResponseHeaders.reset();
}

bool NBWebClient::Request(Method method, const QString& path, const CNamedValues* parameters, const JSON* body,
                          const CJWT* token) {
    ClearState();
    // A POST without a body returns before anything is sent, with "sent" false, so the callers
    // skip parsing the answer.
    if (path.isEmpty() || (method == Method::Post && (!body || body->is_null())))
        return false;
    const QString query = method == Method::Get ? QueryString(parameters) : QString();
    const QString bearer = token ? QStringLiteral("Bearer ") + token->ToString() : QString();

    ebSuccess = false;
    // When every entry failed in the last call, eiURL equals size(), so this call starts again at
    // the first entry.
    if (eiURL < 0 || eiURL >= esURL.size())
        eiURL = 0;
    bool sent = false;
    int insertions = 0;
    while (eiURL < esURL.size()) {
        const QString url = GetURL(eiURL, path);
        // Original entries record their own host the first time they are asked; inserted entries
        // already hold the host copied from the entry that redirected.
        if (eaTokenHost[eiURL].isEmpty())
            eaTokenHost[eiURL] = HostKey(url);
        CNamedValues headers;
        if (token && HostKey(url) == eaTokenHost[eiURL])
            headers.Append(QStringLiteral("Authorization"), bearer, false);

        ResponseHeaders.reset();
        if (method == Method::Get) {
            Log(QStringLiteral("WS GET: ") + url);
            GetURLSynchronous(url + query, eiTimeout, &headers, 0);
        } else {
            Log(QStringLiteral("WS POST: ") + url);
            PostJSONToURLSynchronous(url, eiTimeout, body, &headers, 0);
        }
        sent = true;
        // Breaking leaves eiURL on the endpoint that answered, so the next request starts there.
        if (CheckResponseCode(GetResponseCode(), &insertions))
            break;
        ++eiURL;
    }
    return sent;
}

CNamedValuesRef NBWebClient::GetRequestNBWS(const QString& path, const CNamedValues* parameters, const CJWT* token) {
    if (path.isEmpty())
        return nullptr;
    const bool sent = Request(Method::Get, path, parameters, nullptr, token);
    if (ebSuccess)
        return ConvertResponseToNamedValues();
    // When nothing was sent, the null JSON leaves the error fields as ClearState set them. A GET
    // does not call SetHttpError, so HTTPError stays 0.
    SetWSError_JSON(sent ? ConvertResponseToJSON() : JSON());
    return nullptr;
}

CNamedValuesRef NBWebClient::PostRequestNBWS_JSON(const QString& path, CNamedValues* values, const CJWT* token) {
    if (path.isEmpty() || !values)
        return nullptr;
    values->Insert(0, QStringLiteral("ServiceVersion"), eiServiceVersion, true);
    const JSON body = modJSON::JSON_ConvertNamedValuesToJSON(values);
    const bool sent = Request(Method::Post, path, nullptr, &body, token);
    if (ebSuccess)
        return ConvertResponseToNamedValues();
    SetWSError_JSON(sent ? ConvertResponseToJSON() : JSON());
    SetHttpError();
    return nullptr;
}

// ---- Envelope ---------------------------------------------------------------------

NBWebClient::JSON NBWebClient::TransportProtocol_CreateJSON(const modXml::Document& document) {
    return TransportProtocol::CreateJSON(&document);
}

std::optional<TransportProtocol::ReadDocument> NBWebClient::TransportProtocol_GetXml(const JSON& answer) {
    return TransportProtocol::GetXml(answer, &ErrorMessage);
}

std::optional<TransportProtocol::ReadDocument> NBWebClient::PostRequestNBWS_XML(const QString& path,
                                                                                const modXml::Document& document,
                                                                                const CJWT* token) {
    // Clearing here as well means the empty-path return leaves no error from a previous call.
    ClearState();
    if (path.isEmpty())
        return std::nullopt;
    const JSON body = TransportProtocol_CreateJSON(document);
    const bool sent = Request(Method::Post, path, nullptr, &body, token);
    // The body is parsed before the branch because both the success path and SetWSError_XML read
    // it.
    const JSON answer = sent ? ConvertResponseToJSON() : JSON();
    if (ebSuccess)
        return TransportProtocol_GetXml(answer);
    SetWSError_XML(answer);
    SetHttpError();
    return std::nullopt;
}

CNamedValuesRef NBWebClient::PostRequestNBWS_TP(const QString& path, qint64 envelopeVersion, const CNamedValues* values,
                                                const CJWT* token) {
    if (path.isEmpty() || !values)
        return nullptr;
    modXml::Document document = TransportProtocol::CreateXml(envelopeVersion);
    QString reason;
    // On failure nothing is sent, and only the reason from XML_AppendNamedValues is left in
    // ErrorMessage.
    if (!modXml::XML_AppendNamedValues(TransportProtocol::GetServiceData(document), values, &reason)) {
        // Sending the values before the bad one would pass a cut request off
        // as the caller's.
        ClearState();
        ErrorMessage = reason;
        return nullptr;
    }
    const std::optional<TransportProtocol::ReadDocument> answer = PostRequestNBWS_XML(path, document, token);
    if (!answer)
        return nullptr;
    return TransportProtocol::GetServiceDataAsNamedValues(*answer);
}

// ---- Errors ----------------------------------------------------------------------------

void NBWebClient::SetHttpError() {
    // ErrorMessage is filled only when empty, so a parse failure recorded earlier is kept. The
    // header is passed through CurlTrace::MaskSecrets before it is joined in.
    HTTPError = ResponseCode;
    if (ErrorMessage.isEmpty())
        ErrorMessage = QString::number(ResponseCode) + QLatin1Char(' ') + ResponseText() +
                       QStringLiteral("\nHeader: ") + CurlTrace::MaskSecrets(ResponseHeader);
}

// "message" (with an optional "exceptionMessage") is checked before "errorMessage". Example:
// {"errorMessage":"Bad login","error":"17"} gives "Bad login (17)". A null answer returns true and
// changes nothing; an answer with neither field returns false with both fields cleared.
bool NBWebClient::SetWSError_JSON(const JSON& answer) {
    if (answer.is_null())
        return true;
    WSErrorMessage.clear();
    WSErrorState.clear();
    const QString message = TextMember(answer, "message");
    if (!message.isEmpty()) {
        WSErrorMessage = message;
        const QString detail = TextMember(answer, "exceptionMessage");
        if (!detail.isEmpty())
            WSErrorMessage += QStringLiteral(" (") + detail + QLatin1Char(')');
        return true;
    }
    const QString errorMessage = TextMember(answer, "errorMessage");
    if (!errorMessage.isEmpty()) {
        WSErrorMessage = errorMessage;
        const qint64 code = IntegerMember(answer, "error");
        if (code != 0)
            WSErrorMessage += QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
        return true;
    }
    return false;
}

bool NBWebClient::SetWSError_XML(const JSON& answer) {
    if (answer.is_null())
        return true;
    const TransportProtocol::ServiceError error = TransportProtocol::ReadError(answer, &ErrorMessage);
    WSErrorMessage = error.Message;
    WSErrorState = error.State;
    return error.Found;
}

bool NBWebClient::HasError() {
    return CPVWebClient::HasError() || HTTPError != 0 || !WSErrorMessage.isEmpty();
}

// Example: "Bad login (17)" with HTTPError 401 gives "Bad login (17) (401)"; after a GET the
// number is always 0.
QString NBWebClient::GetError() {
    if (!WSErrorMessage.isEmpty())
        return WSErrorMessage + QStringLiteral(" (") + QString::number(HTTPError) + QLatin1Char(')');
    if (CPVWebClient::HasError())
        return ErrorMessageAndNumber();
    return QString();
}

bool NBWebClient::HasSSLError() {
    // Only a call that got no body and no status counts. Then either of two transport error
    // numbers, or the words "certificate" or "InitializeSecurityContext failed" in either error
    // text, marks a TLS failure.
    if (!ResponseContent.Bytes.isEmpty() || ResponseCode != 0)
        return false;
    if (Error == 35 || Error == 60)
        return true;
    for (const QString* text : {&ErrorMessage, &WSErrorMessage})
        if (text->contains(QLatin1String("certificate"), Qt::CaseInsensitive) ||
            text->contains(QLatin1String("InitializeSecurityContext failed"), Qt::CaseInsensitive))
            return true;
    return false;
}
