/*
 * Tests modCrypt: the storage form of passwords, the internal key built from the constants of a
 * key file, AES-ECB with the program's own padding, and digests, HMAC and Base64. CryptTest writes
 * its own key file into a temporary folder and points modCrypt at it. Because that setting is
 * global, every test that sets a key file, or relies on a lookup seam, clears it again with an
 * empty value. Known-answer vectors pin the primitives, and one test pins the stored value of a
 * known secret under the shipped key file, because that value must stay readable by another
 * program.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/TestSupport.h"
#include "core/text/modConvert.h"
#include "system/modCrypt.h"

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Builds bytes from small integers, so values above 127 such as 0xFC need no char literals.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// Gives the bytes 0, 1, ..., count-1; the tests use it as an AES key of a chosen length.
QByteArray Sequence(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) out.append(char(i));
    return out;
}

// A key file of the test's own values, so that nothing depends on the real one.
const char* const kTestKeyFile =
    "# test key material\n"
    "code=54657374313233\n"  // "Test123"
    "key_index=12\n"
    "default_index=3\n"
    "seed_letter=51\n"  // "Q"
    "seed_code_1=66\n"  // 'B' + index
    "seed_factor=11\n"
    "seed_code_2=75\n"  // 'K' + index
    "key_infix=2A2D\n"  // "*-"
    "key_suffix=7E\n";  // "~"

class CryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoDir.isValid());
        esKeyFile = eoDir.filePath(QStringLiteral("test.key"));
        TestSupport::WriteFile(esKeyFile, kTestKeyFile);
        modCrypt::SetKeyFile(esKeyFile);
    }
    void TearDown() override { modCrypt::SetKeyFile(QString()); }

    QTemporaryDir eoDir;
    QString esKeyFile;
};

// Matches only digits and capital A to F; the empty text matches as well.
bool IsUpperHex(const QString& text) {
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    return upperHex.match(text).hasMatch();
}

TEST_F(CryptTest, StoredValueHasTheStorageFormAndReadsBack) {
    struct Case {
        const char* name;
        QString secret;
        int digits;
    };
    // The digit count follows the chain. The UTF-8 bytes are padded to the next whole 16-byte
    // block, always by at least one byte. Base64 turns 16, 32 or 48 bytes into 24, 44 or 64
    // characters, and hex doubles these to 48, 88 or 128. So 15 bytes still fit one block while 16
    // need two, and "Passwört€" is 9 characters but 12 UTF-8 bytes.
    const Case cases[] = {
        {"abc", QStringLiteral("abc"), 48},
        {"empty", QString(), 48},
        {"15 bytes", QStringLiteral("123456789012345"), 48},
        {"16 bytes", QStringLiteral("1234567890123456"), 88},
        {"31 bytes", QString(31, QLatin1Char('x')), 88},
        {"32 bytes", QString(32, QLatin1Char('x')), 128},
        {"umlauts (UTF-8 bytes count)", QStringLiteral("Passwört€"), 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = modCrypt::PwdToSettingsvalue(c.secret);
        EXPECT_EQ(stored.size(), c.digits) << stored.toStdString();
        EXPECT_TRUE(IsUpperHex(stored)) << stored.toStdString();
        EXPECT_EQ(modCrypt::SettingsvalueToPwd(stored), c.secret);
        // Only 16 cipher bytes need two Base64 fill characters, so only the 48-digit forms end in
        // the hex of two; 32 bytes need one, as the check after the loop shows.
        if (c.digits == 48)
            EXPECT_TRUE(stored.endsWith(QLatin1String("3D3D")));
    }
    const QString sixteen = modCrypt::PwdToSettingsvalue(QStringLiteral("1234567890123456"));
    EXPECT_TRUE(sixteen.endsWith(QLatin1String("3D")));
    EXPECT_FALSE(sixteen.endsWith(QLatin1String("3D3D")));
}

TEST_F(CryptTest, StoredValueIsReadInAnyCaseAndWithBlanks) {
    const QString stored = modCrypt::PwdToSettingsvalue(QStringLiteral("Geheim!"));
    QString spaced;
    // Splits the digits into pairs, each followed by a blank.
    for (int i = 0; i < stored.size(); i += 2) spaced += stored.mid(i, 2) + QLatin1Char(' ');
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(stored.toLower()), QStringLiteral("Geheim!"));
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(spaced), QStringLiteral("Geheim!"));
    // Empty text and blanks alone read as an empty secret.
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(QString()), QString());
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(QStringLiteral("    ")), QString());
}

TEST_F(CryptTest, StoredValueIsTheHexOfBase64OfTheCipher) {
    // The chain the service program undoes: hex -> Base64 -> AES-128-ECB under
    // the internal key -> program padding -> UTF-8.
    const QByteArray key = modCrypt::Crypt_InternalKey(12, modCrypt::GetPwdCode());
    ASSERT_EQ(key.size(), 16);
    const QString stored = modCrypt::PwdToSettingsvalue(QStringLiteral("abc"));
    // Undoing hex and then Base64 must leave exactly the AES output for the UTF-8 bytes "abc".
    const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromHex(stored.toLatin1()));
    EXPECT_EQ(cipher, modCrypt::Crypt_EncryptAES_ECB("abc", key));
}

TEST_F(CryptTest, OnlyTheStorageFormDecodesAnythingElseReadsAsEmpty) {
    const QByteArray key = modCrypt::Crypt_InternalKey(12, modCrypt::GetPwdCode());
    // Builds a storage form from any cipher bytes, so each case can break one step of the chain.
    const auto stored = [](const QByteArray& cipher) {
        return modConvert::BinaryToHexString(modCrypt::Base64EncodeNB(cipher), false);
    };
    const QByteArray twoBlocks = modCrypt::Crypt_EncryptAES_ECB("1234567890123456", key);
    // Sixteen bytes of text get a whole block of padding, which makes 32.
    ASSERT_EQ(twoBlocks.size(), 32);
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"a plain default", QStringLiteral("admin")},
        {"no whole block", QStringLiteral("ABCDEF")},
        {"hex of no Base64", QStringLiteral("2A2A2A2A2A2A2A2A")},
        {"a block without its filling", stored(twoBlocks.left(16))},
        {"no UTF-8 inside", stored(modCrypt::Crypt_EncryptAES_ECB("\xff\xfe", key))},
    };
    // Each value fails a different step, and all read as empty; the two-block cipher read whole
    // after the loop gives back its text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modCrypt::SettingsvalueToPwd(c.value), QString());
    }
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(stored(twoBlocks)), QStringLiteral("1234567890123456"));
}

TEST_F(CryptTest, ValueUnderAnotherKeyReadsBackGarbledNotAsError) {
    const QString stored = modCrypt::PwdToSettingsvalue(QStringLiteral("abcdefgh"));
    // Only the code changes, so the internal key differs and decryption yields other bytes.
    TestSupport::WriteFile(esKeyFile, QByteArray(kTestKeyFile).replace("code=54657374313233", "code=4F74686572313233"));
    modCrypt::SetKeyFile(esKeyFile);
    EXPECT_NE(modCrypt::SettingsvalueToPwd(stored), QStringLiteral("abcdefgh"));
    // A wrong key cannot be noticed, so no error is set.
    EXPECT_TRUE(modCrypt::LastError().isEmpty());
}

TEST_F(CryptTest, MissingOrIncompleteKeyFileGivesEmptyResultAndError) {
    const QString stored = modCrypt::PwdToSettingsvalue(QStringLiteral("abc"));
    ASSERT_FALSE(stored.isEmpty());

    // A missing file makes every call that needs a key answer empty and set an error naming the
    // file.
    modCrypt::SetKeyFile(eoDir.filePath(QStringLiteral("missing.key")));
    EXPECT_FALSE(modCrypt::KeyFileUsable());
    EXPECT_EQ(modCrypt::PwdToSettingsvalue(QStringLiteral("abc")), QString());
    EXPECT_TRUE(modCrypt::LastError().contains(QLatin1String("missing.key")));
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(stored), QString());
    EXPECT_FALSE(modCrypt::LastError().isEmpty());
    EXPECT_EQ(modCrypt::GetPwdCode(), QString());
    EXPECT_TRUE(modCrypt::Crypt_InternalKey(1, QString()).isEmpty());

    // Without key_suffix and with a bad key_index.
    const QString broken = eoDir.filePath(QStringLiteral("broken.key"));
    TestSupport::WriteFile(
        broken, QByteArray(kTestKeyFile).replace("key_suffix=7E\n", "").replace("key_index=12", "key_index=zz"));
    modCrypt::SetKeyFile(broken);
    EXPECT_EQ(modCrypt::PwdToSettingsvalue(QStringLiteral("abc")), QString());
    // The error lists both problems, not only the first one found.
    EXPECT_TRUE(modCrypt::LastError().contains(QLatin1String("key_suffix")));
    EXPECT_TRUE(modCrypt::LastError().contains(QLatin1String("key_index")));

    // A readable file again: the error is gone.
    modCrypt::SetKeyFile(esKeyFile);
    // The same file again gives the same stored value: the form has no random part, so a secret
    // always encrypts alike.
    EXPECT_EQ(modCrypt::PwdToSettingsvalue(QStringLiteral("abc")), stored);
    EXPECT_TRUE(modCrypt::LastError().isEmpty());
}

TEST_F(CryptTest, InternalKeyFollowsTheKeyFileConstants) {
    // Index 5 with the test constants: "5" + "Q" + ('B'+5 = 'G' -> "g") + "55" + ('K'+5 = "P").
    EXPECT_EQ(modCrypt::Crypt_InternalKey(5, QString()), modCrypt::Crypt_GenerateKey(QStringLiteral("5Qg55P")));
    // A code is appended and only the last five characters stay.
    EXPECT_EQ(modCrypt::Crypt_InternalKey(5, QStringLiteral("Test123")),
              modCrypt::Crypt_GenerateKey(QStringLiteral("st123")));
    // An index of 100 or more is the default index 3.
    EXPECT_EQ(modCrypt::Crypt_InternalKey(100, QString()), modCrypt::Crypt_InternalKey(3, QString()));
    // 250 falls to the default index too, while 99 is still used as given.
    EXPECT_EQ(modCrypt::Crypt_InternalKey(250, QStringLiteral("x")),
              modCrypt::Crypt_InternalKey(3, QStringLiteral("x")));
    EXPECT_NE(modCrypt::Crypt_InternalKey(99, QString()), modCrypt::Crypt_InternalKey(3, QString()));

    // Key text: last character upper-cased, infix, trimmed seed, first character
    // lower-cased, suffix; MD5 of its Windows-1252 bytes.
    EXPECT_EQ(modCrypt::Crypt_GenerateKey(QStringLiteral("  Abc  ")), modCrypt::MD5NB(QByteArray("C*-Abca~")));
    // The same rule with umlauts gives the key text "Ö*-Äböä~", hashed as eight Windows-1252
    // bytes.
    EXPECT_EQ(modCrypt::Crypt_GenerateKey(QStringLiteral("Äbö")), modCrypt::MD5NB(Hex("d62a2dc462f6e47e")));
    // MD5 always gives 16 bytes, the AES-128 key size.
    EXPECT_EQ(modCrypt::Crypt_GenerateKey(QStringLiteral("x")).size(), 16);
    EXPECT_EQ(modCrypt::GetPwdCode(), QStringLiteral("Test123"));
}

TEST(CryptRealKeyFile, ShippedKeyFileIsUsableAndStable) {
    modCrypt::SetKeyFile(TestSupport::SourceDir() + QStringLiteral("/resources/Resources/Pedavo_Service.key"));
    EXPECT_TRUE(modCrypt::KeyFileUsable()) << modCrypt::LastError().toStdString();
    const QString code = modCrypt::GetPwdCode();
    // The code is seven letters or digits.
    EXPECT_EQ(code.size(), 7);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{7}$")).match(code).hasMatch());
    // The stored form is shared with the service program: the value of a known
    // secret under the shipped key must never change.
    const QString stored = modCrypt::PwdToSettingsvalue(QStringLiteral("abc"));
    EXPECT_EQ(stored.toStdString(), "7779374663776243366438706B39344F397A46332F513D3D");
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(stored), QStringLiteral("abc"));
    // Cleared so that later tests do not read the shipped file.
    modCrypt::SetKeyFile(QString());
}

TEST(CryptResources, ResourcesFolderIsBesideTheExecutableUnlessOverridden) {
    // Without an override, the folder's path ends in /Resources.
    EXPECT_TRUE(modCrypt::ResourcesFolder().endsWith(QLatin1String("/Resources")));
    QTemporaryDir dir;
    TestSupport::WriteFile(dir.filePath(QString::fromLatin1(modCrypt::kKeyFileName)), kTestKeyFile);
    // With no key file set, modCrypt reads kKeyFileName from the looked-up folder, so the code
    // "Test123" proves that the test file there was read.
    modCrypt::SetResourcesFolderLookup([path = dir.path()] { return path; });
    EXPECT_EQ(modCrypt::ResourcesFolder(), dir.path());
    EXPECT_EQ(modCrypt::GetPwdCode(), QStringLiteral("Test123"));
    modCrypt::SetResourcesFolderLookup({});
}

TEST(CryptAes, PublishedVectorsAndKeyNormalisation) {
    // FIPS-197 appendix C; keys longer than the AES sizes are cut, so the
    // extra bytes do not change the first block.
    const QByteArray plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        int keyLength;
        int usedLength;
        const char* firstBlock;
    };
    const Case cases[] = {
        {16, 16, "69c4e0d86a7b0430d8cdb78070b4c55a"}, {20, 16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, 24, "dda97ca4864cdfe06eaf70a0ec0d7191"}, {28, 24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, 32, "8ea2b7ca516745bfeafc49904b496089"}, {40, 32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyLength);
        const QByteArray key = Sequence(c.keyLength);
        // The key is cut to the largest AES size not above its length: 20 gives 16, 28 gives 24
        // and 40 gives 32.
        EXPECT_EQ(modCrypt::Crypt_AES_KeyCheck(key), Sequence(c.usedLength));
        const QByteArray cipher = modCrypt::Crypt_EncryptAES_ECB(plain, key);
        ASSERT_EQ(cipher.size(), 32);  // 16 bytes get a whole block of padding
        EXPECT_EQ(cipher.left(16).toHex(), QByteArray(c.firstBlock));
        EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(cipher, key), plain);
        // One block alone: its last byte 0xFF asks for more than there is, so
        // everything stays.
        EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(cipher.left(16), key), plain);
    }
    // A key shorter than 16 bytes gives empty output for key check, encryption and decryption.
    EXPECT_EQ(modCrypt::Crypt_AES_KeyCheck(Sequence(10)), QByteArray());
    EXPECT_EQ(modCrypt::Crypt_EncryptAES_ECB("abc", Sequence(10)), QByteArray());
    // The empty result comes with an error.
    EXPECT_FALSE(modCrypt::LastError().isEmpty());
    EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(Sequence(16), Sequence(10)), QByteArray());
    // An empty key is refused the same way.
    EXPECT_EQ(modCrypt::Crypt_EncryptAES_ECB("abc", QByteArray()), QByteArray());
}

TEST(CryptAes, ProgramPaddingAndLeftoverRule) {
    const QByteArray key = Sequence(16);
    // Three bytes and their padding fill exactly one block.
    const QByteArray cipher = modCrypt::Crypt_EncryptAES_ECB("abc", key);
    ASSERT_EQ(cipher.size(), 16);
    // 20 bytes: the block is decrypted, the 4 leftover bytes are appended as
    // they are; their last byte 16 removes nothing, so the padding shows.
    const QByteArray padded = QByteArray("abc") + QByteArray(12, '\0') + Bytes({3});
    EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(cipher + Bytes({'X', 'Y', 'Z', 16}), key),
              padded + Bytes({'X', 'Y', 'Z', 16}));
    // Last byte 10 of the leftover: 6 bytes go from the end.
    EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(cipher + Bytes({'X', 'Y', 'Z', 10}), key), padded.left(14));
    // Only a leftover: a last byte of 0 asks to remove 16 of 4 bytes -> empty.
    EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(Bytes({1, 2, 3, 0}), key), QByteArray());
    // Empty input decrypts to empty.
    EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(QByteArray(), key), QByteArray());
    // Every length from 0 to 33 survives the round trip.
    for (int n = 0; n <= 33; ++n) {
        const QByteArray data = Sequence(n);
        const QByteArray encrypted = modCrypt::Crypt_EncryptAES_ECB(data, key);
        // The output has n / 16 + 1 blocks: 15 bytes give 16, 16 give 32 and 33 give 48.
        EXPECT_EQ(encrypted.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(modCrypt::Crypt_DecryptAES_ECB(encrypted, key), data) << n;
    }
}

TEST(CryptDigest, PublishedVectors) {
    // true asks for lowercase hex text and false for the raw digest, as the next line compares.
    EXPECT_EQ(modCrypt::SHA256NB("abc", true),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(modCrypt::SHA256NB("abc", false).toHex(), modCrypt::SHA256NB("abc", true));
    EXPECT_EQ(modCrypt::SHA256NB(QByteArray(), true),
              QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(modCrypt::SHA1NB(QByteArray("abc"), true), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // SHA-1 gives 20 raw bytes.
    EXPECT_EQ(modCrypt::SHA1NB(QByteArray("abc"), false).size(), 20);
    EXPECT_EQ(modCrypt::MD5NB(QByteArray("abc")).toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));

    // The conversion flag digests Windows-1252 bytes, otherwise UTF-8.
    const QString text = QStringLiteral("Grüße €");
    const QByteArray win = QByteArray("Gr") + Bytes({0xFC, 0xDF}) + QByteArray("e ") + Bytes({0x80});
    EXPECT_EQ(modCrypt::MD5NB(text, true), modCrypt::MD5NB(win));
    EXPECT_EQ(modCrypt::MD5NB(text, false), modCrypt::MD5NB(text.toUtf8()));
    EXPECT_EQ(modCrypt::SHA1NB(text, true, true), modCrypt::SHA1NB(win, true));
    EXPECT_EQ(modCrypt::SHA1NB(text, true, false), modCrypt::SHA1NB(text.toUtf8(), true));
    // A character Windows-1252 lacks is digested as "?" (not the converter's 0x1A).
    EXPECT_EQ(modCrypt::MD5NB(QStringLiteral("ł€"), true), modCrypt::MD5NB(QByteArray("?") + Bytes({0x80})));
}

TEST(CryptDigest, HmacRfc4231) {
    const QByteArray key1(20, '\x0b');
    EXPECT_EQ(modCrypt::HMAC_SHA256_NB("Hi There", key1, true),
              QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
    EXPECT_EQ(modCrypt::HMAC_SHA512_NB("Hi There", key1, true),
              QByteArray("87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
                         "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"));
    const QByteArray message("what do ya want for nothing?");
    EXPECT_EQ(modCrypt::HMAC_SHA256_NB(message, "Jefe", true),
              QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    EXPECT_EQ(modCrypt::HMAC_SHA512_NB(message, "Jefe", true),
              QByteArray("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"));
    // Raw HMAC-SHA256 output is 32 bytes.
    EXPECT_EQ(modCrypt::HMAC_SHA256_NB(message, "Jefe", false).size(), 32);
    // Message first, key second: swapping changes the result.
    EXPECT_NE(modCrypt::HMAC_SHA256_NB("Jefe", message, true), modCrypt::HMAC_SHA256_NB(message, "Jefe", true));
    // An empty key is a valid HMAC key.
    EXPECT_EQ(modCrypt::HMAC_SHA256_NB(QByteArray(), QByteArray(), true),
              QByteArray("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}

TEST(CryptBase64, OneLineAtAnyLength) {
    const QByteArray encoded = modCrypt::Base64EncodeNB(QByteArray(100, 'x'));
    // 100 bytes make 34 groups of three, each written as 4 characters, so 136 characters on one
    // line.
    EXPECT_EQ(encoded.size(), 136);
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(encoded.contains('\r'));
    EXPECT_EQ(modCrypt::Base64EncodeNB("abc"), QByteArray("YWJj"));
    // Two bytes need one fill character.
    EXPECT_EQ(modCrypt::Base64EncodeNB("ab"), QByteArray("YWI="));
    EXPECT_EQ(modCrypt::Base64DecodeNB("YWI="), QByteArray("ab"));
    // The long single line decodes back whole.
    EXPECT_EQ(modCrypt::Base64DecodeNB(encoded), QByteArray(100, 'x'));
}

}  // namespace
