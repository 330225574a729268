#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "net/http/CurlLibrary.h"
#include "net/http/CurlTrace.h"

// A transfer object over one libcurl easy handle, reached by member name.
//
// Members (names compare without regard to letter case):
//  properties  Cancel, CollectDebugData, CollectHeaderData, CollectOutputData,
//              DebugData, HeaderData, OutputData, InputData, LastError,
//              LasterrorMessage, LibraryUsed, LibVersion, StallTimeout,
//              YieldTime and the options Option* (see CurlBackend.cpp for
//              their libcurl options);
//  methods     ClearData, FormAdd, FormAddField, FormAddFile, FormFinish,
//              SetOptionHTTPHeader, SetPathCAInfo;
//  functions   GetInfoContentType, GetInfoResponseCode, Perform, PerformMT.
// A name the object lacks answers false or nullopt and changes nothing.
//
// Options are kept in the object and handed to libcurl when a transfer
// starts, so an option written before the library is there (an external
// library loaded later) still counts. Booleans reach libcurl as 1 and 0.
class CurlBackend {
public:
    virtual ~CurlBackend() = default;

    // Assigns a property; false when there is no property of that name.
    virtual bool SetProperty(const QString& name, const QVariant& value) = 0;
    // A property's value; nullopt when there is none of that name.
    virtual std::optional<QVariant> Property(const QString& name) const = 0;
    // Calls a method; false when there is none of that name.
    virtual bool CallMethod(const QString& name, const QVariantList& parameters) = 0;
    // Calls a function; nullopt when there is none of that name.
    virtual std::optional<QVariant> CallFunction(const QString& name, const QVariantList& parameters) = 0;

    // Progress reports of a running transfer (download total, downloaded,
    // upload total, uploaded, percentage), on the transfer's thread. The
    // answer is not used; only Cancel stops a transfer. Empty: no reports.
    using ProgressHandler = std::function<void(qint64, qint64, qint64, qint64, double)>;
    virtual void SetProgressHandler(ProgressHandler handler) = 0;

    // Receives the body as it arrives, besides or instead of OutputData; an
    // answer false aborts the transfer with a write error. Empty: none.
    using WriteSink = std::function<bool(const char* data, qint64 size)>;
    virtual void SetWriteSink(WriteSink sink) = 0;
};

// The libcurl implementation. Cancel may be set from any thread while a
// transfer runs; everything else belongs to one thread at a time.
//
// StallTimeout (milliseconds, 0: none) ends a transfer that receives nothing,
// neither a header line nor body bytes, for that long, counted from its start
// and from every arrival: LastError CURLE_OPERATION_TIMEDOUT with a German
// text. A slow peer that keeps sending is never ended by it.
//
// A redirect is judged by libcurl's own reading of the answer: the status it
// read (CURLINFO_RESPONSE_CODE, whatever the status line looks like) and the
// Location resolved by its URL parser as it follows it. A target with user
// information ends the transfer.
class CurlTransfer : public CurlBackend {
public:
    // library: where the table comes from; asked anew while it answers null.
    explicit CurlTransfer(std::function<const CurlApi*()> library);
    ~CurlTransfer() override;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    bool SetProperty(const QString& name, const QVariant& value) override;
    std::optional<QVariant> Property(const QString& name) const override;
    bool CallMethod(const QString& name, const QVariantList& parameters) override;
    std::optional<QVariant> CallFunction(const QString& name, const QVariantList& parameters) override;
    void SetProgressHandler(ProgressHandler handler) override { eoProgress = std::move(handler); }
    void SetWriteSink(WriteSink sink) override { eoSink = std::move(sink); }

    // The CURLformoption numbers FormAdd understands.
    static constexpr qint64 kFormCopyName = 1;
    static constexpr qint64 kFormCopyContents = 4;

    // CURLcode of a transfer that found no library.
    static constexpr qint64 kNoLibrary = CURLE_FAILED_INIT;

private:
    const CurlApi* Api();
    qint64 Perform();
    void ApplyOptions();
    void FreeForm();
    curl_mimepart* AddPart(const QByteArray& name, const QByteArray& data, const QByteArray& fileName,
                           const QByteArray& type);

    // The value of the Host line libcurl writes for the URL (the host, and
    // ":port" where the port is not the scheme's default); "" when the
    // parser cannot tell.
    QString OwnHostValue(const QString& url) const;

    // Whether libcurl follows the Location of that header line (it read a 3xx
    // status) to a target with user information (see
    // CurlUrl::RedirectHasUserInfo).
    bool RedirectHasUserInfo(const QByteArray& locationLine);

    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);
    static int OnSeek(void* self, curl_off_t offset, int origin);
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

    std::function<const CurlApi*()> eoLibrary;
    const CurlApi* eoApi = nullptr;
    CURL* eoHandle = nullptr;
    bool ebHandleReady = false;  // the fixed options are set
    char eaErrorBuffer[CURL_ERROR_SIZE] = {};

    // Options and flags as written, by lower-case name.
    QHash<QString, QVariant> eoValues;
    QByteArray eoPostFields;
    QByteArray eoInputData;
    QStringList eaHeaderLines;
    curl_slist* eoHeaderList = nullptr;
    QString esCAFile;
    curl_mime* eoForm = nullptr;
    bool ebFormFinished = false;

    std::atomic<bool> ebCancel{false};
    // The collect flags of the running transfer.
    bool ebCollectOutput = false;
    bool ebCollectHeader = false;
    bool ebCollectDebug = false;
    QByteArray eoOutput;
    QByteArray eoHeader;
    QByteArray eoDebug;
    qsizetype eiInputPos = 0;
    // A redirect Location with user information stopped the transfer.
    bool ebRefusedRedirect = false;
    // The stall limit of the running transfer, the last time anything
    // arrived, and whether the limit ended it.
    qint64 eiStallTimeout = 0;
    std::chrono::steady_clock::time_point eoLastArrival;
    bool ebStalled = false;
    // The trace's masking state for incoming and outgoing header lines.
    CurlTrace::HeaderMasker eoTraceIn;
    CurlTrace::HeaderMasker eoTraceOut;
    qint64 eiLastError = 0;
    QString esLastErrorMessage;

    ProgressHandler eoProgress;
    WriteSink eoSink;
};

// The three kinds of back-end; they differ only in the library behind them.
// libcurl taken from the library file the process loaded (LoadLibrary).
class CURLMBS final : public CurlTransfer {
public:
    CURLMBS();
    // Loads the library file for the whole process: true when it is loaded.
    static bool LoadLibrary(const QString& file);
};
// libcurl with the system's own TLS engine ("libcurl-gnutls.so.4").
class CURLNMBS final : public CurlTransfer {
public:
    CURLNMBS();
};
// libcurl with OpenSSL ("libcurl.so.4").
class CURLSMBS final : public CurlTransfer {
public:
    CURLSMBS();
};
