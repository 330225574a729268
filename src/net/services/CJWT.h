#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

// One JSON web token in compact form: Base64url(header) "." Base64url(payload)
// "." Base64url(signature) (RFC 7515, RFC 7519).
//
// Made in one of two ways:
//  - built from a payload and a key: always "HS256"; the header is
//    {"typ":"JWT","alg":"HS256"} in that member order. The payload object is
//    held, not copied: a later change to it shows in ToString and the signing
//    input while Signature stays as computed.
//  - parsed from a received text: nothing is checked while parsing; the three
//    received segments are kept, and both ToString and the signature checks use
//    exactly the received header and payload text (member order, escapes and
//    number forms of the issuer are not rewritten). A text that is not three
//    "."-separated segments leaves the object empty; a segment that is not
//    Base64url or not a JSON object is recorded and reported by IsValid.
//
// Algorithms: "HS256"/"HS512" (HMAC under a shared secret), "RS256"/"RS512"
// (RSASSA-PKCS1-v1_5 under an RSA key in PEM). Names compare without regard to
// letter case and keep their received case. Any other "alg", "none" included,
// is refused. An RSA token never verifies with a shared secret, an HMAC token
// never with a public key, and a PEM key text is never taken as a shared
// secret. Signature texts compare exactly, in constant time.
//
// Nothing throws; failures are the Boolean results and, for IsValid and
// VerifyTime, ErrorMessage (set by those two only, never cleared).
class CJWT {
public:
    using JSON = nlohmann::ordered_json;
    using JSONRef = std::shared_ptr<JSON>;

    // An empty token (IsValid false).
    CJWT() = default;
    // Builds an "HS256" token over the payload, signed with the key. A null
    // payload or an empty key leave the object empty. privateKey is not used.
    CJWT(const JSONRef& payload, const QString& key, const QString& privateKey = QString());
    // Parses a received token text.
    explicit CJWT(const QString& token);
    virtual ~CJWT() = default;

    QString ErrorMessage;
    QString HashAlgorithm;  // the header's "alg"
    JSONRef Header;
    JSONRef Payload;
    QString Signature;  // the third segment, Base64url text
    QString Type;       // the header's "typ"

    // The "aud" claim split at "," with each entry trimmed; nullopt when there
    // is no payload or the claim is empty.
    virtual std::optional<QStringList> GetAudience() const;
    // The "iss" claim; "" when missing.
    virtual QString GetIssuer() const;
    // Structure check, in this order: a segment that did not decode (its reason
    // in ErrorMessage); no header, no payload or no signature (false, message
    // unchanged); "No type found"; "Type not supported: <typ>"; "No hash
    // algorithm found"; "Hash algorithm not supported: <alg>".
    virtual bool IsValid();
    // The token text; "" while header or payload is missing.
    virtual QString ToString() const;
    // True when an "RS256"/"RS512" signature verifies under the PEM public key.
    virtual bool VerifySignature_PublicKey(const QString& publicKey) const;
    // True when an "HS256"/"HS512" signature equals the one computed with the
    // secret.
    virtual bool VerifySignature_SharedSecret(const QString& secret) const;
    // True while exp + leeway - (now + clockOffset) > 0 (seconds). Otherwise
    // "No expiration datetime found" (exp missing, 0 or below) or "Token
    // expired on YYYY-MM-DD HH:MM:SS" (UTC).
    virtual bool VerifyTime(qint64 leeway, qint64 clockOffset);

private:
    // Base64url of the signature of the signing input; "" when none results.
    QString ComputeSignature(const QString& key, const QString& privateKey) const;
    // Base64url(header) "." Base64url(payload): the received segments of a
    // parsed token, else written from the objects.
    QString GetUnsignedToken() const;

    std::optional<QString> esReceivedSigningInput;
    QString esParseError;
};

using CJWTRef = std::shared_ptr<CJWT>;
