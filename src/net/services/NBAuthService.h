#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/values/CNamedValues.h"
#include "net/services/CJWT.h"
#include "system/FolderItem.h"

class NBWebClient;

// The login client of the maker's login service: a nonce and token exchange
// that yields a JSON web token, kept while it is within its time.
//
//  1. GET "nonce": {"ServerDateTime": ISO 8601 UTC, "ClientAddress",
//     "ServerNonce", "ServerSignature": standard Base64 of the RS256
//     signature over ServerDateTime + ServerNonce + ClientAddress (UTF-8)}.
//     The signature is checked with the public key of the host that answered.
//  2. POST "token": {"ServiceVersion":1,"AuthData": standard Base64 of the
//     RSA (PKCS#1 v1.5) encryption of the compact JSON
//     {"Username","Password","ServerNonce","ClientNonce","IssueDateTime",
//     "Hash": lower-hex SHA-256 of ServerNonce + ClientNonce + ClientAddress}}
//     under the same key; the answer's "Token" is parsed and checked for
//     structure, issuer and signature (the issuer host's key file, else the
//     shared secret) and for expiry (30 s leeway, the server's clock).
//
// Public keys: the text given to SetPublicKey, else the file "<host>.pub" in
// the key folder (SetPublicKeyPath; by default the folder holding the
// application bundle). A host name is used as a file name only when it is
// letters, digits, "-" and "." without ".." and not starting with "."; any
// other host has no key.
//
// Credentials arrive in the scrambled settings form (modCrypt) and are turned
// back only while the auth data are built. No password, nonce, hash, auth data
// or token reaches the application log. Failures answer none or false with the
// reason in ErrorMessage (a later success does not clear it); nothing throws.
// One object serves one call at a time.
class NBAuthService {
public:
    // Settings of the program's own settings file naming the login hosts
    // (production, second production, beta site, stage, loopback).
    static constexpr const char* kHostProduction1 = "api=auth_host_1=auth1.pedavo.example";
    static constexpr const char* kHostProduction2 = "api=auth_host_2=auth2.pedavo.example";
    static constexpr const char* kHostBeta = "api=auth_host_beta=www.pedavo.example";
    static constexpr const char* kHostStage = "api=auth_host_stage=auth-test.pedavo.example";
    static constexpr const char* kHostLocal = "api=auth_host_local=localhost";
    static constexpr int kLocalPort = 63307;

    NBAuthService(qint64 timeout, const QString& environment);
    virtual ~NBAuthService();
    NBAuthService(const NBAuthService&) = delete;
    NBAuthService& operator=(const NBAuthService&) = delete;

    QString ErrorMessage;

    // The held token while VerifyTime passes, else a new login; null on failure.
    virtual CJWTRef GetAuthToken();
    // User name and password in the scrambled settings form, kept unchanged.
    virtual void SetCredentials(const QString& username, const QString& password);
    // Kept and never used.
    virtual void SetPrivateKey(const QString& privateKey, const QString& password);
    // A PEM text used for every host instead of the key files ("" = files).
    virtual void SetPublicKey(const QString& publicKey);
    virtual void SetPublicKeyPath(const FolderItem& folder);
    // The secret that checks tokens signed with "HS256" or "HS512".
    virtual void SetSharedSecret(const QString& secret);
    // Structure, issuer and signature of the held token.
    virtual bool VerifyAuthToken();
    // Expiry of the held token ("Time not valid: ..." on failure).
    virtual bool VerifyTime();

    // The web client (verification switches, tests); null when it could not be
    // made.
    NBWebClient* WebClient() const { return eoWebClient.get(); }
    qint64 ServerDateTimeDiff() const { return eiServerDateTimeDiff; }
    // The endpoint entries of an environment (letter case ignored).
    static QStringList Endpoints(const QString& environment);
    // "https://" host path "v1/".
    static QString GetURL(const QString& host, const QString& path);
    // Whether the host may name a key file.
    static bool KeyFileNameAllowed(const QString& host);

private:
    QString GetPublicKeyStream(const QString& host);
    bool ProcessNonceResponse(const CNamedValues* answer);
    CJWTRef RequestAuthToken();
    bool RequestNonce();
    bool RequestToken();
    bool CredentialsPresent() const;
    QString WebClientHost() const;

    qint64 eiServerDateTimeDiff = 0;
    CJWTRef eoAuthToken;
    FolderItem eoPublicKeyPath;
    std::unique_ptr<NBWebClient> eoWebClient;
    QString esClientIP;
    QString esClientNonce;
    QString esEnvironment;
    QString esPassword;
    QString esPrivateKeyPassword;
    QString esPrivateKeyStream;
    QString esPublicKeyStream;
    QString esServerNonce;
    QString esSharedSecret;
    QString esUsername;
};
