#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "net/http/CurlBackend.h"
#include "system/FolderItem.h"

// The one object through which the HTTP clients set up and run a libcurl
// transfer. It owns a back-end transfer object of one of three kinds (the
// subclasses NBCURLExternal, NBCURLNativeSSL, NBCURLOpenSSL) and reaches its
// options, calls and results by member name: an option or call the back-end
// lacks is skipped, a result it lacks reads as 0, false or "". Nothing here
// raises for a failed transfer: Perform answers the CURLcode and
// GetLastError/GetLastErrorMessage tell it afterwards.
//
// One transfer at a time; no lock. SetCancel may come from another thread
// while a transfer runs (the flag is atomic and read at every progress
// report); Progress is raised on the thread that runs the transfer.
class NBCURLAbstract {
public:
    virtual ~NBCURLAbstract();
    NBCURLAbstract(const NBCURLAbstract&) = delete;
    NBCURLAbstract& operator=(const NBCURLAbstract&) = delete;

    // Raised for every progress report of a running transfer: the facade and
    // download total, downloaded, upload total, uploaded (bytes). The answer
    // is not used: a transfer goes on until SetCancel(true).
    std::function<bool(NBCURLAbstract*, qint64, qint64, qint64, qint64)> Progress;

    virtual void ClearData();
    // curl_formadd with two option/text pairs (CURLformoption numbers).
    virtual void FormAdd(qint64 option1, const QString& text1, qint64 option2, const QString& text2);
    virtual void FormAddField(const QString& name, const QString& value);
    virtual void FormAddFile(const QString& fieldName, const QString& fileName, const QByteArray& content,
                             const QString& contentType);
    // The parts added so far become the body of the next POST.
    virtual void FormFinish();
    virtual bool GetCancel();
    virtual QString GetContentType();
    virtual QString GetDebugData();
    virtual QString GetHeaderData();
    virtual qint64 GetLastError();
    virtual QString GetLastErrorMessage();
    virtual QString GetLibraryUsed();
    virtual QString GetLibraryVersion();
    virtual QByteArray GetOutputData();
    virtual qint64 GetResponseCode();
    virtual qint64 GetVerifyHost();
    virtual qint64 GetVerifyPeer();
    // Runs the transfer on the calling thread; the CURLcode.
    virtual qint64 Perform();
    // The same for a caller on a worker thread (other threads go on meanwhile).
    virtual qint64 PerformMT();
    virtual void SetAcceptEncoding(const QString& encodings);
    // The file becomes the CA bundle (CURLOPT_CAINFO); none changes nothing.
    virtual void SetCAFile(const FolderItem& file);
    virtual void SetCancel(bool flag);
    virtual void SetCollectDebugData(bool flag);
    virtual void SetCollectHeaderData(bool flag);
    virtual void SetCollectOutputData(bool flag);
    virtual void SetConnectionTimeout(qint64 seconds);
    // "DELETE" as custom method, or none again.
    virtual void SetDelete(bool flag);
    virtual void SetFollowLocation(bool flag);
    virtual void SetGet(bool flag);
    virtual void SetHTTPAuth(qint64 mask);
    // One header line per element, replacing the list set before.
    virtual void SetHTTPHeader(const QStringList& lines);
    virtual void SetHTTPPassword(const QString& password);
    virtual void SetHTTPUsername(const QString& user);
    virtual void SetInputData(const QByteArray& data);
    virtual void SetOptionForbitReuse(bool flag);
    virtual void SetOptionFreshConnect(bool flag);
    virtual void SetOptionInFileSize(qint64 bytes);
    virtual void SetPost(bool flag);
    // The back-end keeps its own copy until the transfer is over.
    virtual void SetPostFields(const QByteArray& data);
    virtual void SetPostFieldSize(qint64 bytes);
    virtual void SetProxy(const QString& host);
    virtual void SetProxyAuth(qint64 mask);
    virtual void SetProxyPassword(const QString& password);
    virtual void SetProxyPort(qint64 port);
    virtual void SetProxyType(qint64 type);
    virtual void SetProxyUsername(const QString& user);
    virtual void SetPut(bool flag);
    // An existing file's native path, else the text unchanged; an empty text
    // switches the certificate off (type "PEM"); types other than PEM, DER,
    // P12 become "PEM".
    virtual void SetSSLClientCertificate(const QString& file, const QString& password, const QString& type);
    // Sets or clears the bits 2 (no revoke) and 8 (revoke best effort) of
    // CURLOPT_SSL_OPTIONS; other bits stay.
    virtual void SetSSLOptions(bool noRevoke, bool revokeBestEffort);
    virtual void SetSSLVerifyHost(qint64 level);
    virtual void SetSSLVerifyPeer(qint64 level);
    virtual void SetSSLVersion(qint64 version);
    // Milliseconds a transfer may receive nothing before it fails; 0 = no limit.
    virtual void SetStallTimeout(qint64 milliseconds);
    // Seconds for the whole transfer; 0 = no limit.
    virtual void SetTimeout(qint64 seconds);
    virtual void SetURL(const QString& url);
    virtual void SetVerbose(bool flag);
    virtual void SetYieldTime(bool flag);

    // The body as it arrives (see CurlBackend::SetWriteSink); empty: none.
    void SetWriteSink(CurlBackend::WriteSink sink);

    // The back-end object (tests look at its kind).
    const CurlBackend* Backend() const { return eoCURLObject.get(); }

protected:
    NBCURLAbstract() = default;
    // Binds the given back-end (the subclasses' kinds; tests bring their own).
    void Init_Backend(std::unique_ptr<CurlBackend> backend);
    void Init_External();
    void Init_NativeSSL();
    void Init_OpenSSL();
    void Progress_Object(qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow, double percent);

private:
    void Set_PropertyValue(const QString& name, const QVariant& value);
    QVariant Get_PropertyValue(const QString& name);
    void Invoke_Method(const QString& name, const QVariantList& parameters = {});
    QVariant Invoke_Function(const QString& name, const QVariantList& parameters = {});

    std::unique_ptr<CurlBackend> eoCURLObject;
    bool ebAddedHandler_Progress = false;
};

// libcurl from the library file the process loaded (CURLMBS::LoadLibrary);
// without one every transfer fails with CURLE_FAILED_INIT.
class NBCURLExternal final : public NBCURLAbstract {
public:
    NBCURLExternal();
};

// libcurl with the system's own TLS engine and certificate store.
class NBCURLNativeSSL final : public NBCURLAbstract {
public:
    NBCURLNativeSSL();
};

// libcurl with OpenSSL.
class NBCURLOpenSSL final : public NBCURLAbstract {
public:
    NBCURLOpenSSL();
};
