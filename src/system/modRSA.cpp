/*
 * Signs, verifies and encrypts with RSA keys read from PEM text, reaching OpenSSL only through the
 * function table that CryptoLibrary::Api() returns. Each public operation first checks that the
 * table exists, clears OpenSSL's error queue, decodes the key with DecodeKey and then drives an
 * OpenSSL context. Each context is held in a unique_ptr whose deleter frees it through the same
 * table. Output of variable length goes through Output's two-pass call, which asks for the length
 * and then writes. Every failure becomes an RSAResult whose Error joins the caller's text with
 * OpenSSL's queued reasons.
 */
#include "system/modRSA.h"

#include "system/CryptoLibrary.h"

#include <memory>

namespace modRSA {
namespace {

// The library's table; every public operation has made sure it is there.
const CryptoApi& Crypto() {
    // Precondition: CryptoLibrary::Api() is non-null, because the pointer is dereferenced
    // unchecked; the deleters and helpers below run only after a public operation has checked
    // that.
    return *CryptoLibrary::Api();
}

// Deleters for std::unique_ptr, so each OpenSSL object is freed through the loaded table on every
// return path, including the early Fail returns.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { Crypto().EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { Crypto().EVP_MD_CTX_free(ctx); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { Crypto().EVP_PKEY_CTX_free(ctx); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* ctx) const { Crypto().OSSL_DECODER_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// OpenSSL's queued reasons joined into one text; the queue is emptied so the
// next call on this thread starts clean.
QString TakeOpenSSLError(const char* what) {
    QString text = QString::fromLatin1(what);
    // Without the table there is no queue to read, so the library's missing text is appended
    // instead.
    if (!CryptoLibrary::Api())
        return text + QStringLiteral(": ") + QString::fromUtf8(CryptoLibrary::kMissingText);
    unsigned long code = 0;
    bool first = true;
    // ERR_get_error pops the oldest code and returns 0 once the queue is empty; two queued codes
    // give "what: first; second".
    while ((code = Crypto().ERR_get_error()) != 0) {
        char buffer[256];
        // Writes at most sizeof buffer bytes, terminator included, so a longer reason is cut
        // short.
        Crypto().ERR_error_string_n(code, buffer, sizeof buffer);
        text += first ? QStringLiteral(": ") : QStringLiteral("; ");
        text += QString::fromLatin1(buffer);
        first = false;
    }
    return text;
}

RSAResult Fail(const char* what) {
    // Ok stays false and Bytes stays empty; only Error is set.
    RSAResult result;
    result.Error = TakeOpenSSLError(what);
    return result;
}

// OpenSSL's two-pass output: `call(nullptr, &length)` asks for the length,
// `call(buffer, &length)` writes the bytes and sets their number.
template <class Call>
RSAResult Output(Call call, const char* failure) {
    size_t length = 0;
    if (call(nullptr, &length) != 1)
        return Fail(failure);
    QByteArray bytes(qsizetype(length), '\0');
    if (call(reinterpret_cast<unsigned char*>(bytes.data()), &length) != 1)
        return Fail(failure);
    // The second call may report fewer bytes than the bound from the first call, so the array is
    // cut to the number actually written.
    bytes.resize(qsizetype(length));
    RSAResult result;
    result.Ok = true;
    result.Bytes = bytes;
    return result;
}

const EVP_MD* DigestOf(Digest digest) {
    // Any value other than SHA512 selects SHA-256.
    return digest == Digest::SHA512 ? Crypto().EVP_sha512() : Crypto().EVP_sha256();
}

// Reads one RSA key of the selection from PEM text. A password is given to the
// decoder only for private keys; an empty one means "not encrypted".
Pkey DecodeKey(const QByteArray& pem, int selection, const QByteArray& password) {
    // Empty or whitespace-only PEM is refused before any decoder is made, so no OpenSSL reason is
    // queued for it.
    if (pem.trimmed().isEmpty())
        return nullptr;
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> ctx(
        Crypto().OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", selection, nullptr, nullptr));
    if (!ctx)
        return nullptr;
    if (!password.isEmpty())
        Crypto().OSSL_DECODER_CTX_set_passphrase(ctx.get(), reinterpret_cast<const unsigned char*>(password.constData()),
                                        size_t(password.size()));
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.constData());
    size_t length = size_t(pem.size());
    // from_data advances data and length as it reads; raw is freed here because no Pkey owns it
    // yet, and freeing null is harmless.
    if (!Crypto().OSSL_DECODER_from_data(ctx.get(), &data, &length)) {
        Crypto().EVP_PKEY_free(raw);
        return nullptr;
    }
    // Ownership passes to Pkey before the type check, so a decoded key that is not RSA is freed
    // when null is returned.
    Pkey key(raw);
    if (!key || !Crypto().EVP_PKEY_is_a(key.get(), "RSA"))
        return nullptr;
    return key;
}

Pkey PublicKey(const QByteArray& pem) {
    // Public keys are decoded with an empty password, so no passphrase is ever set for them.
    return DecodeKey(pem, EVP_PKEY_PUBLIC_KEY, QByteArray());
}

}  // namespace

RSAResult SignData(const QByteArray& data, const QByteArray& privateKeyPem, const QByteArray& password, Digest digest) {
    if (!CryptoLibrary::Api())
        return Fail("No cryptography library");
    // Emptied first so that Error carries only the reasons produced by this call.
    Crypto().ERR_clear_error();
    Pkey key = DecodeKey(privateKeyPem, EVP_PKEY_KEYPAIR, password);
    if (!key)
        return Fail("No readable RSA private key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(Crypto().EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
    // The || chain stops at the first failure, so the padding is set only after a successful init
    // has filled pctx.
    if (!ctx || Crypto().EVP_DigestSignInit(ctx.get(), &pctx, DigestOf(digest), nullptr, key.get()) != 1 ||
        Crypto().EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        return Fail("Signing could not start");
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    // One-shot EVP_DigestSign hashes and signs in a single call; with out null it only reports the
    // length Output needs.
    const auto sign = [&](unsigned char* out, size_t* length) {
        return Crypto().EVP_DigestSign(ctx.get(), out, length, in, size_t(data.size()));
    };
    return Output(sign, "Signing failed");
}

RSAResult VerifyData(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem,
                     Digest digest) {
    if (!CryptoLibrary::Api())
        return Fail("No cryptography library");
    Crypto().ERR_clear_error();
    Pkey key = PublicKey(publicKeyPem);
    if (!key)
        return Fail("No readable RSA public key");
    // An empty signature is refused before any context is made.
    if (signature.isEmpty())
        return Fail("No signature");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(Crypto().EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || Crypto().EVP_DigestVerifyInit(ctx.get(), &pctx, DigestOf(digest), nullptr, key.get()) != 1 ||
        Crypto().EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        return Fail("Verification could not start");
    const int verdict = Crypto().EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                         size_t(signature.size()),
                                         reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    // EVP_DigestVerify answers 1 for a match, 0 for a mismatch and a negative value on error;
    // every answer except 1 becomes the same failure, with any queued reasons appended.
    if (verdict != 1)
        return Fail("Signature does not verify");
    RSAResult result;
    result.Ok = true;
    return result;
}

RSAResult PublicEncrypt(const QByteArray& data, const QByteArray& publicKeyPem) {
    if (!CryptoLibrary::Api())
        return Fail("No cryptography library");
    Crypto().ERR_clear_error();
    Pkey key = PublicKey(publicKeyPem);
    if (!key)
        return Fail("No readable RSA public key");
    // PKCS#1 v1.5 encryption padding takes 11 bytes of the modulus, so a 2048-bit key (size 256)
    // accepts at most 245 bytes. This failure is built directly, without OpenSSL's queue.
    if (data.size() > Crypto().EVP_PKEY_get_size(key.get()) - 11) {
        RSAResult result;
        result.Error = QStringLiteral("Data too long for the key (%1 bytes, at most %2)")
                           .arg(data.size())
                           .arg(Crypto().EVP_PKEY_get_size(key.get()) - 11);
        return result;
    }
    // No library context and no property query are given, so OpenSSL's defaults apply.
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(Crypto().EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || Crypto().EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        Crypto().EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return Fail("Encryption could not start");
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const auto encrypt = [&](unsigned char* out, size_t* length) {
        return Crypto().EVP_PKEY_encrypt(ctx.get(), out, length, in, size_t(data.size()));
    };
    return Output(encrypt, "Encryption failed");
}

int MaxPlainSize(const QByteArray& publicKeyPem) {
    if (!CryptoLibrary::Api())
        return 0;
    Crypto().ERR_clear_error();
    Pkey key = PublicKey(publicKeyPem);
    // Cleared again after decoding so that an unreadable key leaves no reasons behind for a later
    // call on this thread; the answer is then 0, otherwise the key size minus 11.
    Crypto().ERR_clear_error();
    return key ? Crypto().EVP_PKEY_get_size(key.get()) - 11 : 0;
}

}  // namespace modRSA
