#include "TextCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace TextCodec {

namespace {

// Stateless: a lone surrogate at the end of a text is an error of that text,
// not half a character kept for the next call.
constexpr QStringConverter::Flags kEncodeFlags = QStringConverter::Flag::Stateless;

// ---- Single-byte encodings in tables --------------------------------------------
//
// The two 8-bit encodings of the settings files are decoded and encoded here
// without the platform's general converter, which costs tens of milliseconds
// per megabyte. Both hold ASCII in their lower half; the tables give the upper
// half exactly as the platform's converters do (every byte defined).

constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

constexpr std::array<char16_t, 128> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

}  // namespace

struct SingleByteTable {
    const std::array<char16_t, 128>& high;
    // The upper half by character, sorted for a binary search.
    std::array<std::pair<char16_t, char>, 128> reverse;
    // The byte of each character U+0080..U+00FF (the umlauts of German
    // texts), 0 where the encoding lacks it: found without a search.
    std::array<char, 128> latin1;
};

namespace {

constexpr std::array<std::pair<char16_t, char>, 128> MakeReverse(const std::array<char16_t, 128>& high) {
    std::array<std::pair<char16_t, char>, 128> reverse{};
    for (size_t i = 0; i < high.size(); ++i) reverse[i] = {high[i], char(0x80 + i)};
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

constexpr std::array<char, 128> MakeLatin1(const std::array<char16_t, 128>& high) {
    std::array<char, 128> latin1{};
    for (size_t i = 0; i < high.size(); ++i) {
        if (high[i] >= 0x80 && high[i] <= 0xFF)
            latin1[high[i] - 0x80] = char(0x80 + i);
    }
    return latin1;
}

constexpr SingleByteTable kMacRoman{kMacRomanHigh, MakeReverse(kMacRomanHigh), MakeLatin1(kMacRomanHigh)};
constexpr SingleByteTable kWindows1252{kWindows1252High, MakeReverse(kWindows1252High),
                                       MakeLatin1(kWindows1252High)};

const SingleByteTable* TableFor(const char* encoding) {
    if (!encoding)
        return nullptr;
    if (qstricmp(encoding, "macintosh") == 0)
        return &kMacRoman;
    if (qstricmp(encoding, "windows-1252") == 0)
        return &kWindows1252;
    return nullptr;
}

QString DecodeTable(QByteArrayView bytes, const SingleByteTable& table) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = in[i];
        out[i] = byte < 0x80 ? char16_t(byte) : table.high[byte - 0x80];
    }
    return text;
}

// The same rule as the general path: a character the table lacks, a lone
// surrogate and a whole surrogate pair each become one replacement byte.
// False when one did.
bool EncodeTableInto(QByteArray& bytes, QStringView text, const SingleByteTable& table, char replacement) {
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* out = bytes.data() + start;
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    qsizetype written = 0;
    bool held = true;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        if (unit < 0x80) {
            out[written++] = char(unit);
            continue;
        }
        if (unit <= 0xFF && table.latin1[unit - 0x80] != 0) {
            out[written++] = table.latin1[unit - 0x80];
            continue;
        }
        const auto found = std::lower_bound(table.reverse.begin(), table.reverse.end(), unit,
                                            [](const std::pair<char16_t, char>& entry, char16_t key) {
                                                return entry.first < key;
                                            });
        if (found != table.reverse.end() && found->first == unit) {
            out[written++] = found->second;
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
            ++i;
        out[written++] = replacement;
        held = false;
    }
    if (written != size)
        bytes.truncate(start + written);
    return held;
}

QByteArray EncodeTable(QStringView text, const SingleByteTable& table, char replacement, bool& held) {
    QByteArray bytes;
    held = EncodeTableInto(bytes, text, table, replacement);
    return bytes;
}

}  // namespace

namespace {

bool IsSingleCodePoint(QStringView text) {
    return text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

// The slow path, only for texts holding unmappable characters: the text is
// halved until each part either encodes without error or is one code point,
// which then becomes the replacement. A few bad characters in a long text so
// cost a few converters per character, not one converter per character.
// False when a replacement was written.
bool EncodeParts(QByteArray& out, QStringView text, const QByteArray& encoding, char replacement) {
    if (text.isEmpty())
        return true;
    QStringEncoder encoder(encoding.constData(), kEncodeFlags);
    const QByteArray piece = encoder(text);
    if (!encoder.hasError() && !piece.isEmpty()) {
        out.append(piece);
        return true;
    }
    if (IsSingleCodePoint(text)) {
        out.append(replacement);
        return false;
    }
    qsizetype middle = text.size() / 2;
    if (text[middle].isLowSurrogate() && text[middle - 1].isHighSurrogate())
        ++middle;  // a surrogate pair stays together
    const bool first = EncodeParts(out, text.first(middle), encoding, replacement);
    return EncodeParts(out, text.sliced(middle), encoding, replacement) && first;
}

}  // namespace

bool IsKnown(const char* encoding) {
    if (TableFor(encoding))
        return true;
    return encoding && *encoding && QStringEncoder(encoding).isValid();
}

QByteArray Encode(const QString& text, const char* encoding, char replacement) {
    return Encoder(QByteArray(encoding), replacement)(text);
}

QString Decode(const QByteArray& bytes, const char* encoding) {
    if (const SingleByteTable* table = TableFor(encoding))
        return DecodeTable(bytes, *table);
    QStringDecoder decoder(encoding);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(bytes);
}

std::optional<QString> DecodeStrict(QByteArrayView bytes, const char* encoding) {
    // Every byte is defined in the table encodings.
    if (const SingleByteTable* table = TableFor(encoding))
        return DecodeTable(bytes, *table);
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

Encoder::Encoder(const QByteArray& encoding, char replacement)
    : esEncoding(encoding), ecReplacement(replacement), epTable(TableFor(encoding.constData())) {
    if (epTable)
        return;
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
    bool held = true;
    return Encode(text, held);
}

QByteArray Encoder::Encode(const QString& text, bool& held) {
    if (epTable)
        return EncodeTable(text, *epTable, ecReplacement, held);
    QByteArray bytes = (*eoEncoder)(text);
    if (!eoEncoder->hasError()) {
        held = true;
        return bytes;
    }
    // The error mark stays on a converter: a fresh one serves the next texts.
    MakeConverter();
    bytes.clear();
    bytes.reserve(text.size());
    held = EncodeParts(bytes, text, esEncoding, ecReplacement);
    return bytes;
}

bool Encoder::Append(QByteArray& bytes, const QString& text) {
    if (epTable)
        return EncodeTableInto(bytes, text, *epTable, ecReplacement);
    bool held = true;
    bytes.append(Encode(text, held));
    return held;
}

QStringList Encoder::Unheld(const QString& text) {
    QStringList unheld;
    QByteArray scratch;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, length);
        i += length - 1;
        scratch.truncate(0);
        if (!Append(scratch, one) && !unheld.contains(one))
            unheld << one;
    }
    return unheld;
}

Decoder::Decoder(const QByteArray& encoding) : esEncoding(encoding), epTable(TableFor(encoding.constData())) {
    ebUtf8 = !epTable && (!QStringDecoder(esEncoding.constData()).isValid() ||
                          QStringDecoder(esEncoding.constData()).name() == QByteArrayView("UTF-8"));
}

QString Decoder::operator()(QByteArrayView bytes) const {
    if (epTable)
        return DecodeTable(bytes, *epTable);
    // A piece of a file is text throughout: a U+FEFF it starts with is one
    // of its characters, not a byte order mark to drop.
    if (ebUtf8) {
        // fromUtf8 drops exactly one leading mark; it is given back.
        if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
            return QChar(0xFEFF) + QString::fromUtf8(bytes);
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(esEncoding.constData(), QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

}  // namespace TextCodec
