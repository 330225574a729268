#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

// Digests, HMACs, Base64, AES-ECB with the program's own block padding, and the
// storage form of user names and passwords kept in the service settings file.
//
// Bytes are QByteArray; hex forms are QByteArray of ASCII digits. Operations on
// text take QString and convert it as stated (UTF-8 unless a flag asks for
// Windows-1252, where a character the code page lacks becomes "?").
//
// Errors come back as an empty result; LastError() then tells why (one text per
// call, kept per thread, cleared at the start of every operation that can
// fail). Every function may run on any thread.
//
// Storage form of a secret (shared with the service program that reads the same
// settings file): UTF-8 bytes -> program padding -> AES-128-ECB under the
// internal key -> Base64 -> every Base64 byte as two upper-case hex digits.
//
// The internal key is not part of the program: its ingredients (the stored
// code, the key index, the default index and the constants of the key
// derivation) are read from the key file "Pedavo_Service.key" in the program's
// Contents/Resources, which the service program reads too. Without a readable,
// complete key file, scrambling and unscrambling give "" and LastError() says
// why; nothing crashes and no key is built into the code.
//
// Key file format: UTF-8 text, one "name=value" per line; blank lines and lines
// starting with "#" or ";" are ignored; names are not case-sensitive.
//   code=<hex bytes>          the stored code (7 ASCII letters/digits)
//   key_index=<decimal>       the program's key index (0..99)
//   default_index=<decimal>   replaces a key index of 100 or more
//   seed_letter=<hex bytes>   one fixed letter of the seed
//   seed_code_1=<decimal>     character code added to the index (lower-cased)
//   seed_factor=<decimal>     factor of the index
//   seed_code_2=<decimal>     second character code added to the index
//   key_infix=<hex bytes>     two fixed characters of the key text
//   key_suffix=<hex bytes>    one fixed character at the end of the key text
namespace modCrypt {

// --- Errors ------------------------------------------------------------------

// The reason of the last failure on this thread ("" after a success).
QString LastError();

// --- Digests -----------------------------------------------------------------

// MD5 (16 raw bytes) of the bytes unchanged.
QByteArray MD5NB(const QByteArray& data);
// MD5 of the text: as Windows-1252 when toWindows1252 is set, else as UTF-8.
QByteArray MD5NB(const QString& text, bool toWindows1252);

// SHA-1 of the bytes unchanged: 20 raw bytes, or 40 lower-case hex digits.
QByteArray SHA1NB(const QByteArray& data, bool hex);
// SHA-1 of the text: as Windows-1252 when toWindows1252 is set, else UTF-8.
QByteArray SHA1NB(const QString& text, bool hex, bool toWindows1252);

// SHA-256 of the bytes unchanged: 32 raw bytes or 64 lower-case hex digits.
QByteArray SHA256NB(const QByteArray& data, bool hex);

// HMAC of the message (first) under the key (second): 32 / 64 raw bytes, or
// 64 / 128 lower-case hex digits.
QByteArray HMAC_SHA256_NB(const QByteArray& message, const QByteArray& key, bool hex);
QByteArray HMAC_SHA512_NB(const QByteArray& message, const QByteArray& key, bool hex);

// --- Base64 ------------------------------------------------------------------

// Standard Base64 (RFC 4648 alphabet, "=" padding), one line at any length.
QByteArray Base64EncodeNB(const QByteArray& data);
// The decoded bytes; characters outside the alphabet are skipped.
QByteArray Base64DecodeNB(const QByteArray& text);

// --- AES-ECB with the program padding ----------------------------------------

// The key cut to 16, 24 or 32 bytes (17..23 -> 16, 25..31 -> 24, > 32 -> 32);
// a key of fewer than 16 bytes gives "" (unusable).
QByteArray Crypt_AES_KeyCheck(const QByteArray& key);

// Data + (15 - n % 16) zero bytes + one byte n % 16, then AES-ECB (128, 192 or
// 256 by the normalised key's length) without the cipher's padding. A multiple
// of 16 bytes; "" for an unusable key or a cipher failure.
QByteArray Crypt_EncryptAES_ECB(const QByteArray& data, const QByteArray& key);

// The inverse: the whole blocks decrypted, a trailing partial block appended
// unchanged, then the last byte g removes 16 - g bytes (g = 16 removes none; a
// count beyond the length keeps all; nothing left gives ""). "" for empty data
// or an unusable key. Data not made by Crypt_EncryptAES_ECB under this key gives
// garbled bytes, not an error.
QByteArray Crypt_DecryptAES_ECB(const QByteArray& data, const QByteArray& key);

// --- Internal key ------------------------------------------------------------

// The stored code from the key file; "" when the key file is not usable.
QString GetPwdCode();

// The 16-byte key built from the key index and the code text (an index of 100
// or more is replaced by the default index). "" when the key file is not
// usable.
QByteArray Crypt_InternalKey(qint64 keyIndex, const QString& code);

// The 16-byte key derived from a seed text (MD5 of the key text built around
// the trimmed seed). "" when the key file is not usable.
QByteArray Crypt_GenerateKey(const QString& seed);

// --- Storage form of secrets ---------------------------------------------------

// The stored value of a password or user name: upper-case hex digits, no blanks,
// 8 x ceil(P / 3) characters for P padded bytes ("" -> 48 digits). "" when the
// key file is not usable (LastError tells).
QString PwdToSettingsvalue(const QString& secret);

// The password or user name of a stored value (blanks ignored, hex digits in
// either case). "" for an empty or blank value and for a value that is not in
// the storage form (no hex, a length that makes no whole block, a wrong
// filling, no UTF-8). "" with LastError when the key file is not usable.
QString SettingsvalueToPwd(const QString& value);

// --- Key file ------------------------------------------------------------------

// The program's resources folder: <folder of the executable>/../Resources, or
// what the override answers. The override (the application may set one at
// start) answers a native folder path; an empty function restores the default.
QString ResourcesFolder();
void SetResourcesFolderLookup(std::function<QString()> lookup);

// Name of the key file inside the resources folder.
inline constexpr const char* kKeyFileName = "Pedavo_Service.key";

// Points the key material at another file (tests); "" goes back to the key
// file in ResourcesFolder(). The file is (re)read at the next use.
void SetKeyFile(const QString& path);

// True when the key file could be read and holds every entry; otherwise false
// and LastError() tells why.
bool KeyFileUsable();

}  // namespace modCrypt
