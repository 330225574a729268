#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextCodec {

QByteArray Encode(const QString& text, const char* encoding, char replacement) {
    QStringEncoder encoder(encoding);
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringEncoder::Utf8);
    QByteArray bytes = encoder(text);
    if (!encoder.hasError())
        return bytes;

    // Slow path, only for texts holding unmappable characters: encode one code
    // point at a time and put the replacement where the codec failed.
    bytes.clear();
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        QStringEncoder single(encoding);
        if (!single.isValid())
            single = QStringEncoder(QStringEncoder::Utf8);
        const QByteArray piece = single(QStringView(text).mid(i, length));
        if (single.hasError() || piece.isEmpty())
            bytes.append(replacement);
        else
            bytes.append(piece);
        i += length - 1;
    }
    return bytes;
}

QString Decode(const QByteArray& bytes, const char* encoding) {
    QStringDecoder decoder(encoding);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(bytes);
}

bool IsValid(const QByteArray& bytes, const char* encoding) {
    // Stateless, so a sequence cut off at the end counts as invalid.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

}  // namespace TextCodec
