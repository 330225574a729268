/*
 * Wraps digests, HMAC and AES-ECB from the function table that CryptoLibrary provides, and turns
 * stored password settings into text and back with a key derived from a key file. Each public call
 * first clears a per-thread error text, which helpers fill on failure, so LastError describes only
 * the latest call on that thread. The key file is read once under gKeyMutex, and its outcome,
 * success or failure, is cached until a new resources lookup or key file is set.
 */
#include "system/modCrypt.h"

#include "system/CryptoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/text/modConvert.h"
#include "core/values/TextCodec.h"

namespace {

// Each thread has its own last error, so a failure on one thread never appears in LastError on
// another.
thread_local QString tLastError;

void ClearError() {
    tLastError.clear();
}

void SetError(const QString& text) {
    tLastError = text;
}

// The pending OpenSSL errors as one text (the queue is emptied).
QString TakeOpenSslError(const QString& what) {
    const CryptoApi* crypto = CryptoLibrary::Api();
    if (!crypto)
        return what + QStringLiteral(": ") + QString::fromUtf8(CryptoLibrary::kMissingText);
    QStringList parts;
    // ERR_get_error answers 0 once the queue is empty, which ends the loop; ERR_error_string_n
    // cuts each text to the 256-byte buffer.
    while (const unsigned long code = crypto->ERR_get_error()) {
        char buffer[256];
        crypto->ERR_error_string_n(code, buffer, sizeof buffer);
        parts << QString::fromLatin1(buffer);
    }
    return parts.isEmpty() ? what : what + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

// Characters Windows-1252 lacks become "?", as in every text the program
// encodes.
QByteArray ToWindows1252(const QString& text) {
    return TextCodec::Encode(text, "windows-1252");
}

QString FromWindows1252(const QByteArray& bytes) {
    return TextCodec::Decode(bytes, "windows-1252");
}

QByteArray HexLower(const QByteArray& raw) {
    return modConvert::BinaryToHexString(raw, false).toLower().toLatin1();
}

// One of the table's digest entry points (EVP_md5, EVP_sha1, ...).
using DigestOf = decltype(&::EVP_sha256) CryptoApi::*;

// Does not clear the error text itself, since MD5NB, SHA1NB and SHA256NB clear it first. A missing
// library or digest gives an empty array, and every digest fits EVP_MAX_MD_SIZE.
QByteArray Digest(DigestOf digest, const QByteArray& data, const char* name) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const CryptoApi* crypto = CryptoLibrary::Api();
    const EVP_MD* md = crypto ? (crypto->*digest)() : nullptr;
    if (!md || crypto->EVP_Digest(data.constData(), size_t(data.size()), out, &length, md, nullptr) != 1) {
        SetError(TakeOpenSslError(QStringLiteral("%1 konnte nicht berechnet werden").arg(QLatin1String(name))));
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

// Unlike Digest, this clears the error text itself, because the HMAC entry points call it
// directly.
QByteArray Hmac(DigestOf digest, const QByteArray& message, const QByteArray& key, bool hex, const char* name) {
    ClearError();
    const CryptoApi* crypto = CryptoLibrary::Api();
    const EVP_MD* md = crypto ? (crypto->*digest)() : nullptr;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC with an empty key is valid; OpenSSL wants a non-null pointer then.
    static const unsigned char kEmpty = 0;
    const void* keyData = key.isEmpty() ? static_cast<const void*>(&kEmpty) : key.constData();
    if (!md || !crypto->HMAC(md, keyData, int(key.size()), reinterpret_cast<const unsigned char*>(message.constData()),
              size_t(message.size()), out, &length)) {
        SetError(TakeOpenSslError(QStringLiteral("%1 konnte nicht berechnet werden").arg(QLatin1String(name))));
        return QByteArray();
    }
    const QByteArray raw(reinterpret_cast<const char*>(out), int(length));
    return hex ? HexLower(raw) : raw;
}

// A key of 16 bytes selects AES-128, 24 selects AES-192 and 32 selects AES-256; any other length
// gives null, which RunEcb reports as an invalid key length.
const EVP_CIPHER* AesEcbFor(const CryptoApi& crypto, qsizetype keyLength) {
    switch (keyLength) {
        case 16:
            return crypto.EVP_aes_128_ecb();
        case 24:
            return crypto.EVP_aes_192_ecb();
        case 32:
            return crypto.EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { CryptoLibrary::Api()->EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Runs whole blocks through AES-ECB without padding. nullopt when the cipher
// cannot be set up or fails (the error text is set).
std::optional<QByteArray> RunEcb(const QByteArray& blocks, const QByteArray& key, bool encrypt) {
    const CryptoApi* crypto = CryptoLibrary::Api();
    if (!crypto) {
        SetError(TakeOpenSslError(QStringLiteral("AES konnte nicht initialisiert werden")));
        return std::nullopt;
    }
    const EVP_CIPHER* cipher = AesEcbFor(*crypto, key.size());
    if (!cipher) {
        SetError(QStringLiteral("Ungültige Schlüssellänge für AES: %1 Bytes").arg(key.size()));
        return std::nullopt;
    }
    CipherContext context(crypto->EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (!context || crypto->EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1) {
        SetError(TakeOpenSslError(QStringLiteral("AES konnte nicht initialisiert werden")));
        return std::nullopt;
    }
    // Padding is off, so the input must be whole 16-byte blocks; otherwise EVP_CipherFinal_ex
    // fails and the call answers nullopt.
    crypto->EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // One block more than the input leaves room for whatever EVP_CipherUpdate may write; the array
    // is cut to the written count afterwards.
    QByteArray out(blocks.size() + crypto->EVP_CIPHER_CTX_get_block_size(context.get()), Qt::Uninitialized);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int finalWritten = 0;
    if (crypto->EVP_CipherUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(blocks.constData()),
                         int(blocks.size())) != 1 ||
        crypto->EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1) {
        SetError(TakeOpenSslError(QStringLiteral("AES-Verarbeitung fehlgeschlagen")));
        return std::nullopt;
    }
    out.truncate(written + finalWritten);
    return out;
}

// ---------------------------------------------------------------------------
// Key file
// ---------------------------------------------------------------------------

struct KeyMaterial {
    // The key file's entries after ReadKeyFile has decoded and range-checked them; InternalKey and
    // GenerateKey combine them with a caller's index, code or seed.
    QString Code;
    qint64 KeyIndex = 0;
    qint64 DefaultIndex = 0;
    QString SeedLetter;
    qint64 SeedCode1 = 0;
    qint64 SeedFactor = 0;
    qint64 SeedCode2 = 0;
    QString KeyInfix;
    QString KeySuffix;
};

// The mutex is recursive, so a resources lookup run while Key holds it can lock it again on the
// same thread, for example through ResourcesFolder.
QRecursiveMutex gKeyMutex;
// All guarded by gKeyMutex.
std::function<QString()> gResourcesLookup;
QString gKeyFileOverride;
// Set once a read was tried, whatever its outcome; a failed read is not retried until ForgetKey
// clears this flag.
bool gKeyLoaded = false;
std::optional<KeyMaterial> gKey;
QString gKeyError;

QString DefaultResourcesFolder() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return QString();
    // The Resources folder next to the executable's folder: /opt/x/bin gives /opt/x/Resources. It
    // is empty when the application path is unknown.
    return QDir::cleanPath(exeDir + QStringLiteral("/../Resources"));
}

// Strict hex: an even number of hex digits, nothing else.
std::optional<QByteArray> StrictHex(const QString& text) {
    // Empty text also fails, so a missing entry counts as a problem. For example, "4a6" and "zz"
    // are refused, while "4a" gives one byte.
    if (text.isEmpty() || text.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

// Reads and checks the key file; nullopt with the reason in `error`.
std::optional<KeyMaterial> ReadKeyFile(const QString& path, QString& error) {
    if (path.isEmpty()) {
        error = QStringLiteral("Schlüsseldatei nicht gefunden: der Ressourcenordner ist unbekannt.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Schlüsseldatei '%1' kann nicht gelesen werden: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QString content = QString::fromUtf8(file.readAll());
    QHash<QString, QString> entries;
    for (QString line : content.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it is skipped. Names are lower-cased, so
        // "Code" and "code" are one entry, and a later duplicate replaces the earlier one.
        if (equals <= 0)
            continue;
        entries.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }

    QStringList problems;
    // Every entry is checked before the result is judged, so the error names each bad entry at
    // once. A length of 0 accepts any non-empty hex value.
    auto text = [&](const char* name, qsizetype length) -> QString {
        const auto bytes = StrictHex(entries.value(QLatin1String(name)));
        if (!bytes || (length > 0 && bytes->size() != length)) {
            problems << QLatin1String(name);
            return QString();
        }
        return FromWindows1252(*bytes);
    };
    auto number = [&](const char* name, qint64 low, qint64 high) -> qint64 {
        bool ok = false;
        const qint64 value = entries.value(QLatin1String(name)).toLongLong(&ok);
        if (!ok || value < low || value > high) {
            problems << QLatin1String(name);
            return 0;
        }
        return value;
    };

    KeyMaterial key;
    key.Code = text("code", 0);
    key.KeyIndex = number("key_index", 0, 99);
    key.DefaultIndex = number("default_index", 0, 99);
    key.SeedLetter = text("seed_letter", 1);
    key.SeedCode1 = number("seed_code_1", 1, 0xFF00);
    key.SeedFactor = number("seed_factor", -1000000, 1000000);
    key.SeedCode2 = number("seed_code_2", 1, 0xFF00);
    key.KeyInfix = text("key_infix", 2);
    key.KeySuffix = text("key_suffix", 1);
    if (!problems.isEmpty()) {
        error = QStringLiteral("Schlüsseldatei '%1' ist unvollständig oder fehlerhaft (%2).")
                    .arg(path, problems.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return key;
}

// The key material, read on first use. nullopt sets the error text.
std::optional<KeyMaterial> Key() {
    // The whole load runs under the lock, so two threads asking at the same time read the file
    // only once.
    QMutexLocker lock(&gKeyMutex);
    if (!gKeyLoaded) {
        // A path from SetKeyFile wins. Otherwise kKeyFileName in the resources folder is used, and
        // an unknown folder leaves the path empty, which ReadKeyFile reports.
        QString path = gKeyFileOverride;
        if (path.isEmpty()) {
            const QString folder = gResourcesLookup ? gResourcesLookup() : DefaultResourcesFolder();
            if (!folder.isEmpty())
                path = QDir(folder).filePath(QLatin1String(modCrypt::kKeyFileName));
        }
        gKeyError.clear();
        gKey = ReadKeyFile(path, gKeyError);
        gKeyLoaded = true;
    }
    // A cached failure is copied into this thread's error text on every call, since each public
    // caller has just cleared it.
    if (!gKey)
        SetError(gKeyError);
    return gKey;
}

// Takes no lock itself; its callers hold gKeyMutex. The next Key call reads the file again.
void ForgetKey() {
    gKeyLoaded = false;
    gKey.reset();
    gKeyError.clear();
}

// Codes from 1 to 0xFFFF give one UTF-16 unit; anything else gives a null QChar, which InternalKey
// leaves out of the seed.
QChar CodeChar(qint64 code) {
    return (code >= 1 && code <= 0xFFFF) ? QChar(char16_t(code)) : QChar();
}

QByteArray GenerateKey(const KeyMaterial& key, const QString& seed) {
    // The round trip through Windows-1252 turns characters it lacks into "?" before rearranging,
    // so MD5NB hashes the same bytes. For example, seed "Ab" gives "B", the infix, "Ab", "a", then
    // the suffix.
    const QString trimmed = FromWindows1252(ToWindows1252(seed.trimmed()));
    const QString text =
        trimmed.right(1).toUpper() + key.KeyInfix + trimmed + trimmed.left(1).toLower() + key.KeySuffix;
    return modCrypt::MD5NB(text, true);
}

QByteArray InternalKey(const KeyMaterial& key, qint64 index, const QString& code) {
    // An index of 100 or more falls back to the key file's default index.
    if (index >= 100)
        index = key.DefaultIndex;
    QString seed = QString::number(index) + key.SeedLetter;
    if (const QChar c = CodeChar(key.SeedCode1 + index); !c.isNull())
        seed += c.toLower();
    seed += QString::number(index * key.SeedFactor);
    if (const QChar c = CodeChar(key.SeedCode2 + index); !c.isNull())
        seed += c;
    // Only the last five characters of seed plus code remain, so a code of five or more characters
    // makes up the whole seed: code "abcdef" gives "bcdef".
    if (!code.isEmpty())
        seed = QString(seed + code).right(5);
    return GenerateKey(key, seed);
}

// The 16-byte key of the stored passwords, from the key file's own index and
// code; "" (with the error text set) when there is no key material or no
// key can be formed.
QByteArray SettingsKey() {
    const auto key = Key();
    if (!key)
        return QByteArray();
    QByteArray internalKey = InternalKey(*key, key->KeyIndex, key->Code);
    // Anything other than 16 bytes means the digest failed. Its own error text is kept when
    // present; only otherwise is the generic text set.
    if (internalKey.size() != 16) {
        if (tLastError.isEmpty())
            SetError(QStringLiteral("Der interne Schlüssel konnte nicht gebildet werden."));
        return QByteArray();
    }
    return internalKey;
}

}  // namespace

namespace modCrypt {

QString LastError() {
    return tLastError;
}

QByteArray MD5NB(const QByteArray& data) {
    ClearError();
    return Digest(&CryptoApi::EVP_md5, data, "MD5");
}

QByteArray MD5NB(const QString& text, bool toWindows1252) {
    return MD5NB(toWindows1252 ? ToWindows1252(text) : text.toUtf8());
}

QByteArray SHA1NB(const QByteArray& data, bool hex) {
    ClearError();
    const QByteArray raw = Digest(&CryptoApi::EVP_sha1, data, "SHA-1");
    // An empty raw result stays empty rather than being turned into hex, so callers can test
    // isEmpty for either form.
    return hex && !raw.isEmpty() ? HexLower(raw) : raw;
}

QByteArray SHA1NB(const QString& text, bool hex, bool toWindows1252) {
    return SHA1NB(toWindows1252 ? ToWindows1252(text) : text.toUtf8(), hex);
}

QByteArray SHA256NB(const QByteArray& data, bool hex) {
    ClearError();
    const QByteArray raw = Digest(&CryptoApi::EVP_sha256, data, "SHA-256");
    return hex && !raw.isEmpty() ? HexLower(raw) : raw;
}

QByteArray HMAC_SHA256_NB(const QByteArray& message, const QByteArray& key, bool hex) {
    return Hmac(&CryptoApi::EVP_sha256, message, key, hex, "HMAC-SHA256");
}

QByteArray HMAC_SHA512_NB(const QByteArray& message, const QByteArray& key, bool hex) {
    return Hmac(&CryptoApi::EVP_sha512, message, key, hex, "HMAC-SHA512");
}

QByteArray Base64EncodeNB(const QByteArray& data) {
    return data.toBase64();
}

QByteArray Base64DecodeNB(const QByteArray& text) {
    return QByteArray::fromBase64(text);
}

// Cuts the key to the longest AES size it reaches: 20 bytes give 16, 30 give 24 and 40 give 32.
// Fewer than 16 bytes give an empty array.
QByteArray Crypt_AES_KeyCheck(const QByteArray& key) {
    const qsizetype n = key.size();
    if (n < 16)
        return QByteArray();
    if (n < 24)
        return key.left(16);
    if (n < 32)
        return key.left(24);
    return key.left(32);
}

QByteArray Crypt_EncryptAES_ECB(const QByteArray& data, const QByteArray& key) {
    ClearError();
    const QByteArray usable = Crypt_AES_KeyCheck(key);
    if (usable.isEmpty()) {
        SetError(QStringLiteral("Der AES-Schlüssel ist zu kurz (%1 Bytes, mindestens 16).").arg(key.size()));
        return QByteArray();
    }
    // Always adds 16 - b bytes, where b is the size mod 16: zeros, then b itself. For example, 5
    // bytes get ten zeros and a 5 (16 in all), and 16 bytes get a whole block of zeros ending in
    // the count 0 (32 in all).
    const int b = int(data.size() % 16);
    QByteArray padded = data;
    padded.append(QByteArray(15 - b, '\0'));
    padded.append(char(b));
    return RunEcb(padded, usable, true).value_or(QByteArray());
}

QByteArray Crypt_DecryptAES_ECB(const QByteArray& data, const QByteArray& key) {
    ClearError();
    if (data.isEmpty())
        return QByteArray();
    const QByteArray usable = Crypt_AES_KeyCheck(key);
    if (usable.isEmpty()) {
        SetError(QStringLiteral("Der AES-Schlüssel ist zu kurz (%1 Bytes, mindestens 16).").arg(key.size()));
        return QByteArray();
    }
    // Bytes beyond the last whole block are not decrypted but appended unchanged.
    const qsizetype leftoverSize = data.size() % 16;
    const QByteArray leftover = data.right(leftoverSize);
    const QByteArray blocks = data.left(data.size() - leftoverSize);
    QByteArray result;
    if (!blocks.isEmpty()) {
        // A cipher that cannot be set up leaves the decrypted part empty; the
        // leftover alone goes on (the error text says why).
        result = RunEcb(blocks, usable, false).value_or(QByteArray());
    }
    result.append(leftover);
    if (result.isEmpty())
        return result;
    // The last byte is read as the count b that encryption wrote, and keep = size + b - 16. So 16
    // bytes ending in 5 keep 5, and 32 ending in 0 keep 16. A count of 16 keeps everything, a
    // larger one leaves the result as it is, and a keep of 0 or less gives an empty array.
    const int g = quint8(result.back());
    if (g == 16)
        return result;
    const qsizetype keep = result.size() + g - 16;
    if (keep > result.size())
        return result;
    if (keep <= 0)
        return QByteArray();
    return result.left(keep);
}

QString GetPwdCode() {
    ClearError();
    const auto key = Key();
    return key ? key->Code : QString();
}

QByteArray Crypt_InternalKey(qint64 keyIndex, const QString& code) {
    ClearError();
    const auto key = Key();
    return key ? InternalKey(*key, keyIndex, code) : QByteArray();
}

QByteArray Crypt_GenerateKey(const QString& seed) {
    ClearError();
    const auto key = Key();
    return key ? GenerateKey(*key, seed) : QByteArray();
}

// The UTF-8 of the secret is encrypted with the settings key, then Base64-encoded and written as
// hex digits. An empty answer means the key or the cipher failed, and LastError says why.
QString PwdToSettingsvalue(const QString& secret) {
    ClearError();
    const QByteArray internalKey = SettingsKey();
    if (internalKey.isEmpty())
        return QString();
    const QByteArray cipher = Crypt_EncryptAES_ECB(secret.toUtf8(), internalKey);
    if (cipher.isEmpty())
        return QString();
    return modConvert::BinaryToHexString(Base64EncodeNB(cipher), false);
}

QString SettingsvalueToPwd(const QString& value) {
    ClearError();
    QString digits = value;
    digits.remove(QLatin1Char(' '));
    // Only the exact storage form decodes: hex digits of the Base64 text of
    // whole AES blocks, whose last block ends in the filling that
    // PwdToSettingsvalue writes, holding UTF-8. Anything else is no secret
    // and reads as "", never as garbage.
    if (digits.isEmpty() || digits.size() % 8 != 0)
        return QString();
    // Non-ASCII characters are mapped to 'x', which is not a hex digit, so they reject the value.
    for (const QChar c : std::as_const(digits))
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return QString();
    const auto decoded = QByteArray::fromBase64Encoding(modConvert::HexStringToBinary(digits),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& cipher = decoded.decoded;
    if (!decoded || cipher.isEmpty() || cipher.size() % 16 != 0)
        return QString();
    const QByteArray internalKey = SettingsKey();
    if (internalKey.isEmpty())
        return QString();
    const QByteArray usable = Crypt_AES_KeyCheck(internalKey);
    const QByteArray plain = RunEcb(cipher, usable, false).value_or(QByteArray());
    if (plain.size() != cipher.size())
        return QString();
    const int tail = quint8(plain.back());
    if (tail > 15)
        return QString();
    // Checks the filling Crypt_EncryptAES_ECB writes: a last byte b from 0 to 15, with zeros from
    // keep up to that byte. For example, 32 bytes ending in 3 keep 19 and need zeros at positions
    // 19 to 30.
    const qsizetype keep = plain.size() - 16 + tail;
    for (qsizetype i = keep; i < plain.size() - 1; ++i)
        if (plain.at(i) != '\0')
            return QString();
    const QByteArray secret = plain.left(keep);
    if (!TextCodec::IsValid(secret, "UTF-8"))
        return QString();
    return QString::fromUtf8(secret);
}

QString ResourcesFolder() {
    QMutexLocker lock(&gKeyMutex);
    return gResourcesLookup ? gResourcesLookup() : DefaultResourcesFolder();
}

void SetResourcesFolderLookup(std::function<QString()> lookup) {
    QMutexLocker lock(&gKeyMutex);
    gResourcesLookup = std::move(lookup);
    // A new lookup drops the cached key, so the next use reads the key file from the new place.
    ForgetKey();
}

void SetKeyFile(const QString& path) {
    QMutexLocker lock(&gKeyMutex);
    gKeyFileOverride = path;
    ForgetKey();
}

bool KeyFileUsable() {
    ClearError();
    // Loads the key on first use; false leaves the reason in LastError.
    return Key().has_value();
}

}  // namespace modCrypt
