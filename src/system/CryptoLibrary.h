#pragma once

#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rsa.h>

// The one libcrypto wrapper of the program: a table of the OpenSSL 3 entry
// points the program calls, filled from "libcrypto.so.3" when the first of
// them is needed. Nothing links libcrypto at load time, so a start that
// digests, encrypts and signs nothing never maps it. The headers serve for
// the types and constants only; every call goes through the table.
//
// Api() opens the library once per process (thread-safe; the table is
// immutable once filled and stays for the life of the process) and gives
// nullptr when the library or one of its entry points is missing; callers
// then fail with kMissingText.
#define PV_CRYPTO_FUNCTIONS(X)                                                                                     \
    X(CRYPTO_memcmp)                                                                                               \
    X(ERR_clear_error)                                                                                             \
    X(ERR_error_string_n)                                                                                          \
    X(ERR_get_error)                                                                                               \
    X(EVP_CIPHER_CTX_free)                                                                                         \
    X(EVP_CIPHER_CTX_get_block_size)                                                                               \
    X(EVP_CIPHER_CTX_new)                                                                                          \
    X(EVP_CIPHER_CTX_set_padding)                                                                                  \
    X(EVP_CipherFinal_ex)                                                                                          \
    X(EVP_CipherInit_ex)                                                                                           \
    X(EVP_CipherUpdate)                                                                                            \
    X(EVP_Digest)                                                                                                  \
    X(EVP_DigestSign)                                                                                              \
    X(EVP_DigestSignInit)                                                                                          \
    X(EVP_DigestVerify)                                                                                            \
    X(EVP_DigestVerifyInit)                                                                                        \
    X(EVP_MD_CTX_free)                                                                                             \
    X(EVP_MD_CTX_new)                                                                                              \
    X(EVP_PKEY_CTX_free)                                                                                           \
    X(EVP_PKEY_CTX_new_from_pkey)                                                                                  \
    X(EVP_PKEY_CTX_set_rsa_padding)                                                                                \
    X(EVP_PKEY_encrypt)                                                                                            \
    X(EVP_PKEY_encrypt_init)                                                                                       \
    X(EVP_PKEY_free)                                                                                               \
    X(EVP_PKEY_get_size)                                                                                           \
    X(EVP_PKEY_is_a)                                                                                               \
    X(EVP_aes_128_ecb)                                                                                             \
    X(EVP_aes_192_ecb)                                                                                             \
    X(EVP_aes_256_ecb)                                                                                             \
    X(EVP_md5)                                                                                                     \
    X(EVP_sha1)                                                                                                    \
    X(EVP_sha256)                                                                                                  \
    X(EVP_sha512)                                                                                                  \
    X(HMAC)                                                                                                        \
    X(OSSL_DECODER_CTX_free)                                                                                       \
    X(OSSL_DECODER_CTX_new_for_pkey)                                                                               \
    X(OSSL_DECODER_CTX_set_passphrase)                                                                             \
    X(OSSL_DECODER_from_data)

struct CryptoApi {
#define PV_CRYPTO_SLOT(name) decltype(&::name) name = nullptr;
    PV_CRYPTO_FUNCTIONS(PV_CRYPTO_SLOT)
#undef PV_CRYPTO_SLOT
};

namespace CryptoLibrary {

inline constexpr char kMissingText[] = "Die Kryptobibliothek (libcrypto 3) ist nicht verfügbar";

const CryptoApi* Api();

}  // namespace CryptoLibrary
