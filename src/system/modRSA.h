#pragma once

#include <QByteArray>
#include <QString>

// RSA signatures (RSASSA-PKCS1-v1_5 with SHA-256 or SHA-512) and RSA public-key
// encryption with PKCS#1 v1.5 padding, on keys given as PEM text in memory.
//
// Keys: a public key as "BEGIN PUBLIC KEY" (SubjectPublicKeyInfo) or "BEGIN RSA
// PUBLIC KEY" (PKCS#1); a private key as PKCS#8 ("BEGIN PRIVATE KEY", also
// encrypted) or PKCS#1 ("BEGIN RSA PRIVATE KEY"), with an optional password.
// Only RSA keys are accepted.
//
// Nothing here throws: every operation answers an RSAResult whose Ok tells the
// outcome and whose Error holds OpenSSL's reason on failure (never key material
// or data). No state; safe on any thread.
namespace modRSA {

enum class Digest { SHA256, SHA512 };

struct RSAResult {
    bool Ok = false;
    QByteArray Bytes;  // the signature or the cipher text
    QString Error;     // why it failed; "" on success
};

// The raw PKCS#1 v1.5 signature of the data hashed with the digest.
RSAResult SignData(const QByteArray& data, const QByteArray& privateKeyPem, const QByteArray& password, Digest digest);

// Whether the signature verifies against the data under the public key. An
// unreadable key, a wrong signature and every OpenSSL failure answer Ok false.
RSAResult VerifyData(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem,
                     Digest digest);

// The data encrypted with the public key and PKCS#1 v1.5 padding. Data longer
// than the key size in bytes minus 11 fails.
RSAResult PublicEncrypt(const QByteArray& data, const QByteArray& publicKeyPem);

// The largest data PublicEncrypt takes with this key; 0 for an unreadable key.
int MaxPlainSize(const QByteArray& publicKeyPem);

}  // namespace modRSA
