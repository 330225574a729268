/*
 * Wraps a libcurl transfer object for the program's HTTP requests. The constructor reads the
 * login, proxy and debug settings from the application settings. Each synchronous call resets the
 * transfer, sets the method and body, and goes through PerformURLSynchronous. That method builds
 * the headers, sends the login only to listed origins, runs the transfer and copies the response
 * into public fields. A file download runs on a CThreadEvents worker that writes the body straight
 * to the file and passes progress and completion back as events to Progress and DownloadComplete.
 */
#include "CPVWebClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include "app/interfaces/AppAccess.h"
#include "core/text/modConvert.h"
#include "core/values/CNamedValues.h"
#include "core/values/Exceptions.h"
#include "net/http/CurlLibrary.h"
#include "net/http/CurlTrace.h"
#include "net/http/CurlUrl.h"
#include "settings/CSettings.h"
#include "system/FileHelpers.h"
#include "system/modSystem.h"

namespace {

// Guards gTickSource, which a test may replace while transfers report progress.
QMutex gTickMutex;
std::function<qint64()> gTickSource;
// The download stall limit set by tests, in milliseconds; 0 means the default.
std::atomic<qint64> gDownloadStallLimit{0};

// Progress clock in sixtieths of a second: 1500 ms after the first call it gives 1000 + 90 = 1090.
qint64 ticksNow() {
    {
        QMutexLocker lock(&gTickMutex);
        if (gTickSource)
            return gTickSource();
    }
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // A start well away from 0, so the first report always passes.
    return 1000 + clock.elapsed() * 60 / 1000;
}

// Init calls this, so constructing a client that has a transfer object throws when the application
// or its settings are missing.
std::shared_ptr<CSettings> settingsOrThrow() {
    infApp* app = AppAccess::App();
    std::shared_ptr<CSettings> settings = app ? app->Settings_App() : nullptr;
    if (!settings)
        throw NilObjectException(QStringLiteral("Keine Anwendungseinstellungen vorhanden."));
    return settings;
}

// The caller's headers copied: a repeated name keeps one entry, at its first
// place, with the last value.
std::unique_ptr<CNamedValues> copyHeaders(const CNamedValues* headers) {
    auto copy = std::make_unique<CNamedValues>();
    if (headers)
        copy->AppendValues(headers, false, false);
    return copy;
}

// One "Name: value" line per entry, in the order of the named values.
QStringList headerLines(const CNamedValues& headers) {
    QStringList lines;
    lines.reserve(int(headers.Count()));
    for (qint64 i = 0; i < headers.Count(); ++i)
        lines << headers.Name(i) + QStringLiteral(": ") + headers.Value(i).StringValue();
    return lines;
}

// Whole powers of two as the halving test defines them.
bool isPowerOfTwo(double number) {
    double n = number;
    while (n > 1 && std::fmod(std::floor(n), 2.0) == 0) n /= 2;
    return n == 1;
}

}  // namespace

namespace CPVWebClientInternal {
// Replaces the progress clock; an empty function brings back the built-in one.
void SetTickSource(std::function<qint64()> source) {
    QMutexLocker lock(&gTickMutex);
    gTickSource = std::move(source);
}
// Negative values become 0, and 0 lets DownloadStallLimit fall back to its default.
void SetDownloadStallLimit(qint64 milliseconds) {
    gDownloadStallLimit.store(std::max<qint64>(0, milliseconds));
}
}  // namespace CPVWebClientInternal

CPVWebClient::CPVWebClient() : CPVWebClient(std::make_unique<NBCURLOpenSSL>()) {}

CPVWebClient::CPVWebClient(std::unique_ptr<NBCURLAbstract> curl) : eoCURL(std::move(curl)) {
    Init();
}

CPVWebClient::~CPVWebClient() {
    // The worker uses this object: it ends before anything here goes.
    StopDownloadThread();
    // Clears the progress callback, which captures this, before the members are destroyed.
    if (eoCURL && ebAddedHandler_CurlProgress)
        eoCURL->Progress = nullptr;
}

void CPVWebClient::Log(const QString& text) {
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

void CPVWebClient::Init() {
    // Without a transfer object nothing is configured, and the settings are not read.
    if (!eoCURL)
        return;
    // Every libcurl progress report passes through Progress_Handler; the lambda captures this,
    // which is why the destructor clears it.
    eoCURL->Progress = [this](NBCURLAbstract*, qint64 a, qint64 b, qint64 c, qint64 d) {
        Progress_Handler(a, b, c, d);
        return false;
    };
    ebAddedHandler_CurlProgress = true;

    const std::shared_ptr<CSettings> settings = settingsOrThrow();
    ebDebug = settings->AsBoolean(QLatin1String(kDebug));
    eoCURL->SetVerbose(ebDebug);
    eoCURL->SetCollectDebugData(ebDebug);
    // Headers and body are collected in memory by default; a file download turns body collection
    // off, and DownloadThreadRun turns it back on.
    eoCURL->SetCollectHeaderData(true);
    eoCURL->SetCollectOutputData(true);
    eoCURL->SetAcceptEncoding(QStringLiteral("gzip"));
    eoCURL->SetFollowLocation(true);

    // The HTTP login is also kept in esHTTPUser and esHTTPPassword, from which ApplyLoginFor sends
    // it only to credential hosts.
    Set_HTTPAuth(settings->AsString(QLatin1String(kUsername)), settings->AsString(QLatin1String(kPassword)),
                 settings->AsString(QLatin1String(kAuth)));
    QString proxy = settings->AsString(QLatin1String(kProxy));
    // An empty proxy key falls back to the update proxy key.
    if (proxy.isEmpty())
        proxy = settings->AsString(QLatin1String(kUpdateProxy));
    Set_Proxy(proxy, settings->AsInteger(QLatin1String(kProxyPort)), settings->AsInteger(QLatin1String(kProxyType)));
    Set_ProxyAuth(settings->AsString(QLatin1String(kProxyUsername)), settings->AsString(QLatin1String(kProxyPassword)),
                  settings->AsString(QLatin1String(kProxyAuth)));
}

// Example: "Basic | NTLM" gives 1 | 8 = 9, and "digest" sets 2 and 16. Unknown words are skipped,
// and a number counts here only when it is a whole power of two.
quint32 CPVWebClient::Convert_AuthType(const QString& types) {
    const QString text = types.trimmed();
    if (text.isEmpty())
        return 0;
    const QStringList words = text.split(QLatin1Char('|'));
    quint32 mask = 0;
    bool added = false;
    auto add = [&](quint32 bits) {
        mask |= bits;
        added = true;
    };
    for (const QString& raw : words) {
        const QString word = raw.trimmed().toLower();
        bool isNumber = false;
        const double number = word.toDouble(&isNumber);
        if (word == QLatin1String("basic"))
            add(1);
        else if (word == QLatin1String("digest"))
            add(2 | 16);
        else if (word == QLatin1String("neg") || word == QLatin1String("negotiate"))
            add(4);
        else if (word == QLatin1String("ntlm"))
            add(8);
        else if (word == QLatin1String("any"))
            add(0xFFFFFFEFu);
        else if (word == QLatin1String("anysafe"))
            add(0xFFFFFFEEu);
        else if (word == QLatin1String("only"))
            add(0x80000000u);
        else if (isNumber && isPowerOfTwo(number))
            add(quint32(qint64(number)));
    }
    // Reached only when no word matched and there was a single word; the number is truncated, so
    // "3" gives 3 and "12.7" gives 12, while "3|5" gives 0.
    if (!added && words.size() == 1) {
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        if (isNumber)
            mask = quint32(qint64(std::trunc(number)));
    }
    return mask;
}

// Tokens are replaced without regard to case: "%USER%@%Domain%" becomes the user name, "@" and the
// domain; %host% and %computername% both give the computer name.
QString CPVWebClient::Convert_Username(const QString& text) {
    QString user = text.trimmed();
    if (user.isEmpty())
        return {};
    const QString name = modSystem::User_Name();
    const QString computer = modSystem::System_Computername();
    user.replace(QStringLiteral("%username%"), name, Qt::CaseInsensitive);
    user.replace(QStringLiteral("%user%"), name, Qt::CaseInsensitive);
    user.replace(QStringLiteral("%domain%"), modSystem::User_Domain(), Qt::CaseInsensitive);
    user.replace(QStringLiteral("%host%"), computer, Qt::CaseInsensitive);
    user.replace(QStringLiteral("%computername%"), computer, Qt::CaseInsensitive);
    return user;
}

namespace {

using LoginSetter = void (NBCURLAbstract::*)(const QString&);

// The server's or the proxy's login: the user (tokens replaced) and the
// password, both trimmed, set where given. Answers the auth types to use:
// those given, "any" for a user without types, "" for none.
QString SetLogin(NBCURLAbstract& curl, const QString& user, const QString& password, const QString& types,
                 LoginSetter setUser, LoginSetter setPassword, QString* userSet = nullptr,
                 QString* passwordSet = nullptr) {
    // Values that are empty after trimming are not passed on, so an absent key leaves whatever the
    // transfer object already holds.
    const QString u = user.trimmed();
    const QString p = password.trimmed();
    QString t = types.trimmed();
    if (!u.isEmpty()) {
        const QString name = CPVWebClient::Convert_Username(u);
        (curl.*setUser)(name);
        if (userSet)
            *userSet = name;
        if (t.isEmpty())
            t = QStringLiteral("any");
    }
    if (!p.isEmpty()) {
        (curl.*setPassword)(p);
        if (passwordSet)
            *passwordSet = p;
    }
    return t;
}

}  // namespace

// An empty result means that neither a user nor types were given, and then no auth mask is set.
void CPVWebClient::Set_HTTPAuth(const QString& user, const QString& password, const QString& types) {
    const QString t = SetLogin(*eoCURL, user, password, types, &NBCURLAbstract::SetHTTPUsername,
                               &NBCURLAbstract::SetHTTPPassword, &esHTTPUser, &esHTTPPassword);
    if (t.isEmpty())
        return;
    Log(QStringLiteral("Use HTTP Auth: ") + t);
    eoCURL->SetHTTPAuth(Convert_AuthType(t));
}

// Unlike the HTTP login, the proxy login is not stored and is not limited to credential hosts.
void CPVWebClient::Set_ProxyAuth(const QString& user, const QString& password, const QString& types) {
    const QString t =
        SetLogin(*eoCURL, user, password, types, &NBCURLAbstract::SetProxyUsername, &NBCURLAbstract::SetProxyPassword);
    if (t.isEmpty())
        return;
    Log(QStringLiteral("Use Proxy Auth: ") + t);
    eoCURL->SetProxyAuth(Convert_AuthType(t));
}

void CPVWebClient::Set_Proxy(const QString& proxy, qint64 port, qint64 type) {
    if (proxy.trimmed().isEmpty())
        return;
    QString host = proxy;
    const QStringList fields = proxy.split(QLatin1Char(':'));
    if (fields.size() == 2) {
        host = fields.at(0);
        port = modConvert::AlphaToInt(fields.at(1));
    }
    if (host.isEmpty() || port < 1)
        return;
    eoCURL->SetProxy(host);
    eoCURL->SetProxyPort(port);
    eoCURL->SetProxyType(type);
    Log(QStringLiteral("Use Proxy ") + CurlTrace::MaskSecrets(proxy));
}

// Entries without a scheme are read as https, so "example.org" matches only https URLs of that
// host; entries libcurl cannot read stay in esCredentialHosts but never match.
void CPVWebClient::Set_CredentialHosts(const QStringList& hosts) {
    esCredentialHosts.clear();
    eaCredentialOrigins.clear();
    for (const QString& host : hosts) {
        const QString entry = host.trimmed();
        if (entry.isEmpty())
            continue;
        esCredentialHosts << entry;
        const QString url = entry.contains(QLatin1String("://")) ? entry : QStringLiteral("https://") + entry;
        if (const std::optional<CurlUrl::UrlOrigin> origin = CurlUrl::Request(CurlLibrary::Any(), url.toUtf8()))
            eaCredentialOrigins << *origin;
    }
}

// 0, as well as any negative value, means that PerformURLSynchronous sets no response limit.
void CPVWebClient::Set_ResponseLimit(qint64 bytes) {
    eiResponseLimit = std::max<qint64>(0, bytes);
}

// Called before every transfer: a URL outside the listed origins gets an empty user and password,
// so with no credential hosts no login is sent.
void CPVWebClient::ApplyLoginFor(const QString& url) {
    // The origin as libcurl reads the URL; libcurl keeps the login on a
    // redirect only to that same origin.
    const std::optional<CurlUrl::UrlOrigin> target = CurlUrl::Request(CurlLibrary::Any(), url.toUtf8());
    const bool listed = target && std::any_of(eaCredentialOrigins.cbegin(), eaCredentialOrigins.cend(),
                                              [&](const CurlUrl::UrlOrigin& origin) {
                                                  return origin.Scheme == target->Scheme &&
                                                         origin.Port == target->Port &&
                                                         origin.Host.compare(target->Host, Qt::CaseInsensitive) == 0;
                                              });
    eoCURL->SetHTTPUsername(listed ? esHTTPUser : QString());
    eoCURL->SetHTTPPassword(listed ? esHTTPPassword : QString());
}

void CPVWebClient::Set_FollowLocation(bool on) {
    eoCURL->SetFollowLocation(on);
}
void CPVWebClient::Set_VerifyHost(bool on) {
    eoCURL->SetSSLVerifyHost(on ? 2 : 0);
}
void CPVWebClient::Set_VerifyPeer(bool on) {
    eoCURL->SetSSLVerifyPeer(on ? 1 : 0);
}
bool CPVWebClient::Get_VerifyHost() {
    return eoCURL->GetVerifyHost() != 0;
}
bool CPVWebClient::Get_VerifyPeer() {
    return eoCURL->GetVerifyPeer() != 0;
}

// Clears the body, upload size, method flags, headers and error, so one request's settings do not
// carry over into the next.
void CPVWebClient::Reset() {
    eoCURL->ClearData();
    eoCURL->SetInputData(QByteArray());
    eoCURL->SetOptionInFileSize(0);
    eoCURL->SetPostFields(QByteArray());
    eoCURL->SetPostFieldSize(0);
    eoCURL->SetPost(false);
    eoCURL->SetPut(false);
    eoCURL->SetGet(false);
    eoCURL->SetDelete(false);
    Error = 0;
    ErrorMessage.clear();
    eoCURL->SetHTTPHeader({});
}

bool CPVWebClient::HasError() {
    return Error != 0 || !ErrorMessage.isEmpty();
}

// Example: the message "Timeout" with Error 7 gives "Timeout (7)"; without an error the result is
// empty.
QString CPVWebClient::ErrorMessageAndNumber() {
    if (!HasError())
        return {};
    return ErrorMessage + QStringLiteral(" (") + modConvert::IntToAlpha(Error) + QLatin1Char(')');
}

// Only sets the cancel flag. PerformURLSynchronous clears the flag at its start, so a Cancel made
// before a request does not end it.
void CPVWebClient::Cancel() {
    eoCURL->SetCancel(true);
}

QString CPVWebClient::Get_UserAgent() {
    return modSystem::App_TitleAndVersion() + QStringLiteral(" (") + modSystem::App_Target() + QStringLiteral(", ") +
           modSystem::System_Version(true) + QStringLiteral(", cURL: ") + eoCURL->GetLibraryUsed() +
           QStringLiteral(", ") + eoCURL->GetLibraryVersion() + QLatin1Char(')');
}

void CPVWebClient::SetMethod(bool get, bool post, bool put, bool del) {
    // The flag that is switched on comes last, as each method's own order has it.
    if (!post)
        eoCURL->SetPost(false);
    if (!put)
        eoCURL->SetPut(false);
    if (!get)
        eoCURL->SetGet(false);
    if (!del)
        eoCURL->SetDelete(false);
    if (get)
        eoCURL->SetGet(true);
    if (post)
        eoCURL->SetPost(true);
    if (put)
        eoCURL->SetPut(true);
    if (del)
        eoCURL->SetDelete(true);
}

modStrings::EncodedText CPVWebClient::GetURLSynchronous(const QString& url, qint64 timeout, const CNamedValues* headers,
                                                        qint64 connectionTimeout) {
    Reset();
    SetMethod(true, false, false, false);
    return PerformURLSynchronous(url, timeout, headers, connectionTimeout);
}

modStrings::EncodedText CPVWebClient::DeleteToURLSynchronous(const QString& url, qint64 timeout,
                                                             const CNamedValues* headers, qint64 connectionTimeout) {
    Reset();
    SetMethod(false, false, false, true);
    return PerformURLSynchronous(url, timeout, headers, connectionTimeout);
}

modStrings::EncodedText CPVWebClient::PostContentToURLSynchronous(const QString& url, qint64 timeout,
                                                                  const QByteArray& content, const QString& contentType,
                                                                  const CNamedValues* headers,
                                                                  qint64 connectionTimeout) {
    Reset();
    SetMethod(false, true, false, false);
    std::unique_ptr<CNamedValues> copy = copyHeaders(headers);
    // The content type is set on the copy, leaving the caller's headers untouched.
    copy->Change(QStringLiteral("Content-Type"), contentType, true);
    eoCURL->SetPostFields(content);
    eoCURL->SetPostFieldSize(content.size());
    return PerformURLSynchronous(url, timeout, copy.get(), connectionTimeout);
}

modStrings::EncodedText CPVWebClient::PutContentToURLSynchronous(const QString& url, qint64 timeout,
                                                                 const QByteArray& content, const QString& contentType,
                                                                 const CNamedValues* headers,
                                                                 qint64 connectionTimeout) {
    Reset();
    SetMethod(false, false, true, false);
    std::unique_ptr<CNamedValues> copy = copyHeaders(headers);
    copy->Change(QStringLiteral("Content-Type"), contentType, true);
    // PUT sends the body as input data with its size, while POST sends it as post fields.
    eoCURL->SetInputData(content);
    eoCURL->SetOptionInFileSize(content.size());
    return PerformURLSynchronous(url, timeout, copy.get(), connectionTimeout);
}

modStrings::EncodedText CPVWebClient::PostJSONToURLSynchronous(const QString& url, qint64 timeout, const JSON* json,
                                                               const CNamedValues* headers, qint64 connectionTimeout) {
    // A null JSON sends nothing and leaves the previous response and error fields as they were.
    if (!json)
        return {};
    const QByteArray text = QByteArray::fromStdString(json->dump());
    return PostContentToURLSynchronous(url, timeout, text, QStringLiteral("application/json;charset=utf-8"), headers,
                                       connectionTimeout);
}

modStrings::EncodedText CPVWebClient::PutJSONToURLSynchronous(const QString& url, qint64 timeout, const JSON* json,
                                                              const CNamedValues* headers) {
    if (!json)
        return {};
    const QByteArray text = QByteArray::fromStdString(json->dump());
    return PutContentToURLSynchronous(url, timeout, text, QStringLiteral("application/json; charset=utf-8"), headers,
                                      0);
}

modStrings::EncodedText CPVWebClient::PostSOAPToURLSynchronous(const QString& url, qint64 timeout, const QString& text,
                                                               const CNamedValues* headers) {
    return PostContentToURLSynchronous(url, timeout, text.toUtf8(),
                                       QStringLiteral("application/soap+xml; charset=utf-8"), headers, 0);
}

modStrings::EncodedText CPVWebClient::PostToURLSynchronous(const QString& url, qint64 timeout,
                                                           const CNamedValues* fields, const CNamedValues* headers) {
    Reset();
    SetMethod(false, true, false, false);
    // Fields go out as a multipart form only when there are any; otherwise the POST has no body,
    // because Reset cleared the post fields.
    if (fields && fields->Count() > 0) {
        for (qint64 i = 0; i < fields->Count(); ++i)
            eoCURL->FormAdd(CurlTransfer::kFormCopyName, fields->Name(i), CurlTransfer::kFormCopyContents,
                            fields->Value(i).StringValue());
        eoCURL->FormFinish();
    }
    return PerformURLSynchronous(url, timeout, headers, 0);
}

modStrings::EncodedText CPVWebClient::PerformURLSynchronous(const QString& url, qint64 timeout,
                                                            const CNamedValues* headers, qint64 connectionTimeout) {
    // Forgets the stream and file of an earlier download.
    eoDownloadBinaryStream.reset();
    eoDownloadFile = FolderItem();
    // Example: 45 becomes 30, and -5 becomes 0.
    const qint64 connect = std::clamp<qint64>(connectionTimeout, 0, 30);
    eoCURL->ClearData();
    std::unique_ptr<CNamedValues> copy = copyHeaders(headers);

    // Host as libcurl would write it; without a reading of the URL libcurl
    // writes its own.
    const std::optional<CurlUrl::UrlOrigin> origin = CurlUrl::Request(CurlLibrary::Any(), url.toUtf8());
    // When libcurl cannot read the URL, Host stays empty and the caller's Host header, if any, is
    // kept.
    Host = origin ? origin->Host : QString();
    if (origin)
        copy->Change(QStringLiteral("Host"), origin->HostHeader(), true);
    // The caller's headers win for User-Agent and for the two no-cache headers.
    if (!copy->Exists(QStringLiteral("User-Agent")))
        copy->Append(QStringLiteral("User-Agent"), Get_UserAgent(), false);
    if (!copy->Exists(QStringLiteral("pragma")))
        copy->Append(QStringLiteral("pragma"), QStringLiteral("no-cache"), false);
    if (!copy->Exists(QStringLiteral("cache-control")))
        copy->Append(QStringLiteral("cache-control"), QStringLiteral("no-cache"), false);

    eoCURL->SetHTTPHeader(headerLines(*copy));
    eoCURL->SetCancel(false);
    eoCURL->SetURL(url);
    ApplyLoginFor(url);
    eoCURL->SetTimeout(timeout);
    eoCURL->SetConnectionTimeout(connect);
    // Synchronous calls pass 0 here, while downloads pass DownloadStallLimit().
    eoCURL->SetStallTimeout(0);
    Error = 0;
    ErrorMessage.clear();

    // The body is counted as it arrives (after decompression), so an endless
    // or inflating answer ends at the limit instead of filling the memory.
    qint64 received = 0;
    bool overLimit = false;
    if (eiResponseLimit > 0)
        eoCURL->SetWriteSink([&received, &overLimit, limit = eiResponseLimit](const char*, qint64 size) {
            received += size;
            overLimit = received > limit;
            return !overLimit;
        });

    // Both run the transfer on the calling thread; the worker form lets the
    // back-end know that no window waits for it.
    const bool mainThread =
        QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread();
    LastResult = mainThread ? eoCURL->Perform() : eoCURL->PerformMT();
    if (eiResponseLimit > 0)
        eoCURL->SetWriteSink({});
    const qint64 lastError = eoCURL->GetLastError();
    // The transfer object's last error wins over the result code when both are set.
    if (LastResult != 0 || lastError != 0) {
        Error = lastError != 0 ? lastError : LastResult;
        ErrorMessage = eoCURL->GetLastErrorMessage();
    }
    // Runs after the error copy above, so the size message replaces whatever error the aborted
    // write caused; a limit of 5242880 bytes reads as 5 MiB.
    if (overLimit) {
        Error = CURLE_WRITE_ERROR;
        ErrorMessage = QStringLiteral("Die Antwort ist größer als %1 MiB und wurde abgebrochen.")
                           .arg(QString::number(double(eiResponseLimit) / 1048576.0, 'g', 6));
    }

    // The response fields are filled even after an error, with whatever arrived.
    ResponseCode = eoCURL->GetResponseCode();
    ResponseHeader = eoCURL->GetHeaderData();
    ResponseContent = modStrings::EncodedText{eoCURL->GetOutputData(), QByteArray()};
    const QString contentType = eoCURL->GetContentType();
    // Example: "text/html; charset=UTF-8" gives the type "text/html" and the encoding
    // "charset=UTF-8"; a second part without "charset=" leaves the encoding empty.
    ResponseContentType = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    ResponseContentEncoding = contentType.section(QLatin1Char(';'), 1, 1).trimmed();
    if (!ResponseContentEncoding.contains(QLatin1String("charset="), Qt::CaseInsensitive))
        ResponseContentEncoding.clear();

    if (ebDebug) {
        ResponseDebug = CurlTrace::MaskSecrets(eoCURL->GetDebugData());
        Log(QStringLiteral("DEBUG\n") + ResponseDebug);
    }
    // Only a UTF-8 charset sets the content's encoding; any other charset keeps the empty encoding
    // set above.
    if (ResponseContentEncoding.compare(QLatin1String("charset=utf-8"), Qt::CaseInsensitive) == 0)
        ResponseContent.Encoding = "UTF-8";
    return ResponseContent;
}

void CPVWebClient::Progress_Handler(qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow) {
    // Without an announced size the bytes so far are the whole report.
    if (dlnow == 0 && ulnow == 0)
        return;
    const qint64 ticks = ticksNow();
    // Reports that come within 12 ticks (200 ms) of the last passed one are dropped; because of
    // abs, a test clock that moves back still passes once it is far enough away.
    if (std::abs(ticks - eiLastTicks) <= 12)
        return;
    eiLastTicks = ticks;
    // On the download worker the report becomes an event and reaches Progress through
    // DownloadThreadOnDispatchEvent.
    if (ebDownloadFromInternalThread.load() && eoDownloadThread) {
        eoDownloadThread->PushEvent(QStringLiteral("progress_update"), {{QStringLiteral("dltotal"), dltotal},
                                                                        {QStringLiteral("dlnow"), dlnow},
                                                                        {QStringLiteral("ultotal"), ultotal},
                                                                        {QStringLiteral("ulnow"), ulnow}});
        return;
    }
    // Synchronous transfers call Progress directly on the calling thread.
    if (Progress)
        Progress(dltotal, dlnow, ultotal, ulnow);
}

void CPVWebClient::StopDownloadThread() {
    if (!eoDownloadThread)
        return;
    eoDownloadThread->Stop();  // cancels a running transfer and joins
    // The callbacks are cleared so the worker, which lives until deleteLater runs, can no longer
    // call into this client.
    eoDownloadThread->Run = nullptr;
    eoDownloadThread->OnDispatchEvent = nullptr;
    eoDownloadThread->OnStop = nullptr;
    ebAddedHandler_DownloadThread_Run = false;
    ebAddedHandler_DownloadThread_Dispatch = false;
    // This may run inside the worker's own dispatch (a new download started,
    // or the client destroyed, from DownloadComplete): the worker object goes
    // once that dispatch has returned.
    eoDownloadThread.release()->deleteLater();
}

bool CPVWebClient::DownloadURToFile_Asynchronous(const QString& url, const FolderItem& file,
                                                 const CNamedValues* headers) {
    // A null file starts nothing, and any earlier download keeps running.
    if (file.IsNull())
        return false;
    // The previous worker shares the transfer object: it ends first.
    StopDownloadThread();
    Reset();

    std::unique_ptr<CNamedValues> copy = copyHeaders(headers);
    const std::optional<CurlUrl::UrlOrigin> origin = CurlUrl::Request(CurlLibrary::Any(), url.toUtf8());
    // Unlike the synchronous path, a Host header from the caller is kept, and the User-Agent here
    // names neither the target nor the cURL library.
    if (origin && !copy->Exists(QStringLiteral("Host")))
        copy->Append(QStringLiteral("Host"), origin->HostHeader(), false);
    if (!copy->Exists(QStringLiteral("User-Agent")))
        copy->Append(QStringLiteral("User-Agent"),
                     QString(modSystem::App_TitleAndVersion() + QStringLiteral(" (") + modSystem::System_Version(true) +
                             QLatin1Char(')')),
                     false);
    if (!copy->Exists(QStringLiteral("pragma")))
        copy->Append(QStringLiteral("pragma"), QStringLiteral("no-cache"), false);
    if (!copy->Exists(QStringLiteral("cache-control")))
        copy->Append(QStringLiteral("cache-control"), QStringLiteral("no-cache"), false);

    eoDownloadFile = file;
    // The file is created before the transfer is set up; if that fails, false is returned with
    // eoDownloadFile already set and no worker started.
    eoDownloadBinaryStream = modExtends::CreateBinaryFile_TryFiveTimes(file, QStringLiteral("any"));
    if (!eoDownloadBinaryStream)
        return false;

    eoCURL->SetHTTPHeader(headerLines(*copy));
    eoCURL->SetYieldTime(true);
    eoCURL->SetURL(url);
    ApplyLoginFor(url);
    // Downloads have no overall time limit; only the connect limit of 15 and the stall limit end a
    // slow one.
    eoCURL->SetTimeout(0);
    eoCURL->SetConnectionTimeout(15);
    eoCURL->SetStallTimeout(DownloadStallLimit());
    SetMethod(true, false, false, false);
    // A cancel left from an earlier transfer would end this one at once.
    eoCURL->SetCancel(false);
    // The body goes to the file as it arrives, not into memory.
    eoCURL->SetCollectOutputData(false);
    QFile* stream = eoDownloadBinaryStream.get();
    eiDownloadReceived = 0;
    ebDownloadTooLarge = false;
    // The message for an oversized download is fixed here, taken from esDownloadLimitText when
    // that is set.
    esDownloadTooLargeText = esDownloadLimitText.isEmpty()
                                 ? QStringLiteral("Der Download ist grösser als angekündigt.")
                                 : esDownloadLimitText;
    // The limit is captured once. Example with a limit of 100: after 90 bytes, a 20-byte piece is
    // refused and none of it is written, while a 10-byte piece fills the file to exactly 100. A
    // short write also returns false and ends the transfer.
    eoCURL->SetWriteSink([this, stream, limit = eiDownloadLimit](const char* data, qint64 size) {
        // Nothing beyond the limit reaches the file: the piece that crosses it ends the transfer.
        if (limit > 0 && size > limit - eiDownloadReceived) {
            ebDownloadTooLarge = true;
            return false;
        }
        eiDownloadReceived += size;
        return stream->write(data, size) == size;
    });

    // These handlers capture this; StopDownloadThread clears them before the worker is released.
    eoDownloadThread = std::make_unique<CThreadEvents>();
    eoDownloadThread->Run = [this](CThreadEvents* worker) { DownloadThreadRun(worker); };
    ebAddedHandler_DownloadThread_Run = true;
    eoDownloadThread->OnDispatchEvent = [this](CThreadEvents* worker, const QString& name,
                                               const CThreadEvents::EventData& data) {
        DownloadThreadOnDispatchEvent(worker, name, data);
    };
    ebAddedHandler_DownloadThread_Dispatch = true;
    // Stopping the worker cancels the transfer, so Stop does not wait for the download to finish.
    eoDownloadThread->OnStop = [this] { eoCURL->SetCancel(true); };
    eoDownloadThread->start(QThread::HighPriority);
    return true;
}

// The default stall limit is 60000 ms, unless a test has set a positive one.
qint64 CPVWebClient::DownloadStallLimit() {
    const qint64 forTests = gDownloadStallLimit.load();
    return forTests > 0 ? forTests : qint64(60000);
}

void CPVWebClient::DownloadThreadRun(CThreadEvents* worker) {
    // While this is set, Progress_Handler sends its reports through the worker's events.
    ebDownloadFromInternalThread.store(true);
    LastResult = eoCURL->PerformMT();
    ebDownloadFromInternalThread.store(false);
    // The sink and body collection are restored here, so the next synchronous request collects
    // into memory again.
    eoCURL->SetWriteSink({});
    eoCURL->SetCollectOutputData(true);
    bool written = true;
    // What arrived up to a limit is no usable file: it goes, but only while
    // its name still names the file this download wrote.
    bool removeFile = false;
    if (eoDownloadBinaryStream) {
        written = eoDownloadBinaryStream->flush();
        // The file is removed only when the open handle and the path still name the same device
        // and inode; lstat does not follow a symbolic link, so a link placed at the path never
        // matches.
        struct stat opened {};
        struct stat named {};
        removeFile = ebDownloadTooLarge && ::fstat(eoDownloadBinaryStream->handle(), &opened) == 0 &&
                     ::lstat(QFile::encodeName(eoDownloadFile.NativePath()).constData(), &named) == 0 &&
                     opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        eoDownloadBinaryStream->close();
    }
    if (removeFile)
        ::unlink(QFile::encodeName(eoDownloadFile.NativePath()).constData());

    FolderItem reported = eoDownloadFile;
    const qint64 lastError = eoCURL->GetLastError();
    // The checks run in this order: the limit first, then the transfer's own error, then a failed
    // flush; each of them reports no file.
    if (ebDownloadTooLarge) {
        Error = CURLE_WRITE_ERROR;
        ErrorMessage = esDownloadTooLargeText;
        reported = FolderItem();
    } else if (LastResult != 0 || lastError != 0) {
        Error = lastError != 0 ? lastError : LastResult;
        ErrorMessage = eoCURL->GetLastErrorMessage();
        reported = FolderItem();
    } else if (!written) {
        Error = CURLE_WRITE_ERROR;
        ErrorMessage = QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden.");
        reported = FolderItem();
    }
    CThreadEvents::EventData data;
    if (!reported.IsNull())
        data.insert(QStringLiteral("folderitem"), QVariant::fromValue(reported));
    // The worker waits here for the completion event instead of ending before it is handled.
    worker->PushEventAndWait(QStringLiteral("download_complete"), data);
}

void CPVWebClient::DownloadThreadOnDispatchEvent(CThreadEvents*, const QString& name,
                                                 const CThreadEvents::EventData& data) {
    // After a Cancel, no progress or completion is handed on.
    if (eoCURL && eoCURL->GetCancel())
        return;
    // The handlers run from copies: a handler may destroy this client.
    if (name.compare(QLatin1String("progress_update"), Qt::CaseInsensitive) == 0) {
        if (auto progress = Progress)
            progress(
                data.value(QStringLiteral("dltotal")).toLongLong(), data.value(QStringLiteral("dlnow")).toLongLong(),
                data.value(QStringLiteral("ultotal")).toLongLong(), data.value(QStringLiteral("ulnow")).toLongLong());
    } else if (name.compare(QLatin1String("download_complete"), Qt::CaseInsensitive) == 0) {
        // An event without "folderitem" yields a null FolderItem, which is how errors reach
        // DownloadComplete.
        if (auto complete = DownloadComplete)
            complete(data.value(QStringLiteral("folderitem")).value<FolderItem>());
    }
}
