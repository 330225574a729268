/*
 * Tests CJWT in four areas: building a token from a payload and a secret, parsing token text,
 * checking signatures against shared secrets and RSA public keys, and checking expiry with leeway
 * and clock offset, plus the audience and issuer readers. Tokens are cross-checked against an
 * independent Python tool in both directions. For that the fixture draws a random HMAC secret and
 * makes two RSA key pairs in a temporary folder, once per suite. The structure cases pin the exact
 * ErrorMessage for each malformed input, including that non-canonical Base64url (padded, or with
 * unused bits set) is rejected even though it decodes to the same bytes.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "ServicesTestSupport.h"
#include "net/services/CJWT.h"
#include "net/services/modWeb.h"

namespace {

using JSON = CJWT::JSON;

// Base64url of UTF-8 text, used to build token segments by hand.
QString B64(const char* text) {
    return modWeb::EncodeBase64URL(QString::fromUtf8(text));
}

// A secret drawn per run, and two RSA key pairs.
class JWTTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDir = new QTemporaryDir;
        // Two random 64-bit numbers in hex give a secret that changes every run, so no check can
        // pass by relying on a fixed key.
        gSecret = QString::number(QRandomGenerator::system()->generate64(), 16) +
                  QString::number(QRandomGenerator::system()->generate64(), 16);
        // value() throws when openssl fails, so the suite stops here instead of running with no
        // keys.
        gIssuer = new ServicesTest::KeyPair(ServicesTest::MakeKeyPair(*gDir, "issuer").value());
        gOther = new ServicesTest::KeyPair(ServicesTest::MakeKeyPair(*gDir, "other").value());
    }
    static void TearDownTestSuite() {
        delete gIssuer;
        delete gOther;
        delete gDir;
    }
    static inline QTemporaryDir* gDir = nullptr;
    static inline QString gSecret;
    static inline ServicesTest::KeyPair* gIssuer = nullptr;
    static inline ServicesTest::KeyPair* gOther = nullptr;
};

TEST_F(JWTTest, BuiltTokenIsHS256OverTheOrderedHeaderAndVerifiesElsewhere) {
    auto payload = std::make_shared<JSON>(JSON::parse(R"({"iss":"auth.example","sub":"ä/b","exp":2000000000})"));
    // Builds a token from the payload and the secret. Header and payload are then checked as the
    // base64url decoding of the first two segments.
    CJWT token(payload, gSecret, QStringLiteral("unused"));
    ASSERT_TRUE(token.IsValid());
    EXPECT_EQ(token.Type, QStringLiteral("JWT"));
    EXPECT_EQ(token.HashAlgorithm, QStringLiteral("HS256"));
    // HS256 gives 32 bytes, which is 256 bits. Unpadded Base64url needs ceil(256 / 6) = 43
    // characters for that.
    EXPECT_EQ(token.Signature.size(), 43);

    const QStringList segments = token.ToString().split(QLatin1Char('.'));
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(modWeb::DecodeBase64URL(segments[0]), QByteArray(R"({"typ":"JWT","alg":"HS256"})"));
    EXPECT_EQ(QString::fromUtf8(modWeb::DecodeBase64URL(segments[1])),
              QString::fromUtf8(R"({"iss":"auth.example","sub":"ä/b","exp":2000000000})"));
    // The Python tool must accept the token, so the signature matches the standard algorithm and
    // not only CJWT's own check.
    EXPECT_TRUE(ServicesTest::ToolVerifies("HS256", gSecret, token.ToString()));

    EXPECT_TRUE(token.VerifySignature_SharedSecret(gSecret));
    QString otherCase = token.Signature;
    // Swapping the letter case gives a different Base64url text, so verification must fail: the
    // signature is compared as decoded bytes, not as case-blind text.
    for (QChar& c : otherCase) c = c.isUpper() ? c.toLower() : c.toUpper();
    // A secret with one extra character and an empty secret must both be refused.
    for (const QString& wrong : {QString(gSecret + "x"), QString()}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_FALSE(token.VerifySignature_SharedSecret(wrong));
    }
    // section(0, 1) keeps header and payload together with their dot, so only the signature part
    // is replaced.
    CJWT recased(token.ToString().section('.', 0, 1) + '.' + otherCase);
    EXPECT_FALSE(recased.VerifySignature_SharedSecret(gSecret));

    // The payload is held: a later change shows, the old signature no longer fits.
    (*payload)["sub"] = "changed";
    // ToString encodes the payload as it is now through the shared pointer, so the changed "sub"
    // shows up and the stored signature no longer matches.
    EXPECT_TRUE(token.ToString().contains(B64(R"({"iss":"auth.example","sub":"changed","exp":2000000000})")));
    EXPECT_FALSE(token.VerifySignature_SharedSecret(gSecret));

    // A null payload or an empty secret gives an invalid token, and ToString then returns an empty
    // string.
    EXPECT_FALSE(CJWT(nullptr, gSecret).IsValid());
    EXPECT_FALSE(CJWT(payload, QString()).IsValid());
    EXPECT_EQ(CJWT(payload, QString()).ToString(), QString());
}

TEST_F(JWTTest, TokensOfAnotherIssuerVerifyOnTheirReceivedText) {
    // Member order and "\/" escapes of the issuer are kept: the signature is
    // checked on the text as received and ToString gives it back unchanged.
    const char* header = R"({"alg":"%1","typ":"JWT"})";
    const char* payload = R"({"exp":2000000000,"iss":"https:\/\/auth.example\/x","aud":"a, b"})";
    struct Case {
        const char* alg;
        QString signKey, goodKey, wrongKey;
        int signatureLength;
    } cases[] = {
        {"HS256", gSecret, gSecret, gSecret + "x", 43},
        {"HS512", gSecret, gSecret, gSecret + "x", 86},
        {"RS256", gIssuer->PrivatePath, gIssuer->PublicPem, gOther->PublicPem, 342},
        {"RS512", gIssuer->PrivatePath, gIssuer->PublicPem, gOther->PublicPem, 342},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alg);
        const auto text = ServicesTest::ToolSign(c.alg, c.signKey, QString::fromLatin1(header).arg(c.alg), payload);
        ASSERT_TRUE(text);
        CJWT token(*text);
        ASSERT_TRUE(token.IsValid()) << token.ErrorMessage.toStdString();
        // The text is kept exactly as received, so ToString reproduces the tool's token character
        // for character.
        EXPECT_EQ(token.ToString(), *text);
        EXPECT_EQ(token.Signature.size(), c.signatureLength);
        EXPECT_EQ(token.GetIssuer(), QStringLiteral("https://auth.example/x"));
        // The audience "a, b" is split at the comma and each part trimmed.
        EXPECT_EQ(token.GetAudience(), std::optional<QStringList>(QStringList{"a", "b"}));
        // Each key type verifies only through its own method. HMAC tokens fail
        // VerifySignature_PublicKey, and RSA tokens fail VerifySignature_SharedSecret, even with
        // the right key.
        const bool hmac = QByteArray(c.alg).startsWith("HS");
        EXPECT_EQ(token.VerifySignature_SharedSecret(c.goodKey), hmac);
        EXPECT_EQ(token.VerifySignature_PublicKey(c.goodKey), !hmac);
        EXPECT_FALSE(token.VerifySignature_SharedSecret(c.wrongKey));
        EXPECT_FALSE(token.VerifySignature_PublicKey(c.wrongKey));

        // The same signature bytes in a text that is not the canonical one:
        // padded, or with the unused bits after the last byte set.
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
        QString dirty = token.Signature;
        // OR-ing 1 sets the lowest bit of the last character's 6-bit value. That bit carries no
        // data: for 43 characters, 256 bits leave 4 data bits and 2 unused bits in the last one. A
        // canonical encoding keeps unused bits zero, so this always changes the character.
        dirty.back() = alphabet.at(alphabet.indexOf(dirty.back()) | 1);
        // Pads the text to a multiple of four. For 43 characters that adds one '=', and for 86 or
        // 342 characters it adds two.
        const QString padded = token.Signature + QString(4 - token.Signature.size() % 4, QLatin1Char('='));
        for (const QString& signature : {dirty, padded}) {
            SCOPED_TRACE(signature.right(4).toStdString());
            // Confirms the decoder maps both variants to the same bytes. The rejection below then
            // comes from the canonical-form check and not from different signature bytes.
            ASSERT_EQ(modWeb::DecodeBase64URL(signature), modWeb::DecodeBase64URL(token.Signature));
            CJWT other(text->section('.', 0, 1) + '.' + signature);
            EXPECT_FALSE(other.IsValid());
            EXPECT_EQ(other.ErrorMessage, QStringLiteral("Signature is not Base64url"));
            EXPECT_FALSE(other.VerifySignature_SharedSecret(c.goodKey));
            EXPECT_FALSE(other.VerifySignature_PublicKey(c.goodKey));
        }

        // One flipped signature byte.
        QByteArray raw = modWeb::DecodeBase64URL(token.Signature);
        // XOR with 0x20 flips one bit of byte 5. Re-encoding keeps the text canonical, so only the
        // signature math can reject it.
        raw[5] = char(raw[5] ^ 0x20);
        CJWT flipped(text->section('.', 0, 1) + '.' + modWeb::EncodeBase64URL(raw));
        EXPECT_FALSE(flipped.VerifySignature_SharedSecret(c.goodKey));
        EXPECT_FALSE(flipped.VerifySignature_PublicKey(c.goodKey));
    }
}

TEST_F(JWTTest, NoAlgorithmConfusion) {
    // An HS256 token whose HMAC key is the issuer's public key text: the key
    // holder must not accept it, whichever way it is asked.
    const QString pem = QString::fromLatin1(gIssuer->PublicPem);
    // Uses the PEM text of the public key as the HMAC secret of an HS256 token.
    CJWT forged(std::make_shared<JSON>(JSON::parse(R"({"iss":"x","exp":2000000000})")), pem);
    ASSERT_TRUE(forged.IsValid());
    // Neither method may accept the token: the public-key check refuses an HS token, and the
    // shared-secret check must not take the PEM text either.
    EXPECT_FALSE(forged.VerifySignature_PublicKey(pem));
    EXPECT_FALSE(forged.VerifySignature_SharedSecret(pem));

    // "none" is rejected in every letter case when the token is parsed, and the message gives the
    // algorithm as it was written.
    for (const char* alg : {"none", "NONE", "None"}) {
        SCOPED_TRACE(alg);
        CJWT unsigned_(B64(QStringLiteral(R"({"typ":"JWT","alg":"%1"})").arg(alg).toUtf8()) + '.' +
                       B64(R"({"exp":2000000000})") + ".c2ln");
        EXPECT_FALSE(unsigned_.IsValid());
        EXPECT_EQ(unsigned_.ErrorMessage, QStringLiteral("Hash algorithm not supported: ") + alg);
        EXPECT_FALSE(unsigned_.VerifySignature_SharedSecret(gSecret));
        EXPECT_FALSE(unsigned_.VerifySignature_PublicKey(QString::fromLatin1(gIssuer->PublicPem)));
    }
}

// An empty expected message means the token is invalid without any message. That holds for wrong
// segment counts, an empty signature and a header that decodes to nothing.
TEST(JWT, StructureChecks) {
    const QString body = B64(R"({"exp":1})");
    struct Case {
        const char* name;
        QString text;
        bool valid;
        const char* message;
    } cases[] = {
        {"empty", "", false, ""},
        {"two segments", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + body, false, ""},
        {"four segments", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + body + ".c2ln.c2ln", false, ""},
        {"empty signature", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + body + '.', false, ""},
        {"header decodes to nothing", "." + body + ".c2ln", false, ""},
        {"lower case names", B64(R"({"typ":"jwt","alg":"hs512"})") + '.' + body + ".c2ln", true, ""},
        {"no type", B64(R"({"alg":"HS256"})") + '.' + body + ".c2ln", false, "No type found"},
        {"other type", B64(R"({"typ":"JOSE","alg":"HS256"})") + '.' + body + ".c2ln", false,
         "Type not supported: JOSE"},
        {"no algorithm", B64(R"({"typ":"JWT"})") + '.' + body + ".c2ln", false, "No hash algorithm found"},
        {"other algorithm", B64(R"({"typ":"JWT","alg":"ES256"})") + '.' + body + ".c2ln", false,
         "Hash algorithm not supported: ES256"},
        {"header not Base64url", "e30*." + body + ".c2ln", false, "Header is not Base64url"},
        {"header not JSON", B64("{typ") + '.' + body + ".c2ln", false, "Header is not valid JSON"},
        {"payload not JSON", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + B64("[1,") + ".c2ln", false,
         "Payload is not valid JSON"},
        {"payload no object", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + B64("[1]") + ".c2ln", false,
         "Payload is no JSON object"},
        {"signature not Base64url", B64(R"({"typ":"JWT","alg":"HS256"})") + '.' + body + ".a+b", false,
         "Signature is not Base64url"},
        // {"exp":12} is "eyJleHAiOjEyfQ"; "eyJleHAiOjEyfR" decodes to the same bytes.
        {"payload trailing bits", B64(R"({"typ":"JWT","alg":"HS256"})") + ".eyJleHAiOjEyfR.c2ln", false,
         "Payload is not Base64url"},
        {"payload padded", B64(R"({"typ":"JWT","alg":"HS256"})") + ".eyJleHAiOjEyfQ==.c2ln", false,
         "Payload is not Base64url"},
        {"canonical payload", B64(R"({"typ":"JWT","alg":"HS256"})") + ".eyJleHAiOjEyfQ.c2ln", true, ""},
    };
    // Each case checks both IsValid and the exact ErrorMessage. The "lower case names" case shows
    // that typ and alg are matched without regard to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJWT token(c.text);
        EXPECT_EQ(token.IsValid(), c.valid);
        EXPECT_EQ(token.ErrorMessage, QString::fromLatin1(c.message));
    }
    // A header that decodes to nothing leaves the header unset; the rest is taken.
    CJWT headless("." + body + ".c2ln");
    EXPECT_FALSE(headless.Header);
    EXPECT_TRUE(headless.Payload);
    EXPECT_EQ(headless.Signature, QStringLiteral("c2ln"));
    EXPECT_EQ(headless.ToString(), QString());
}

TEST(JWT, ExpiryWithLeewayAndClockOffset) {
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 19, 6), Qt::UTC);
    // The clock is pinned 400 ms after the whole second t. For "30 s ago, leeway 30", exp + leeway
    // equals t, which is before now, so the token is expired. For "20 s ago" it is t + 10, which
    // is still ahead.
    TestSupport::ScopedNow pinned(now.addMSecs(400));
    const qint64 t = now.toSecsSinceEpoch();
    struct Case {
        const char* name;
        QString payload;
        qint64 leeway, offset;
        bool valid;
        QString message;
    } cases[] = {
        {"20 s ago, leeway 30", QStringLiteral(R"({"exp":%1})").arg(t - 20), 30, 0, true, ""},
        {"30 s ago, leeway 30", QStringLiteral(R"({"exp":%1})").arg(t - 30), 30, 0, false,
         "Token expired on 2024-03-05 14:18:36"},
        {"60 s ahead, clock +100", QStringLiteral(R"({"exp":%1})").arg(t + 60), 30, 100, false,
         "Token expired on 2024-03-05 14:20:06"},
        {"60 s ahead", QStringLiteral(R"({"exp":%1})").arg(t + 60), 0, 0, true, ""},
        {"missing", R"({"iss":"x"})", 30, 0, false, "No expiration datetime found"},
        {"zero", R"({"exp":0})", 30, 0, false, "No expiration datetime found"},
        {"negative", R"({"exp":-5})", 30, 0, false, "No expiration datetime found"},
        {"text", R"({"exp":"soon"})", 30, 0, false, "No expiration datetime found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJWT token(std::make_shared<JSON>(JSON::parse(c.payload.toStdString())), QStringLiteral("k"));
        EXPECT_EQ(token.VerifyTime(c.leeway, c.offset), c.valid);
        EXPECT_EQ(token.ErrorMessage, c.message);
    }
    // A default-constructed CJWT has no payload, so its time check fails.
    EXPECT_FALSE(CJWT().VerifyTime(30, 0));
}

TEST(JWT, AudienceAndIssuer) {
    struct Case {
        const char* payload;
        std::optional<QStringList> audience;
        const char* issuer;
    } cases[] = {
        {R"({"aud":"a,b","iss":"h:1"})", QStringList{"a", "b"}, "h:1"},
        {R"({"aud":" a , b ,c"})", QStringList{"a", "b", "c"}, ""},
        {R"({"aud":"solo"})", QStringList{"solo"}, ""},
        {R"({"aud":""})", std::nullopt, ""},
        {R"({"aud":["x","y"]})", QStringList{"x", "y"}, ""},
        {R"({})", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        CJWT token(std::make_shared<JSON>(JSON::parse(c.payload)), QStringLiteral("k"));
        EXPECT_EQ(token.GetAudience(), c.audience);
        EXPECT_EQ(token.GetIssuer(), QString::fromLatin1(c.issuer));
    }
    // A default-constructed token gives no audience and an empty issuer.
    EXPECT_EQ(CJWT().GetAudience(), std::nullopt);
    EXPECT_EQ(CJWT().GetIssuer(), QString());
}

}  // namespace
