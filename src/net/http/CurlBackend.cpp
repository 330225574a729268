#include "CurlBackend.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "net/http/CurlTrace.h"
#include "net/http/CurlUrl.h"

namespace {

enum class Kind { Long, Mask, Text, TextOrNull, Size };

struct OptionEntry {
    const char* name;
    CURLoption option;
    Kind kind;
};

// The options handed to libcurl as written. Method, body and upload options
// (OptionGet, OptionPost, OptionPut, OptionPostFields, OptionPostFieldSize,
// InputData) are settled together when a transfer starts.
const OptionEntry kOptions[] = {
    {"OptionAcceptEncoding", CURLOPT_ACCEPT_ENCODING, Kind::Text},
    {"OptionConnectionTimeout", CURLOPT_CONNECTTIMEOUT, Kind::Long},
    {"OptionCustomRequest", CURLOPT_CUSTOMREQUEST, Kind::TextOrNull},
    {"OptionFollowLocation", CURLOPT_FOLLOWLOCATION, Kind::Long},
    {"OptionForbitReuse", CURLOPT_FORBID_REUSE, Kind::Long},
    {"OptionFreshConnect", CURLOPT_FRESH_CONNECT, Kind::Long},
    {"OptionHTTPAuth", CURLOPT_HTTPAUTH, Kind::Mask},
    {"OptionInFileSize", CURLOPT_INFILESIZE_LARGE, Kind::Size},
    {"OptionKeyPassword", CURLOPT_KEYPASSWD, Kind::TextOrNull},
    {"OptionPassword", CURLOPT_PASSWORD, Kind::TextOrNull},
    {"OptionProxy", CURLOPT_PROXY, Kind::Text},
    {"OptionProxyAuth", CURLOPT_PROXYAUTH, Kind::Mask},
    {"OptionProxyPassword", CURLOPT_PROXYPASSWORD, Kind::Text},
    {"OptionProxyPort", CURLOPT_PROXYPORT, Kind::Long},
    {"OptionProxyType", CURLOPT_PROXYTYPE, Kind::Long},
    {"OptionProxyUsername", CURLOPT_PROXYUSERNAME, Kind::Text},
    {"OptionSSLCert", CURLOPT_SSLCERT, Kind::TextOrNull},
    {"OptionSSLCertType", CURLOPT_SSLCERTTYPE, Kind::TextOrNull},
    {"OptionSSLOptions", CURLOPT_SSL_OPTIONS, Kind::Long},
    {"OptionSSLVerifyHost", CURLOPT_SSL_VERIFYHOST, Kind::Long},
    {"OptionSSLVerifyPeer", CURLOPT_SSL_VERIFYPEER, Kind::Long},
    {"OptionSSLVersion", CURLOPT_SSLVERSION, Kind::Long},
    {"OptionTimeOut", CURLOPT_TIMEOUT, Kind::Long},
    {"OptionURL", CURLOPT_URL, Kind::Text},
    {"OptionUsername", CURLOPT_USERNAME, Kind::TextOrNull},
    {"OptionVerbose", CURLOPT_VERBOSE, Kind::Long},
};

const char* const kStoredOnly[] = {
    "OptionGet",         "OptionPost",        "OptionPut", "OptionPostFieldSize", "CollectDebugData",
    "CollectHeaderData", "CollectOutputData", "YieldTime", "StallTimeout",
};

const QHash<QString, const OptionEntry*>& optionTable() {
    static const QHash<QString, const OptionEntry*> table = [] {
        QHash<QString, const OptionEntry*> t;
        for (const OptionEntry& entry : kOptions) t.insert(QString::fromLatin1(entry.name).toLower(), &entry);
        return t;
    }();
    return table;
}

bool isStoredOnly(const QString& key) {
    for (const char* name : kStoredOnly)
        if (key == QLatin1String(name).toString().toLower())
            return true;
    return false;
}

// A parameter as bytes: byte arrays as they are, texts in UTF-8.
QByteArray i2b(const QVariantList& p, int i) {
    return i < p.size() ? p.at(i).toByteArray() : QByteArray();
}

QString libraryName(const CurlApi* api) {
    return api ? QFileInfo(api->LibraryFile).fileName() : QString();
}

// Whether the header line is "Host:" with that value (names and host names
// compare without regard to letter case, blanks around the value dropped).
bool IsHostLine(const QString& line, const QString& value) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon >= 0 && line.left(colon).compare(QLatin1String("Host"), Qt::CaseInsensitive) == 0 &&
           line.mid(colon + 1).trimmed().compare(value, Qt::CaseInsensitive) == 0;
}

}  // namespace

CurlTransfer::CurlTransfer(std::function<const CurlApi*()> library) : eoLibrary(std::move(library)) {
    // libcurl's own defaults, so that a read before the first write tells the truth.
    eoValues.insert(QStringLiteral("optionsslverifypeer"), qint64(1));
    eoValues.insert(QStringLiteral("optionsslverifyhost"), qint64(2));
    eoValues.insert(QStringLiteral("optionssloptions"), qint64(0));
}

CurlTransfer::~CurlTransfer() {
    FreeForm();  // unbinds itself from the handle, so before the handle goes
    if (eoApi && eoHandle)
        eoApi->easy_cleanup(eoHandle);
    if (eoApi && eoHeaderList)
        eoApi->slist_free_all(eoHeaderList);
}

const CurlApi* CurlTransfer::Api() {
    if (!eoApi && eoLibrary)
        eoApi = eoLibrary();
    return eoApi;
}

void CurlTransfer::FreeForm() {
    if (eoApi && eoForm)
        eoApi->mime_free(eoForm);
    eoForm = nullptr;
    ebFormFinished = false;
}

curl_mimepart* CurlTransfer::AddPart(const QByteArray& name, const QByteArray& data, const QByteArray& fileName,
                                     const QByteArray& type) {
    if (!eoHandle)
        eoHandle = eoApi->easy_init();
    if (!eoForm)
        eoForm = eoApi->mime_init(eoHandle);
    if (!eoForm)
        return nullptr;
    curl_mimepart* part = eoApi->mime_addpart(eoForm);
    if (!part)
        return nullptr;
    eoApi->mime_name(part, name.constData());
    eoApi->mime_data(part, data.constData(), size_t(data.size()));
    if (!fileName.isEmpty())
        eoApi->mime_filename(part, fileName.constData());
    if (!type.isEmpty())
        eoApi->mime_type(part, type.constData());
    return part;
}

bool CurlTransfer::SetProperty(const QString& name, const QVariant& value) {
    const QString key = name.toLower();
    if (key == QLatin1String("cancel")) {
        ebCancel.store(value.toBool());
        return true;
    }
    if (key == QLatin1String("optionpostfields")) {
        eoPostFields = value.toByteArray();  // the object's own copy
        return true;
    }
    if (key == QLatin1String("inputdata")) {
        eoInputData = value.toByteArray();
        return true;
    }
    if (optionTable().contains(key) || isStoredOnly(key)) {
        eoValues.insert(key, value);
        return true;
    }
    // Results are read-only: assigning them changes nothing.
    static const QStringList readOnly{"debugdata",        "headerdata",  "outputdata", "lasterror",
                                      "lasterrormessage", "libraryused", "libversion"};
    return readOnly.contains(key);
}

std::optional<QVariant> CurlTransfer::Property(const QString& name) const {
    const QString key = name.toLower();
    if (key == QLatin1String("cancel"))
        return ebCancel.load();
    if (key == QLatin1String("debugdata"))
        return QString::fromUtf8(eoDebug);
    if (key == QLatin1String("headerdata"))
        return QString::fromUtf8(eoHeader);
    if (key == QLatin1String("outputdata"))
        return eoOutput;
    if (key == QLatin1String("optionpostfields"))
        return eoPostFields;
    if (key == QLatin1String("inputdata"))
        return eoInputData;
    if (key == QLatin1String("lasterror"))
        return eiLastError;
    if (key == QLatin1String("lasterrormessage"))
        return esLastErrorMessage;
    if (key == QLatin1String("libraryused") || key == QLatin1String("libversion")) {
        const CurlApi* api = const_cast<CurlTransfer*>(this)->Api();
        if (key == QLatin1String("libraryused"))
            return libraryName(api);
        return api ? QString::fromUtf8(api->version()) : QString();
    }
    if (optionTable().contains(key) || isStoredOnly(key))
        return eoValues.value(key);
    return std::nullopt;
}

bool CurlTransfer::CallMethod(const QString& name, const QVariantList& p) {
    const QString key = name.toLower();
    auto text = [&](int i) { return i < p.size() ? p.at(i).toString().toUtf8() : QByteArray(); };
    if (key == QLatin1String("cleardata")) {
        eoOutput.clear();
        eoHeader.clear();
        eoDebug.clear();
        return true;
    }
    if (key == QLatin1String("setoptionhttpheader")) {
        eaHeaderLines = p.isEmpty() ? QStringList() : p.first().toStringList();
        return true;
    }
    if (key == QLatin1String("setpathcainfo")) {
        esCAFile = p.isEmpty() ? QString() : p.first().toString();
        return true;
    }
    if (key == QLatin1String("formfinish")) {
        ebFormFinished = eoForm != nullptr;
        return true;
    }
    if (key == QLatin1String("formadd") || key == QLatin1String("formaddfield") ||
        key == QLatin1String("formaddfile")) {
        const CurlApi* api = Api();
        if (!api)
            return true;
        if (ebFormFinished)
            FreeForm();  // a new form begins after the last one was sent
        if (key == QLatin1String("formadd")) {
            // Pairs of (CURLformoption, text); a name and contents make a part.
            QByteArray name, contents;
            for (int i = 0; i + 1 < p.size(); i += 2) {
                const qint64 option = p.at(i).toLongLong();
                if (option == kFormCopyName)
                    name = text(i + 1);
                else if (option == kFormCopyContents)
                    contents = text(i + 1);
            }
            AddPart(name, contents, {}, {});
        } else if (key == QLatin1String("formaddfield")) {
            AddPart(text(0), text(1), {}, text(2));
        } else {
            const QByteArray type = text(3);
            AddPart(text(0), i2b(p, 2), text(1), type.isEmpty() ? QByteArray("application/octet-stream") : type);
        }
        return true;
    }
    return false;
}

std::optional<QVariant> CurlTransfer::CallFunction(const QString& name, const QVariantList&) {
    const QString key = name.toLower();
    if (key == QLatin1String("perform") || key == QLatin1String("performmt"))
        return Perform();
    if (key == QLatin1String("getinforesponsecode")) {
        long code = 0;
        if (eoApi && eoHandle)
            eoApi->easy_getinfo(eoHandle, CURLINFO_RESPONSE_CODE, &code);
        return qint64(code);
    }
    if (key == QLatin1String("getinfocontenttype")) {
        char* type = nullptr;
        if (eoApi && eoHandle)
            eoApi->easy_getinfo(eoHandle, CURLINFO_CONTENT_TYPE, &type);
        return type ? QString::fromUtf8(type) : QString();
    }
    return std::nullopt;
}

QString CurlTransfer::OwnHostValue(const QString& url) const {
    const std::optional<CurlUrl::UrlOrigin> origin = CurlUrl::Request(eoApi, url.toUtf8());
    return origin && !origin->Host.isEmpty() ? origin->HostHeader() : QString();
}

void CurlTransfer::ApplyOptions() {
    const CurlApi& api = *eoApi;
    for (const OptionEntry& entry : kOptions) {
        const QString key = QString::fromLatin1(entry.name).toLower();
        if (!eoValues.contains(key))
            continue;
        const QVariant v = eoValues.value(key);
        switch (entry.kind) {
            case Kind::Long:
                api.easy_setopt(eoHandle, entry.option, long(v.toLongLong()));
                break;
            case Kind::Mask: {
                // The masks are 32-bit words; libcurl's "any" forms are the
                // complement of a few bits in a long, so a word with all upper
                // method bits set stands for that complement.
                const quint32 word = quint32(v.toLongLong());
                unsigned long mask = word;
                if ((word & 0x7FFFFF00u) == 0x7FFFFF00u)
                    mask |= ~0xFFFFFFFFul;
                api.easy_setopt(eoHandle, entry.option, mask);
                break;
            }
            case Kind::Size:
                api.easy_setopt(eoHandle, entry.option, curl_off_t(v.toLongLong()));
                break;
            case Kind::Text:
                api.easy_setopt(eoHandle, entry.option, v.toString().toUtf8().constData());
                break;
            case Kind::TextOrNull: {
                const QByteArray t = v.toString().toUtf8();
                api.easy_setopt(eoHandle, entry.option, t.isEmpty() ? nullptr : t.constData());
                break;
            }
        }
    }
    if (!esCAFile.isEmpty())
        api.easy_setopt(eoHandle, CURLOPT_CAINFO, QFile::encodeName(esCAFile).constData());

    if (eoHeaderList)
        api.slist_free_all(eoHeaderList);
    eoHeaderList = nullptr;
    const QString url = eoValues.value(QStringLiteral("optionurl")).toString();
    const QString ownHost = OwnHostValue(url);
    for (const QString& line : eaHeaderLines) {
        // libcurl writes the Host line itself for every request of the
        // transfer, each redirect it follows included; a Host line given here
        // it would keep for a redirect to the same host name on another port,
        // naming the old port. A line that names the URL's own authority, as
        // libcurl writes it, is therefore left to libcurl.
        if (!ownHost.isEmpty() && IsHostLine(line, ownHost))
            continue;
        eoHeaderList = api.slist_append(eoHeaderList, line.toUtf8().constData());
    }
    api.easy_setopt(eoHandle, CURLOPT_HTTPHEADER, eoHeaderList);

    // A redirect may not leave TLS: an https transfer follows https only.
    const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    api.easy_setopt(eoHandle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");

    // The method follows from the flags; the last word wins as libcurl's own
    // options would: an upload, else a post (a finished form or the fields),
    // else a GET.
    auto flag = [&](const char* name) { return eoValues.value(QLatin1String(name).toString().toLower()).toBool(); };
    eiInputPos = 0;
    ebCollectOutput = flag("CollectOutputData");
    ebCollectHeader = flag("CollectHeaderData");
    ebCollectDebug = flag("CollectDebugData");
    if (flag("OptionPut")) {
        api.easy_setopt(eoHandle, CURLOPT_UPLOAD, 1L);
    } else if (flag("OptionPost")) {
        if (ebFormFinished) {
            api.easy_setopt(eoHandle, CURLOPT_MIMEPOST, eoForm);
        } else {
            // The object keeps the fields until the transfer is over; the size
            // never reaches beyond them.
            const QByteArray& fields = eoPostFields;
            qint64 size = eoValues.value(QStringLiteral("optionpostfieldsize")).toLongLong();
            if (size <= 0 || size > fields.size())
                size = fields.size();
            api.easy_setopt(eoHandle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
            api.easy_setopt(eoHandle, CURLOPT_POSTFIELDS, fields.constData());
        }
    } else {
        api.easy_setopt(eoHandle, CURLOPT_HTTPGET, 1L);
    }
}

qint64 CurlTransfer::Perform() {
    eiLastError = 0;
    esLastErrorMessage.clear();
    const CurlApi* api = Api();
    if (api && !ebHandleReady) {
        if (!eoHandle)
            eoHandle = api->easy_init();
        ebHandleReady = eoHandle != nullptr;
        if (eoHandle) {
            api->easy_setopt(eoHandle, CURLOPT_NOSIGNAL, 1L);
            api->easy_setopt(eoHandle, CURLOPT_ERRORBUFFER, eaErrorBuffer);
            api->easy_setopt(eoHandle, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
            api->easy_setopt(eoHandle, CURLOPT_WRITEDATA, this);
            api->easy_setopt(eoHandle, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
            api->easy_setopt(eoHandle, CURLOPT_HEADERDATA, this);
            api->easy_setopt(eoHandle, CURLOPT_READFUNCTION, &CurlTransfer::OnRead);
            api->easy_setopt(eoHandle, CURLOPT_READDATA, this);
            api->easy_setopt(eoHandle, CURLOPT_SEEKFUNCTION, &CurlTransfer::OnSeek);
            api->easy_setopt(eoHandle, CURLOPT_SEEKDATA, this);
            api->easy_setopt(eoHandle, CURLOPT_DEBUGFUNCTION, &CurlTransfer::OnDebug);
            api->easy_setopt(eoHandle, CURLOPT_DEBUGDATA, this);
            api->easy_setopt(eoHandle, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
            api->easy_setopt(eoHandle, CURLOPT_XFERINFODATA, this);
            api->easy_setopt(eoHandle, CURLOPT_NOPROGRESS, 0L);
            api->easy_setopt(eoHandle, CURLOPT_PROTOCOLS_STR, "http,https");
            api->easy_setopt(eoHandle, CURLOPT_MAXREDIRS, 5L);
        }
    }
    if (!api || !eoHandle) {
        eiLastError = kNoLibrary;
        esLastErrorMessage = QStringLiteral("Keine CURL Bibliothek geladen.");
        return eiLastError;
    }
    ApplyOptions();
    eaErrorBuffer[0] = '\0';
    ebRefusedRedirect = false;
    eiStallTimeout = std::max<qint64>(0, eoValues.value(QStringLiteral("stalltimeout")).toLongLong());
    ebStalled = false;
    eoLastArrival = std::chrono::steady_clock::now();
    eoTraceIn = CurlTrace::HeaderMasker();
    eoTraceOut = CurlTrace::HeaderMasker();
    const CURLcode code = api->easy_perform(eoHandle);
    eiLastError = code;
    if (ebRefusedRedirect) {
        esLastErrorMessage = QStringLiteral("Weiterleitung abgelehnt: die Adresse enthält Benutzerangaben.");
    } else if (ebStalled) {
        eiLastError = CURLE_OPERATION_TIMEDOUT;
        esLastErrorMessage =
            QStringLiteral("Seit %1 Sekunden sind keine Daten mehr eingetroffen; die Übertragung wurde abgebrochen.")
                .arg(QString::number(double(eiStallTimeout) / 1000.0, 'g', 6));
    } else if (code != CURLE_OK)
        esLastErrorMessage =
            eaErrorBuffer[0] ? QString::fromUtf8(eaErrorBuffer) : QString::fromUtf8(api->easy_strerror(code));
    return eiLastError;
}

size_t CurlTransfer::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    t->eoLastArrival = std::chrono::steady_clock::now();
    if (t->eoSink && !t->eoSink(data, qint64(n)))
        return 0;
    if (t->ebCollectOutput)
        t->eoOutput.append(data, qsizetype(n));
    return n;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const QByteArray line(data, qsizetype(size * count));
    t->eoLastArrival = std::chrono::steady_clock::now();
    if (line.left(9).compare("location:", Qt::CaseInsensitive) == 0 && t->RedirectHasUserInfo(line)) {
        // Following it would send the user information to a host the request
        // was not meant for.
        t->ebRefusedRedirect = true;
        return 0;
    }
    if (t->ebCollectHeader)
        t->eoHeader.append(line);
    return size * count;
}

bool CurlTransfer::RedirectHasUserInfo(const QByteArray& locationLine) {
    // libcurl's own reading of the status line decides whether it follows
    // the Location: it follows one only after a 3xx.
    long status = 0;
    if (eoApi->easy_getinfo(eoHandle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return true;
    if (status < 300 || status > 399)
        return false;
    // The target as libcurl follows it: this library's parser, resolved
    // against the URL whose answer this is. (libcurl tells its own resolution,
    // CURLINFO_REDIRECT_URL, only once the transfer is over.)
    char* current = nullptr;
    if (eoApi->easy_getinfo(eoHandle, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current)
        return true;
    return CurlUrl::RedirectHasUserInfo(eoApi, current, CurlUrl::HeaderValue(locationLine));
}

size_t CurlTransfer::OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const QByteArray& input = t->eoInputData;
    const size_t left = size_t(std::max<qsizetype>(0, input.size() - t->eiInputPos));
    const size_t n = std::min(size * count, left);
    memcpy(buffer, input.constData() + t->eiInputPos, n);
    t->eiInputPos += qsizetype(n);
    return n;
}

int CurlTransfer::OnSeek(void* self, curl_off_t offset, int origin) {
    auto* t = static_cast<CurlTransfer*>(self);
    if (origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    t->eiInputPos = qsizetype(offset);
    return CURL_SEEKFUNC_OK;
}

int CurlTransfer::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    if (!t->ebCollectDebug)
        return 0;
    const char* prefix = nullptr;
    switch (type) {
        case CURLINFO_TEXT:
            prefix = "* ";
            break;
        case CURLINFO_HEADER_IN:
            prefix = "< ";
            break;
        case CURLINFO_HEADER_OUT:
            prefix = "> ";
            break;
        default:
            return 0;  // bodies and TLS records stay out of the trace
    }
    // Secrets never reach the collected trace. Incoming header lines come
    // one by one, so the masker of each direction remembers whether a line
    // that continues the last one belongs to a masked header.
    CurlTrace::HeaderMasker* masker = type == CURLINFO_HEADER_IN    ? &t->eoTraceIn
                                      : type == CURLINFO_HEADER_OUT ? &t->eoTraceOut
                                                                    : nullptr;
    QByteArray block(data, qsizetype(size));
    if (block.endsWith('\n'))
        block.chop(1);  // no empty line after the last one
    QByteArray lines;
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        const QString masked = masker ? masker->Line(text) : CurlTrace::MaskSecrets(text);
        if (!masked.isEmpty())  // an empty line ends a header block: only the masker sees it
            lines += prefix + masked.toUtf8() + '\n';
    }
    t->eoDebug += lines;
    return 0;
}

int CurlTransfer::OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<CurlTransfer*>(self);
    if (t->eoProgress) {
        const double total = double(dltotal + ultotal);
        t->eoProgress(dltotal, dlnow, ultotal, ulnow, total > 0 ? 100.0 * double(dlnow + ulnow) / total : 0.0);
    }
    // libcurl calls this about once a second even while nothing arrives.
    if (t->eiStallTimeout > 0 &&
        std::chrono::steady_clock::now() - t->eoLastArrival >= std::chrono::milliseconds(t->eiStallTimeout)) {
        t->ebStalled = true;
        return 1;
    }
    return t->ebCancel.load() ? 1 : 0;
}

CURLMBS::CURLMBS() : CurlTransfer(&CurlLibrary::External) {}
bool CURLMBS::LoadLibrary(const QString& file) {
    return CurlLibrary::LoadExternal(file);
}
CURLNMBS::CURLNMBS() : CurlTransfer(&CurlLibrary::Native) {}
CURLSMBS::CURLSMBS() : CurlTransfer(&CurlLibrary::OpenSSL) {}
