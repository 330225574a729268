/*
 * Forwards every option, call and result of an HTTP transfer by name to one owned CurlBackend
 * object. Setters write named properties, getters read them back, and a few actions are named
 * methods or functions on the back-end. A subclass constructor picks the back-end kind through
 * Init_External, Init_NativeSSL or Init_OpenSSL, and each of these ends in Init_Backend, so every
 * other member assumes that step has run. Progress reports pass from the back-end through a lambda
 * into Progress_Object and then to the public Progress callback. A missing property or function
 * result comes back as an empty QVariant, which the typed getters turn into false, 0, an empty
 * string or empty bytes.
 */
#include "NBCURLAbstract.h"

#include "core/text/modDecode.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

// The handler installed by Init_Backend captures this. Clearing it first stops the back-end, which
// is only destroyed afterwards with the members, from reporting into an object that is already
// being torn down. The flag keeps the destructor away from a back-end that never got a handler.
NBCURLAbstract::~NBCURLAbstract() {
    if (ebAddedHandler_Progress && eoCURLObject)
        eoCURLObject->SetProgressHandler({});
}

// Takes ownership of the back-end and routes its progress reports to Progress_Object. A second
// call replaces the earlier back-end, which is destroyed together with its handler. The flag is
// set last, and the destructor checks it.
void NBCURLAbstract::Init_Backend(std::unique_ptr<CurlBackend> backend) {
    eoCURLObject = std::move(backend);
    eoCURLObject->SetProgressHandler(
        [this](qint64 a, qint64 b, qint64 c, qint64 d, double percent) { Progress_Object(a, b, c, d, percent); });
    ebAddedHandler_Progress = true;
}

void NBCURLAbstract::Init_External() {
    Init_Backend(std::make_unique<CURLMBS>());
}
void NBCURLAbstract::Init_NativeSSL() {
    Init_Backend(std::make_unique<CURLNMBS>());
}
void NBCURLAbstract::Init_OpenSSL() {
    Init_Backend(std::make_unique<CURLSMBS>());
}

// The back-end's percentage is dropped and the callback's bool answer is ignored. A Progress
// handler therefore cannot stop a transfer this way; only the Cancel property can.
void NBCURLAbstract::Progress_Object(qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow, double) {
    if (Progress)
        Progress(this, dltotal, dlnow, ultotal, ulnow);
}

void NBCURLAbstract::Set_PropertyValue(const QString& name, const QVariant& value) {
    eoCURLObject->SetProperty(name, value);
}

// An empty optional from the back-end becomes an invalid QVariant. This is why GetLastError reads
// 0 and GetLibraryUsed reads an empty string for a property the back-end lacks.
QVariant NBCURLAbstract::Get_PropertyValue(const QString& name) {
    return eoCURLObject->Property(name).value_or(QVariant());
}

void NBCURLAbstract::Invoke_Method(const QString& name, const QVariantList& parameters) {
    eoCURLObject->CallMethod(name, parameters);
}

// Handled like Get_PropertyValue: a function the back-end does not answer yields an invalid
// QVariant, so Perform and GetResponseCode read 0 and GetContentType reads an empty string.
QVariant NBCURLAbstract::Invoke_Function(const QString& name, const QVariantList& parameters) {
    return eoCURLObject->CallFunction(name, parameters).value_or(QVariant());
}

void NBCURLAbstract::SetWriteSink(CurlBackend::WriteSink sink) {
    eoCURLObject->SetWriteSink(std::move(sink));
}

void NBCURLAbstract::ClearData() {
    Invoke_Method(QStringLiteral("ClearData"));
}

void NBCURLAbstract::FormAdd(qint64 option1, const QString& text1, qint64 option2, const QString& text2) {
    Invoke_Method(QStringLiteral("FormAdd"), {option1, text1, option2, text2});
}

void NBCURLAbstract::FormAddField(const QString& name, const QString& value) {
    // Callers supply only a name and a value; an empty string is always passed to the back-end as
    // the third argument.
    Invoke_Method(QStringLiteral("FormAddField"), {name, value, QString()});
}

void NBCURLAbstract::FormAddFile(const QString& fieldName, const QString& fileName, const QByteArray& content,
                                 const QString& contentType) {
    Invoke_Method(QStringLiteral("FormAddFile"), {fieldName, fileName, content, contentType});
}

void NBCURLAbstract::FormFinish() {
    Invoke_Method(QStringLiteral("FormFinish"));
}
bool NBCURLAbstract::GetCancel() {
    return Get_PropertyValue(QStringLiteral("Cancel")).toBool();
}
// The content type and the response code come from back-end functions that query the transfer. The
// other getters read stored properties instead.
QString NBCURLAbstract::GetContentType() {
    return Invoke_Function(QStringLiteral("GetInfoContentType")).toString();
}
QString NBCURLAbstract::GetDebugData() {
    return Get_PropertyValue(QStringLiteral("DebugData")).toString();
}
QString NBCURLAbstract::GetHeaderData() {
    return Get_PropertyValue(QStringLiteral("HeaderData")).toString();
}
qint64 NBCURLAbstract::GetLastError() {
    return Get_PropertyValue(QStringLiteral("LastError")).toLongLong();
}
QString NBCURLAbstract::GetLastErrorMessage() {
    return Get_PropertyValue(QStringLiteral("LasterrorMessage")).toString();
}
QString NBCURLAbstract::GetLibraryUsed() {
    return Get_PropertyValue(QStringLiteral("LibraryUsed")).toString();
}
QString NBCURLAbstract::GetLibraryVersion() {
    return Get_PropertyValue(QStringLiteral("LibVersion")).toString();
}
QByteArray NBCURLAbstract::GetOutputData() {
    return Get_PropertyValue(QStringLiteral("OutputData")).toByteArray();
}
qint64 NBCURLAbstract::GetResponseCode() {
    return Invoke_Function(QStringLiteral("GetInfoResponseCode")).toLongLong();
}
qint64 NBCURLAbstract::GetVerifyHost() {
    return Get_PropertyValue(QStringLiteral("OptionSSLVerifyHost")).toLongLong();
}
qint64 NBCURLAbstract::GetVerifyPeer() {
    return Get_PropertyValue(QStringLiteral("OptionSSLVerifyPeer")).toLongLong();
}
// Perform and PerformMT differ only in the back-end function they name. Each turns the answer into
// a number.
qint64 NBCURLAbstract::Perform() {
    return Invoke_Function(QStringLiteral("Perform")).toLongLong();
}
qint64 NBCURLAbstract::PerformMT() {
    return Invoke_Function(QStringLiteral("PerformMT")).toLongLong();
}

void NBCURLAbstract::SetAcceptEncoding(const QString& v) {
    Set_PropertyValue(QStringLiteral("OptionAcceptEncoding"), v);
}

// A null item leaves any CA bundle set earlier in place. The native path goes straight to the
// back-end's CallMethod as the only argument.
void NBCURLAbstract::SetCAFile(const FolderItem& file) {
    if (!file.IsNull())
        eoCURLObject->CallMethod(QStringLiteral("SetPathCAInfo"), {file.NativePath()});
}

void NBCURLAbstract::SetCancel(bool flag) {
    Set_PropertyValue(QStringLiteral("Cancel"), flag);
}
void NBCURLAbstract::SetCollectDebugData(bool flag) {
    Set_PropertyValue(QStringLiteral("CollectDebugData"), flag);
}
void NBCURLAbstract::SetCollectHeaderData(bool flag) {
    Set_PropertyValue(QStringLiteral("CollectHeaderData"), flag);
}
void NBCURLAbstract::SetCollectOutputData(bool flag) {
    Set_PropertyValue(QStringLiteral("CollectOutputData"), flag);
}
void NBCURLAbstract::SetConnectionTimeout(qint64 s) {
    Set_PropertyValue(QStringLiteral("OptionConnectionTimeout"), s);
}
// Turning DELETE off writes an empty string to the shared OptionCustomRequest property. This also
// clears any other custom method set there.
void NBCURLAbstract::SetDelete(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionCustomRequest"), flag ? QStringLiteral("DELETE") : QString());
}
void NBCURLAbstract::SetFollowLocation(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionFollowLocation"), flag);
}
void NBCURLAbstract::SetGet(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionGet"), flag);
}
void NBCURLAbstract::SetHTTPAuth(qint64 mask) {
    Set_PropertyValue(QStringLiteral("OptionHTTPAuth"), mask);
}
void NBCURLAbstract::SetHTTPHeader(const QStringList& lines) {
    Invoke_Method(QStringLiteral("SetOptionHTTPHeader"), {lines});
}
void NBCURLAbstract::SetHTTPPassword(const QString& v) {
    Set_PropertyValue(QStringLiteral("OptionPassword"), v);
}
void NBCURLAbstract::SetHTTPUsername(const QString& v) {
    Set_PropertyValue(QStringLiteral("OptionUsername"), v);
}
void NBCURLAbstract::SetInputData(const QByteArray& data) {
    Set_PropertyValue(QStringLiteral("InputData"), data);
}
void NBCURLAbstract::SetOptionForbitReuse(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionForbitReuse"), flag);
}
void NBCURLAbstract::SetOptionFreshConnect(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionFreshConnect"), flag);
}
void NBCURLAbstract::SetOptionInFileSize(qint64 bytes) {
    Set_PropertyValue(QStringLiteral("OptionInFileSize"), bytes);
}
void NBCURLAbstract::SetPost(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionPost"), flag);
}
void NBCURLAbstract::SetPostFields(const QByteArray& data) {
    Set_PropertyValue(QStringLiteral("OptionPostFields"), data);
}
void NBCURLAbstract::SetPostFieldSize(qint64 b) {
    Set_PropertyValue(QStringLiteral("OptionPostFieldSize"), b);
}
void NBCURLAbstract::SetProxy(const QString& host) {
    Set_PropertyValue(QStringLiteral("OptionProxy"), host);
}
void NBCURLAbstract::SetProxyAuth(qint64 mask) {
    Set_PropertyValue(QStringLiteral("OptionProxyAuth"), mask);
}
void NBCURLAbstract::SetProxyPassword(const QString& v) {
    Set_PropertyValue(QStringLiteral("OptionProxyPassword"), v);
}
void NBCURLAbstract::SetProxyPort(qint64 port) {
    Set_PropertyValue(QStringLiteral("OptionProxyPort"), port);
}
void NBCURLAbstract::SetProxyType(qint64 type) {
    Set_PropertyValue(QStringLiteral("OptionProxyType"), type);
}
void NBCURLAbstract::SetProxyUsername(const QString& v) {
    Set_PropertyValue(QStringLiteral("OptionProxyUsername"), v);
}
void NBCURLAbstract::SetPut(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionPut"), flag);
}

// Example: a file text naming an existing file becomes that file's full native path. A text naming
// no existing file, or naming a folder, is passed on as typed. All three properties are written on
// every call, so an empty file text also clears a password set earlier.
void NBCURLAbstract::SetSSLClientCertificate(const QString& file, const QString& password, const QString& type) {
    QString certificate = file;
    QString keyPassword = password;
    QString certType = type;
    if (!file.isEmpty()) {
        const FolderItem item = modFiles::FolderItem_From(modFiles::Path_Full(file));
        if (!item.IsNull() && !modExtends::IsFolderOrVolume(item) && item.Exists())
            certificate = item.NativePath();
    } else {
        certificate.clear();
        keyPassword.clear();
        certType = QStringLiteral("PEM");
    }
    // The check compares in upper case but keeps the caller's case. So "der" is passed on as
    // "der", while "pfx" is replaced by "PEM".
    const QString upper = certType.toUpper();
    if (upper != QLatin1String("PEM") && upper != QLatin1String("DER") && upper != QLatin1String("P12"))
        certType = QStringLiteral("PEM");
    Set_PropertyValue(QStringLiteral("OptionSSLCert"), certificate);
    Set_PropertyValue(QStringLiteral("OptionKeyPassword"), keyPassword);
    Set_PropertyValue(QStringLiteral("OptionSSLCertType"), certType);
}

// Reads the current mask, changes it and writes it back, so bits set by other code survive.
// Example: a current mask of 1 with noRevoke true and revokeBestEffort false gives 1 | 2 = 3, with
// bit 8 cleared.
void NBCURLAbstract::SetSSLOptions(bool noRevoke, bool revokeBestEffort) {
    qint64 mask = Get_PropertyValue(QStringLiteral("OptionSSLOptions")).toLongLong();
    mask = modDecode::Flags_Change(mask, CURLSSLOPT_NO_REVOKE, noRevoke);
    mask = modDecode::Flags_Change(mask, CURLSSLOPT_REVOKE_BEST_EFFORT, revokeBestEffort);
    Set_PropertyValue(QStringLiteral("OptionSSLOptions"), mask);
}

void NBCURLAbstract::SetSSLVerifyHost(qint64 level) {
    Set_PropertyValue(QStringLiteral("OptionSSLVerifyHost"), level);
}
void NBCURLAbstract::SetSSLVerifyPeer(qint64 level) {
    Set_PropertyValue(QStringLiteral("OptionSSLVerifyPeer"), level);
}
void NBCURLAbstract::SetSSLVersion(qint64 version) {
    Set_PropertyValue(QStringLiteral("OptionSSLVersion"), version);
}
// StallTimeout and YieldTime carry no Option prefix. Every name here is passed exactly as written,
// and a name the back-end lacks is skipped without any report.
void NBCURLAbstract::SetStallTimeout(qint64 milliseconds) {
    Set_PropertyValue(QStringLiteral("StallTimeout"), milliseconds);
}
void NBCURLAbstract::SetTimeout(qint64 seconds) {
    Set_PropertyValue(QStringLiteral("OptionTimeOut"), seconds);
}
void NBCURLAbstract::SetURL(const QString& url) {
    Set_PropertyValue(QStringLiteral("OptionURL"), url);
}
void NBCURLAbstract::SetVerbose(bool flag) {
    Set_PropertyValue(QStringLiteral("OptionVerbose"), flag);
}
void NBCURLAbstract::SetYieldTime(bool flag) {
    Set_PropertyValue(QStringLiteral("YieldTime"), flag);
}

// Each concrete class binds its back-end in its constructor, so an instance can be used as soon as
// it exists.
NBCURLExternal::NBCURLExternal() {
    Init_External();
}
NBCURLNativeSSL::NBCURLNativeSSL() {
    Init_NativeSSL();
}
NBCURLOpenSSL::NBCURLOpenSSL() {
    Init_OpenSSL();
}
