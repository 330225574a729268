#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/text/modStrings.h"
#include "net/http/CThreadEvents.h"
#include "net/http/CurlUrl.h"
#include "net/http/NBCURLAbstract.h"
#include "system/FolderItem.h"

class CNamedValues;

// The HTTP client: one libcurl transfer object behind the facade, set up from
// section "http" of the application settings (debug trace, server
// authentication, proxy), with synchronous GET, POST, PUT and DELETE requests.
//
// A request answers the response body and leaves status, header block,
// content type and the last error in the object until the next request. A
// failed transfer raises nothing: HasError, ErrorMessageAndNumber (and Error,
// ErrorMessage for subclasses) tell it. An HTTP status of 400 or more is no
// error of this class; the caller judges ResponseCode.
//
// Headers are CNamedValues of names and values; names compare without regard
// to letter case, a repeated name keeps one entry (at its first place, with
// the last value); the caller's list is never changed. Every request sends
// Host (the URL's host as libcurl reads it, an IPv6 address in brackets, and
// ":port" where the URL names a port other than its scheme's default),
// User-Agent, "pragma: no-cache" and "cache-control: no-cache" unless the
// caller gives its own; a synchronous request's Host is always the URL's.
//
// Secrets: passwords are handed to libcurl only, and the server login only
// for a URL whose scheme, host and port are those of a credential origin
// (libcurl itself drops it on a redirect to another one). A redirect whose
// Location, as libcurl would follow it, carries user information is refused
// (the transfer fails). The debug trace ("http=debug=1") is kept in
// ResponseDebug and logged with the values of Authorization,
// Proxy-Authorization and every cookie header, Bearer tokens and "user:pass@"
// masked; the "Use Proxy " log line shows no credentials.
//
// Threads: a request runs on the calling thread and locks nothing; one
// object serves one call at a time. Cancel may come from another thread.
//
// The asynchronous download (DownloadURToFile_Asynchronous) runs on a worker
// of its own and raises Progress and DownloadComplete on the main thread.
// A download that receives nothing for DownloadStallLimit() fails with
// CURLE_OPERATION_TIMEDOUT and a German text. One download per client at a time, and no synchronous request meanwhile;
// starting a download or destroying the client stops and joins the worker
// of the previous download first.
class CPVWebClient {
public:
    // Creates an OpenSSL transfer object and runs Init. Throws
    // NilObjectException when there is no application object or settings store.
    CPVWebClient();
    virtual ~CPVWebClient();
    CPVWebClient(const CPVWebClient&) = delete;
    CPVWebClient& operator=(const CPVWebClient&) = delete;

    using JSON = nlohmann::ordered_json;

    // ---- Events ----------------------------------------------------------
    // Transfer progress (download total, downloaded, upload total, uploaded),
    // at most once per 200 ms and only with an amount, on the thread that
    // runs the transfer. A total is 0 while the answer announced no size.
    std::function<void(qint64, qint64, qint64, qint64)> Progress;
    // The end of a download, on the main thread: the target file, or none
    // when the transfer failed (Error, ErrorMessage tell why). Not raised for
    // a download stopped with Cancel.
    std::function<void(const FolderItem& file)> DownloadComplete;

    // ---- Results of the last synchronous request -------------------------
    QString Host;             // the URL's host as libcurl reads it, without port
    qint64 ResponseCode = 0;  // 0 when no response arrived
    QString ResponseHeader;
    // The body; its encoding is "UTF-8" when the response declared
    // charset=utf-8, else none (raw bytes).
    modStrings::EncodedText ResponseContent;
    QString ResponseContentType;      // media type, up to the first ";"
    QString ResponseContentEncoding;  // "charset=..." when given, else ""
    QString ResponseDebug;            // masked trace; only with http=debug=1

    // ---- Configuration ---------------------------------------------------
    // User (placeholders allowed), password, authentication types ("basic |
    // ntlm"); an empty types text with a user becomes "any".
    virtual void Set_HTTPAuth(const QString& user, const QString& password, const QString& types);
    virtual void Set_ProxyAuth(const QString& user, const QString& password, const QString& types);
    // "host" or "host:port" (the port in the text wins); nothing is set for an
    // empty host or a port below 1.
    virtual void Set_Proxy(const QString& proxy, qint64 port, qint64 type);
    // The origins the server login of Set_HTTPAuth may go to, each
    // "[scheme://]host[:port]" (a path after it does not count): scheme
    // https when none is given, the scheme's default port when none is given,
    // the host's letter case ignored. A request or download goes with the
    // login only when its URL, as libcurl reads it, has a listed scheme, host
    // and port. Empty (the start): to none.
    virtual void Set_CredentialHosts(const QStringList& hosts);
    QStringList CredentialHosts() const { return esCredentialHosts; }
    // Bytes a synchronous answer body may have (0: no limit); a larger one
    // ends the transfer with CURLE_WRITE_ERROR and a German error text.
    virtual void Set_ResponseLimit(qint64 bytes);
    virtual void Set_FollowLocation(bool on);
    virtual void Set_VerifyHost(bool on);
    virtual void Set_VerifyPeer(bool on);
    virtual bool Get_VerifyHost();
    virtual bool Get_VerifyPeer();
    // Clears the request data, the header list and the last error.
    virtual void Reset();
    virtual bool HasError();
    // "text (number)" when HasError, else "".
    virtual QString ErrorMessageAndNumber();
    // Stops a running transfer (from any thread).
    virtual void Cancel();

    // ---- Synchronous requests --------------------------------------------
    // Time-outs in seconds: the total one as given (0 = no limit), the
    // connection one clamped to 0..30.
    virtual modStrings::EncodedText GetURLSynchronous(const QString& url, qint64 timeout,
                                                      const CNamedValues* headers = nullptr,
                                                      qint64 connectionTimeout = 0);
    virtual modStrings::EncodedText DeleteToURLSynchronous(const QString& url, qint64 timeout,
                                                           const CNamedValues* headers = nullptr,
                                                           qint64 connectionTimeout = 0);
    virtual modStrings::EncodedText PostContentToURLSynchronous(const QString& url, qint64 timeout,
                                                                const QByteArray& content, const QString& contentType,
                                                                const CNamedValues* headers = nullptr,
                                                                qint64 connectionTimeout = 0);
    // Without a JSON object: "" at once, nothing sent, nothing changed.
    virtual modStrings::EncodedText PostJSONToURLSynchronous(const QString& url, qint64 timeout, const JSON* json,
                                                             const CNamedValues* headers = nullptr,
                                                             qint64 connectionTimeout = 0);
    virtual modStrings::EncodedText PostSOAPToURLSynchronous(const QString& url, qint64 timeout, const QString& text,
                                                             const CNamedValues* headers = nullptr);
    // A multipart form with one part per field.
    virtual modStrings::EncodedText PostToURLSynchronous(const QString& url, qint64 timeout, const CNamedValues* fields,
                                                         const CNamedValues* headers = nullptr);
    virtual modStrings::EncodedText PutContentToURLSynchronous(const QString& url, qint64 timeout,
                                                               const QByteArray& content, const QString& contentType,
                                                               const CNamedValues* headers = nullptr,
                                                               qint64 connectionTimeout = 0);
    virtual modStrings::EncodedText PutJSONToURLSynchronous(const QString& url, qint64 timeout, const JSON* json,
                                                            const CNamedValues* headers = nullptr);

    // ---- Asynchronous download -------------------------------------------
    // Starts fetching the URL into the file (created or replaced, written as
    // the body arrives) on a worker and returns at once: true when the worker
    // runs; false, with nothing started and no event to follow, for no file or
    // a file that cannot be created. The HTTP status is not judged: an error
    // page is saved and reported as the file. Headers as for the requests, but
    // Host keeps the URL's port. A cancel flag left from before is cleared.
    // Call on the main thread.
    virtual bool DownloadURToFile_Asynchronous(const QString& url, const FolderItem& file,
                                               const CNamedValues* headers = nullptr);
    // The most bytes a download started afterwards may deliver: once more
    // arrive, the transfer stops, the download fails with CURLE_WRITE_ERROR
    // and the text (none: "Der Download ist grösser als angekündigt."), and
    // its file is removed. 0: no limit.
    void Set_DownloadLimit(qint64 maxBytes, const QString& exceededText = QString()) {
        eiDownloadLimit = maxBytes;
        esDownloadLimitText = exceededText;
    }
    // How long a download may receive nothing before it fails: a minute.
    static qint64 DownloadStallLimit();  // milliseconds
    // The worker of the current or last download (none before the first).
    const CThreadEvents* DownloadThread() const { return eoDownloadThread.get(); }

    // ---- Pure decisions (exposed for tests) ------------------------------
    // The CURLAUTH mask of a types text ("Basic | NTLM" -> 9).
    static quint32 Convert_AuthType(const QString& types);
    // The text trimmed, with %username%, %user%, %domain%, %host% and
    // %computername% replaced (letter case ignored).
    static QString Convert_Username(const QString& text);

    // Settings addresses read by Init.
    static constexpr const char* kDebug = "http=debug=0";
    static constexpr const char* kAuth = "http=auth=";
    static constexpr const char* kUsername = "http=username=";
    static constexpr const char* kPassword = "http=password=";
    static constexpr const char* kProxy = "http=proxy=";
    static constexpr const char* kUpdateProxy = "Update=ProxyServer=";
    static constexpr const char* kProxyPort = "http=proxyport=8080";
    static constexpr const char* kProxyType = "http=proxytype=0";
    static constexpr const char* kProxyAuth = "http=proxyauth=";
    static constexpr const char* kProxyUsername = "http=proxyusername=";
    static constexpr const char* kProxyPassword = "http=proxypassword=";

protected:
    // For subclasses that choose their own transfer object: nothing is
    // created; the subclass fills eoCURL and runs Init.
    struct NoTransferObject {};
    explicit CPVWebClient(NoTransferObject) {}
    // Takes the given transfer object and runs Init.
    explicit CPVWebClient(std::unique_ptr<NBCURLAbstract> curl);

    // Applies the settings and the fixed options to eoCURL; nothing without one.
    virtual void Init();
    virtual modStrings::EncodedText PerformURLSynchronous(const QString& url, qint64 timeout,
                                                          const CNamedValues* headers, qint64 connectionTimeout);

    // Writes a line to the application log (nothing without an application).
    static void Log(const QString& text);

    std::unique_ptr<NBCURLAbstract> eoCURL;
    qint64 Error = 0;
    QString ErrorMessage;

private:
    QString Get_UserAgent();
    void Progress_Handler(qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow);
    void SetMethod(bool get, bool post, bool put, bool del);
    void StopDownloadThread();
    void DownloadThreadRun(CThreadEvents* worker);
    void DownloadThreadOnDispatchEvent(CThreadEvents* worker, const QString& name,
                                       const CThreadEvents::EventData& data);

    // Hands the server login to the transfer object when the URL's origin is
    // a credential origin, and clears it otherwise.
    void ApplyLoginFor(const QString& url);

    bool ebDebug = false;
    QString esHTTPUser;  // as set by Set_HTTPAuth
    QString esHTTPPassword;
    QStringList esCredentialHosts;  // as set, trimmed
    QList<CurlUrl::UrlOrigin> eaCredentialOrigins;
    qint64 eiResponseLimit = 0;
    qint64 LastResult = 0;
    bool ebAddedHandler_CurlProgress = false;
    qint64 eiLastTicks = 0;
    std::atomic<bool> ebDownloadFromInternalThread{false};
    std::unique_ptr<CThreadEvents> eoDownloadThread;
    FolderItem eoDownloadFile;
    std::unique_ptr<QFile> eoDownloadBinaryStream;
    bool ebAddedHandler_DownloadThread_Run = false;
    bool ebAddedHandler_DownloadThread_Dispatch = false;
    qint64 eiDownloadLimit = 0;
    QString esDownloadLimitText;
    // The text of the running download's limit, taken when it starts.
    QString esDownloadTooLargeText;
    // Written by the download's write sink on the worker, read there after the transfer.
    qint64 eiDownloadReceived = 0;
    bool ebDownloadTooLarge = false;
};

namespace CPVWebClientInternal {
// Replaces the tick clock (1/60 s) of the progress throttle; empty restores
// the monotonic clock (tests).
void SetTickSource(std::function<qint64()> source);
// Replaces the stall limit of downloads started afterwards (milliseconds);
// 0 restores the minute (tests).
void SetDownloadStallLimit(qint64 milliseconds);
}  // namespace CPVWebClientInternal
