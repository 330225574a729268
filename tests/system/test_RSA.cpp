/*
 * Checks modRSA's signing, verification and PKCS#1 public-key encryption against the openssl
 * command-line tool, which makes the keys and also checks each result from the other side. The
 * suite makes its key files once, in one temporary folder that every test reads by name through
 * Path and Pem. Tests that write the sig or cipher file reuse the same names. Every modRSA call
 * returns an RSAResult whose Ok, Bytes and Error are inspected, so each failure is expected as a
 * value and never as an exception.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "support/TestSupport.h"
#include "system/modRSA.h"

using modRSA::Digest;

namespace {

// Runs openssl with the arguments; its standard output, nullopt on failure.
std::optional<QByteArray> OpenSSL(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    // The input goes to the tool's standard input, and the write channel is closed so that
    // commands such as dgst see the end of their data and finish.
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    process.closeWriteChannel();
    // A run that times out after 60 s, crashes or exits with a nonzero code counts as a failure,
    // so a check that the tool rejects comes back as nullopt.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Two key pairs made once per run, and the files the openssl tool reads.
class RSATest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDir = new QTemporaryDir;
        for (const char* name : {"a", "b"}) {
            const QString key = gDir->filePath(QStringLiteral("%1.key").arg(QLatin1String(name)));
            // 2048-bit keys make every signature and ciphertext 256 bytes long, which the size
            // checks below rely on; a failed generation stops the setup.
            ASSERT_TRUE(OpenSSL({"genrsa", "-out", key, "2048"}));
        }
        // Public keys in the SubjectPublicKeyInfo form ("-----BEGIN PUBLIC KEY-----"), which the
        // tool's own -verify reads.
        OpenSSL({"rsa", "-in", Path("a.key"), "-pubout", "-out", Path("a.pub")});
        OpenSSL({"rsa", "-in", Path("b.key"), "-pubout", "-out", Path("b.pub")});
        // The same public key of a in the PKCS#1 RSAPublicKey form, so verification is tested with
        // both public key encodings.
        OpenSSL({"rsa", "-in", Path("a.key"), "-RSAPublicKey_out", "-out", Path("a.pkcs1.pub")});
        // Key a again, as a PKCS#8 file encrypted under the password "geheim", for the password
        // test.
        OpenSSL({"pkcs8", "-topk8", "-in", Path("a.key"), "-passout", "pass:geheim", "-out", Path("a.enc.key")});
    }
    // Deleting the folder removes every key and scratch file with it; Path must not be called
    // after this.
    static void TearDownTestSuite() {
        delete gDir;
        gDir = nullptr;
    }
    static QString Path(const char* name) { return gDir->filePath(QLatin1String(name)); }
    static QByteArray Pem(const char* name) { return TestSupport::ReadFile(Path(name)); }

    // Shared by all tests of the suite and set only between SetUpTestSuite and TearDownTestSuite.
    static QTemporaryDir* gDir;
};
QTemporaryDir* RSATest::gDir = nullptr;

TEST_F(RSATest, SignaturesVerifyHereAndInTheOpenSSLTool) {
    const QByteArray data =
        "2024-03-05T14:19:06Z"
        "nonce"
        "127.0.0.1";
    struct Case {
        Digest digest;
        const char* toolDigest;
    } cases[] = {{Digest::SHA256, "-sha256"}, {Digest::SHA512, "-sha512"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolDigest);
        const modRSA::RSAResult signed_ = modRSA::SignData(data, Pem("a.key"), QByteArray(), c.digest);
        ASSERT_TRUE(signed_.Ok) << signed_.Error.toStdString();
        // 2048-bit modulus / 8 = 256 bytes, whatever the digest.
        EXPECT_EQ(signed_.Bytes.size(), 256);
        EXPECT_TRUE(modRSA::VerifyData(data, signed_.Bytes, Pem("a.pub"), c.digest).Ok);
        EXPECT_TRUE(modRSA::VerifyData(data, signed_.Bytes, Pem("a.pkcs1.pub"), c.digest).Ok);

        // The tool checks our signature, and we check the tool's.
        TestSupport::WriteFile(Path("sig"), signed_.Bytes);
        EXPECT_TRUE(OpenSSL({"dgst", c.toolDigest, "-verify", Path("a.pub"), "-signature", Path("sig")}, data));
        // A failed tool run becomes an empty signature, which the verification below then rejects,
        // so the failure shows as a test failure and not as an exception.
        const QByteArray toolSignature = OpenSSL({"dgst", c.toolDigest, "-sign", Path("a.key")}, data).value_or("");
        EXPECT_TRUE(modRSA::VerifyData(data, toolSignature, Pem("a.pub"), c.digest).Ok);
    }
}

TEST_F(RSATest, EveryFailureIsAResultNeverAThrow) {
    const QByteArray data = "payload";
    const QByteArray signature = modRSA::SignData(data, Pem("a.key"), QByteArray(), Digest::SHA256).Bytes;
    QByteArray flipped = signature;
    // Flipping one bit of byte 10 must be enough to break the signature.
    flipped[10] = char(flipped[10] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray data, signature, key;
        Digest digest;
    } cases[] = {
        {"other key", data, signature, Pem("b.pub"), Digest::SHA256},
        {"flipped byte", data, flipped, Pem("a.pub"), Digest::SHA256},
        {"other digest", data, signature, Pem("a.pub"), Digest::SHA512},
        {"other data", "Payload", signature, Pem("a.pub"), Digest::SHA256},
        {"no signature", data, QByteArray(), Pem("a.pub"), Digest::SHA256},
        {"garbage key", data, signature, "-----BEGIN PUBLIC KEY-----\nabc\n-----END PUBLIC KEY-----\n", Digest::SHA256},
        {"empty key", data, signature, QByteArray(), Digest::SHA256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes just one input of an otherwise valid verification: the key, a
        // signature byte, the digest or the data. The signature can also be empty, the PEM
        // unparseable, or the key empty. Each must report failure with a reason.
        const modRSA::RSAResult result = modRSA::VerifyData(c.data, c.signature, c.key, c.digest);
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.isEmpty());
    }
    // A public key or text that is no key cannot sign, and text that is no key cannot encrypt.
    EXPECT_FALSE(modRSA::SignData(data, Pem("a.pub"), QByteArray(), Digest::SHA256).Ok);
    EXPECT_FALSE(modRSA::SignData(data, "no key", QByteArray(), Digest::SHA256).Ok);
    EXPECT_FALSE(modRSA::PublicEncrypt(data, "no key").Ok);
}

TEST_F(RSATest, EncryptedPrivateKeyNeedsItsPassword) {
    const QByteArray data = "abc";
    const modRSA::RSAResult good = modRSA::SignData(data, Pem("a.enc.key"), "geheim", Digest::SHA256);
    ASSERT_TRUE(good.Ok) << good.Error.toStdString();
    EXPECT_TRUE(modRSA::VerifyData(data, good.Bytes, Pem("a.pub"), Digest::SHA256).Ok);
    // A wrong password and a missing one must both fail to open the encrypted key.
    EXPECT_FALSE(modRSA::SignData(data, Pem("a.enc.key"), "falsch", Digest::SHA256).Ok);
    EXPECT_FALSE(modRSA::SignData(data, Pem("a.enc.key"), QByteArray(), Digest::SHA256).Ok);
}

TEST_F(RSATest, PublicEncryptionDecryptsWithThePrivateKeyUpToItsLimit) {
    // PKCS#1 v1.5 padding takes 11 bytes of the 256-byte block, so 245 is the largest plaintext.
    // Text that is no key gives 0.
    EXPECT_EQ(modRSA::MaxPlainSize(Pem("a.pub")), 256 - 11);
    EXPECT_EQ(modRSA::MaxPlainSize("nothing"), 0);
    for (int size : {1, 100, 245}) {
        SCOPED_TRACE(size);
        const QByteArray plain(size, 'x');
        const modRSA::RSAResult cipher = modRSA::PublicEncrypt(plain, Pem("a.pub"));
        ASSERT_TRUE(cipher.Ok) << cipher.Error.toStdString();
        EXPECT_EQ(cipher.Bytes.size(), 256);
        TestSupport::WriteFile(Path("cipher"), cipher.Bytes);
        // The tool decrypts with the private key and the same PKCS#1 padding and must give back
        // exactly the plaintext, including at the 245-byte limit.
        EXPECT_EQ(OpenSSL({"pkeyutl", "-decrypt", "-inkey", Path("a.key"), "-pkeyopt", "rsa_padding_mode:pkcs1", "-in",
                           Path("cipher")}),
                  std::optional<QByteArray>(plain));
    }
    // One byte over the limit fails and leaves Bytes empty, with no partial output.
    const modRSA::RSAResult tooLong = modRSA::PublicEncrypt(QByteArray(246, 'x'), Pem("a.pub"));
    EXPECT_FALSE(tooLong.Ok);
    EXPECT_TRUE(tooLong.Bytes.isEmpty());
}

}  // namespace
