#pragma once

#include "net/http/CPVWebClient.h"
#include "system/FolderItem.h"

// The HTTPS client: the HTTP client whose constructor chooses the libcurl
// back-end and applies the TLS settings of section "https".
//
// Back-end choice, once per client (every step logs through App.Log):
//  1. no settings store: the external back-end without a library, then Init
//     fails with NilObjectException;
//  2. forced ("forceextlib", "forcenative", "forceopenssl"; the later wins):
//     "CURL Bibliothek wurde forciert.";
//  3. an OS version beginning with "10.6." or "10.7.": OpenSSL;
//  4. "extlib64" names a libcurl file: loaded, the external back-end;
//  5. "libcurl.so.4" beside the executable: loaded, the external back-end;
//  6. "cafile" names an existing file: OpenSSL (the file is the CA bundle for
//     any back-end);
//  7. the customer certificate beside the settings file: OpenSSL;
//  8. otherwise the native back-end.
// Then Init, the "CURL: <library>, <version>" line, the TLS version and
// options, host and peer verification ("verifyhost", "verifypeer"; they stay
// on with a proxy too, as CONNECT keeps TLS end to end) and the CA file.
// A missing library or CA file is logged and the choice goes on; nothing is
// caught.
class CPVWebClientSSL : public CPVWebClient {
public:
    CPVWebClientSSL();
    ~CPVWebClientSSL() override;

    using CPVWebClient::Set_Proxy;
    // The proxy text with port 8080 and type 0 (a port in the text wins).
    virtual void Set_Proxy(const QString& proxy);
    // An empty file text switches the client certificate off.
    virtual void Set_SSLClientCertificate(const QString& file, const QString& password, const QString& type);

    // The CA file and library file found for this client (may not exist).
    FolderItem CrtFile() const { return eoCrtFile; }
    FolderItem ExtLib() const { return eoExtLib; }

    static constexpr const char* kForceExtLib = "https=forceextlib=0";
    static constexpr const char* kForceNative = "https=forcenative=0";
    static constexpr const char* kForceOpenSSL = "https=forceopenssl=0";
    static constexpr const char* kExtLib = "https=extlib64=";
    static constexpr const char* kCAFile = "https=cafile=";
    static constexpr const char* kVersion = "https=version=0";
    static constexpr const char* kNoRevoke = "https=ssloptionnorevoke=0";
    static constexpr const char* kRevokeBestEffort = "https=ssloptionrevokebesteffort=0";
    static constexpr const char* kVerifyHost = "https=verifyhost=1";
    static constexpr const char* kVerifyPeer = "https=verifypeer=1";

    // The name of the library looked for beside the executable.
    static constexpr const char* kBundledLibrary = "libcurl.so.4";

private:
    FolderItem eoCrtFile;
    FolderItem eoExtLib;
};
