/*
 * Parses, builds, signs and checks compact JSON web tokens. Parsing splits the text at dots and
 * keeps the first two segments verbatim as the signing input. It then decodes header and payload
 * through DecodeObject, which requires canonical Base64url and a JSON object; the first failure is
 * stored and only reported later by IsValid. Building creates an HS256 header and signs at once.
 * GetUnsignedToken is the single source of signing input for ComputeSignature, ToString and both
 * verifiers, and it prefers the received text over a re-serialisation of the objects.
 */
#include "net/services/CJWT.h"

#include "net/services/modWeb.h"
#include "system/CryptoLibrary.h"
#include "system/modCrypt.h"
#include "system/modRSA.h"

namespace {

using JSON = CJWT::JSON;

// Produces compact output with no indent. Invalid UTF-8 inside strings is replaced instead of
// raising an exception, which keeps the class free of throws.
QString Dump(const JSON& item) {
    return QString::fromStdString(item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A member's text; "" when missing or not a string.
QString TextMember(const JSON* object, const char* name) {
    if (!object || !object->is_object())
        return QString();
    const auto it = object->find(name);
    if (it == object->end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

// The value of a Base64url character; -1 outside the alphabet.
int Base64URLValue(char16_t u) {
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '-')
        return 62;
    if (u == '_')
        return 63;
    return -1;
}

// Canonical Base64url only (RFC 7515): no padding, nothing outside the
// alphabet, and the bits after the last whole byte zero, so one byte string
// has exactly one accepted text.
bool IsBase64URL(const QString& segment) {
    for (const QChar c : segment)
        if (Base64URLValue(c.unicode()) < 0)
            return false;
    const qsizetype rest = segment.size() % 4;
    if (rest == 1)
        return false;  // one trailing character cannot stand for a byte
    if (rest == 0)
        return true;
    // Example: with rest 2, two characters carry 12 bits for one byte, so the last character's low
    // 4 bits must be zero. "QQ" passes because Q is 16 and 16 & 0x0F is 0; "QR" fails because 17 &
    // 0x0F is 1. With rest 3, 18 bits carry two bytes and the low 2 bits must be zero.
    const int last = Base64URLValue(segment.back().unicode());
    return (last & (rest == 2 ? 0x0F : 0x03)) == 0;
}

bool Named(const QString& value, const char* name) {
    return value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsHMAC(const QString& algorithm) {
    return Named(algorithm, "HS256") || Named(algorithm, "HS512");
}
bool IsRSA(const QString& algorithm) {
    return Named(algorithm, "RS256") || Named(algorithm, "RS512");
}

// Decodes one segment into a JSON object; the reason on failure.
std::optional<QString> DecodeObject(const QString& segment, const char* what, JSON* out) {
    if (!IsBase64URL(segment))
        return QStringLiteral("%1 is not Base64url").arg(QLatin1String(what));
    const QByteArray text = modWeb::DecodeBase64URL(segment);
    // When decoding yields no bytes, out becomes null and no error is returned. The constructor
    // then leaves Header or Payload unset, and IsValid fails without a message.
    if (text.isEmpty()) {
        *out = JSON();
        return std::nullopt;
    }
    // The overload with allow_exceptions false marks a parse failure as discarded instead of
    // throwing.
    JSON parsed = JSON::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (parsed.is_discarded())
        return QStringLiteral("%1 is not valid JSON").arg(QLatin1String(what));
    if (!parsed.is_object())
        return QStringLiteral("%1 is no JSON object").arg(QLatin1String(what));
    *out = std::move(parsed);
    return std::nullopt;
}

bool SameText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Lengths are compared first. CRYPTO_memcmp then compares the equal-length buffers without
    // stopping early at the first differing byte. Without the crypto library no comparison is made
    // and the texts count as different, so shared-secret verification fails.
    if (x.size() != y.size())
        return false;
    if (const CryptoApi* crypto = CryptoLibrary::Api())
        return crypto->CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
    return false;
}

}  // namespace

CJWT::CJWT(const JSONRef& payload, const QString& key, const QString& privateKey) {
    if (!payload || key.isEmpty())
        return;
    // The members are inserted as typ and then alg. With ordered_json this fixes the serialised
    // header text, and therefore the signature. The signature is computed once, from the payload
    // as it is at this moment.
    Type = QStringLiteral("JWT");
    HashAlgorithm = QStringLiteral("HS256");
    Header = std::make_shared<JSON>(JSON::object());
    (*Header)["typ"] = Type.toStdString();
    (*Header)["alg"] = HashAlgorithm.toStdString();
    Payload = payload;
    Signature = ComputeSignature(key, privateKey);
}

CJWT::CJWT(const QString& token) {
    if (token.isEmpty())
        return;
    // Nothing is decoded unless there are exactly three segments. "a.b" or "a.b.c.d" leave every
    // member empty with no parse error, so IsValid returns false and leaves ErrorMessage
    // unchanged.
    const QStringList segments = token.split(QLatin1Char('.'));
    if (segments.size() != 3)
        return;
    // Kept verbatim so that signature checks hash exactly the received text instead of a
    // re-serialisation.
    esReceivedSigningInput = segments[0] + QLatin1Char('.') + segments[1];

    JSON header;
    if (auto error = DecodeObject(segments[0], "Header", &header)) {
        esParseError = *error;
        return;
    }
    if (!header.is_null()) {
        Header = std::make_shared<JSON>(std::move(header));
        Type = TextMember(Header.get(), "typ");
        HashAlgorithm = TextMember(Header.get(), "alg");
    }
    JSON payload;
    if (auto error = DecodeObject(segments[1], "Payload", &payload)) {
        esParseError = *error;
        return;
    }
    if (!payload.is_null())
        Payload = std::make_shared<JSON>(std::move(payload));
    // An empty signature segment is accepted here and stored as empty; IsValid then fails on it.
    if (!segments[2].isEmpty() && !IsBase64URL(segments[2])) {
        esParseError = QStringLiteral("Signature is not Base64url");
        return;
    }
    Signature = segments[2];
}

// A string claim "a, b" and an array claim ["a", " b"] both give {"a", "b"}. Array entries are
// joined with commas and then split and trimmed like the string form. Non-string entries are
// skipped, so an array holding only numbers counts as empty.
std::optional<QStringList> CJWT::GetAudience() const {
    if (!Payload || !Payload->is_object())
        return std::nullopt;
    QString text = TextMember(Payload.get(), "aud");
    const auto it = Payload->find("aud");
    if (it != Payload->end() && it->is_array()) {
        QStringList names;
        for (const JSON& entry : *it)
            if (entry.is_string())
                names << QString::fromStdString(entry.get<std::string>());
        text = names.join(QLatin1Char(','));
    }
    if (text.isEmpty())
        return std::nullopt;
    QStringList audience;
    for (const QString& piece : text.split(QLatin1Char(','))) audience << piece.trimmed();
    return audience;
}

QString CJWT::GetIssuer() const {
    return TextMember(Payload.get(), "iss");
}

// Checks structure and names only. Neither the signature nor the expiry is checked here, so
// callers also need a VerifySignature method and VerifyTime.
bool CJWT::IsValid() {
    if (!esParseError.isEmpty()) {
        ErrorMessage = esParseError;
        return false;
    }
    if (!Header || !Payload || Signature.isEmpty())
        return false;
    if (Type.isEmpty()) {
        ErrorMessage = QStringLiteral("No type found");
        return false;
    }
    if (!Named(Type, "JWT")) {
        ErrorMessage = QStringLiteral("Type not supported: ") + Type;
        return false;
    }
    if (HashAlgorithm.isEmpty()) {
        ErrorMessage = QStringLiteral("No hash algorithm found");
        return false;
    }
    if (!IsHMAC(HashAlgorithm) && !IsRSA(HashAlgorithm)) {
        ErrorMessage = QStringLiteral("Hash algorithm not supported: ") + HashAlgorithm;
        return false;
    }
    return true;
}

QString CJWT::GetUnsignedToken() const {
    if (esReceivedSigningInput)
        return *esReceivedSigningInput;
    if (!Header || !Payload)
        return QString();
    return modWeb::EncodeBase64URL(Dump(*Header)) + QLatin1Char('.') + modWeb::EncodeBase64URL(Dump(*Payload));
}

QString CJWT::ToString() const {
    if (!Header || !Payload)
        return QString();
    return GetUnsignedToken() + QLatin1Char('.') + Signature;
}

QString CJWT::ComputeSignature(const QString& key, const QString& privateKey) const {
    const QByteArray input = GetUnsignedToken().toUtf8();
    if (input.isEmpty())
        return QString();
    QByteArray bytes;
    // HashAlgorithm picks the primitive. Any other name produces no bytes and so an empty
    // signature. For the RS names, privateKey is the PEM text and key is passed to SignData as its
    // third argument.
    if (Named(HashAlgorithm, "HS256"))
        bytes = modCrypt::HMAC_SHA256_NB(input, key.toUtf8(), false);
    else if (Named(HashAlgorithm, "HS512"))
        bytes = modCrypt::HMAC_SHA512_NB(input, key.toUtf8(), false);
    else if (IsRSA(HashAlgorithm)) {
        const auto digest = Named(HashAlgorithm, "RS512") ? modRSA::Digest::SHA512 : modRSA::Digest::SHA256;
        bytes = modRSA::SignData(input, privateKey.toUtf8(), key.toUtf8(), digest).Bytes;
    }
    return bytes.isEmpty() ? QString() : modWeb::EncodeBase64URL(bytes);
}

bool CJWT::VerifySignature_SharedSecret(const QString& secret) const {
    if (secret.isEmpty() || !IsHMAC(HashAlgorithm) || !Header || !Payload || Signature.isEmpty())
        return false;
    // A PEM key used as an HMAC secret is the classic way to forge a token that
    // a key holder would accept.
    if (secret.contains(QLatin1String("-----BEGIN")))
        return false;
    // Recomputed over the same signing input. Because IsBase64URL admits only one text per byte
    // string, comparing the Base64url texts amounts to comparing the signature bytes of a parsed
    // token.
    const QString computed = ComputeSignature(secret, QString());
    return !computed.isEmpty() && SameText(computed, Signature);
}

bool CJWT::VerifySignature_PublicKey(const QString& publicKey) const {
    if (publicKey.isEmpty() || !IsRSA(HashAlgorithm) || !Header || !Payload || Signature.isEmpty())
        return false;
    // Any name other than RS512 that reached this line means RS256. The signature is decoded back
    // to bytes before it is checked.
    const auto digest = Named(HashAlgorithm, "RS512") ? modRSA::Digest::SHA512 : modRSA::Digest::SHA256;
    return modRSA::VerifyData(GetUnsignedToken().toUtf8(), modWeb::DecodeBase64URL(Signature), publicKey.toUtf8(),
                              digest)
        .Ok;
}

bool CJWT::VerifyTime(qint64 leeway, qint64 clockOffset) {
    if (!Payload)
        return false;
    // A missing or non-numeric exp stays 0 and takes the missing-expiration path. Example: exp
    // 1000, leeway 30, shifted clock at 1020 gives 1000 + 30 - 1020 = 10 > 0, so the time is
    // valid. At 1030 the result is 0 and the token counts as expired.
    double expiry = 0;
    const auto it = Payload->find("exp");
    if (it != Payload->end() && it->is_number())
        expiry = it->get<double>();
    if (!(expiry > 0)) {
        ErrorMessage = QStringLiteral("No expiration datetime found");
        return false;
    }
    const DateRef expires = modWeb::ConvertUnixTimestampToDate(expiry, 0);
    const DateRef now = modWeb::GetDateTimeUTC(clockOffset);
    if (expires->UnixSeconds() + double(leeway) - now->UnixSeconds() > 0)
        return true;
    ErrorMessage = QStringLiteral("Token expired on ") + expires->SQLDateTime();
    return false;
}
