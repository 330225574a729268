#include "TextCodec.h"

#include <QStringDecoder>

namespace TextCodec {

namespace {

// Stateless: a lone surrogate at the end of a text is an error of that text,
// not half a character kept for the next call.
constexpr QStringConverter::Flags kEncodeFlags = QStringConverter::Flag::Stateless;

bool IsSingleCodePoint(QStringView text) {
    return text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

// The slow path, only for texts holding unmappable characters: the text is
// halved until each part either encodes without error or is one code point,
// which then becomes the replacement. A few bad characters in a long text so
// cost a few converters per character, not one converter per character.
void EncodeParts(QByteArray& out, QStringView text, const QByteArray& encoding, char replacement) {
    if (text.isEmpty())
        return;
    QStringEncoder encoder(encoding.constData(), kEncodeFlags);
    const QByteArray piece = encoder(text);
    if (!encoder.hasError() && !piece.isEmpty()) {
        out.append(piece);
        return;
    }
    if (IsSingleCodePoint(text)) {
        out.append(replacement);
        return;
    }
    qsizetype middle = text.size() / 2;
    if (text[middle].isLowSurrogate() && text[middle - 1].isHighSurrogate())
        ++middle;  // a surrogate pair stays together
    EncodeParts(out, text.first(middle), encoding, replacement);
    EncodeParts(out, text.sliced(middle), encoding, replacement);
}

}  // namespace

bool IsKnown(const char* encoding) {
    return encoding && *encoding && QStringEncoder(encoding).isValid();
}

QByteArray Encode(const QString& text, const char* encoding, char replacement) {
    return Encoder(QByteArray(encoding), replacement)(text);
}

QString Decode(const QByteArray& bytes, const char* encoding) {
    QStringDecoder decoder(encoding);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(bytes);
}

std::optional<QString> DecodeStrict(QByteArrayView bytes, const char* encoding) {
    // Stateless, so a sequence cut off at the end counts as invalid.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool IsValid(QByteArrayView bytes, const char* encoding) { return DecodeStrict(bytes, encoding).has_value(); }

Encoder::Encoder(const QByteArray& encoding, char replacement) : esEncoding(encoding), ecReplacement(replacement) {
    MakeConverter();
    // An empty name would open the platform's default converter: it counts as
    // unknown, like every name the platform does not know.
    if (esEncoding.isEmpty() || !eoEncoder->isValid()) {
        esEncoding = QByteArrayLiteral("UTF-8");
        MakeConverter();
    }
}

void Encoder::MakeConverter() {
    // emplace, not assignment: see the class comment.
    eoEncoder.emplace(esEncoding.constData(), kEncodeFlags);
}

QByteArray Encoder::operator()(const QString& text) {
    QByteArray bytes = (*eoEncoder)(text);
    if (!eoEncoder->hasError())
        return bytes;
    // The error mark stays on a converter: a fresh one serves the next texts.
    MakeConverter();
    bytes.clear();
    bytes.reserve(text.size());
    EncodeParts(bytes, text, esEncoding, ecReplacement);
    return bytes;
}

}  // namespace TextCodec
