// Umlaut and accent folding of modStrings.
//
// The folding is defined on Windows-1252 text, where every letter concerned is
// one byte and replacements compare byte for byte. Inside, text is held as
// characters; "converting to Windows-1252" here means reducing the text to the
// characters the code page holds ("?" for the others). Since the code page maps
// each of its characters to exactly one byte, exact character replacement on
// the reduced text gives the same text as byte replacement on its bytes.

#include <QHash>
#include <QStringDecoder>
#include <array>

#include "core/text/modStrings.h"

namespace modStrings {

namespace {

// The Windows-1252 code page as learned from the platform's decoder: which
// character each byte stands for, and back.
struct CodePage1252 {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, uchar> fromUnicode;

    CodePage1252() {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b) {
            all[b] = static_cast<char>(b);
        }
        QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
        const QString chars = decoder.isValid() ? decoder.decode(all) : QString();
        for (int b = 0; b < 256; ++b) {
            // Without the platform's table (or where it maps a byte to several
            // or no characters) fall back to the Latin-1 identity.
            const char16_t c = chars.size() == 256 ? chars.at(b).unicode() : static_cast<char16_t>(b);
            toUnicode[static_cast<size_t>(b)] = (c == 0xFFFD) ? static_cast<char16_t>(b) : c;
            fromUnicode.insert(toUnicode[static_cast<size_t>(b)], static_cast<uchar>(b));
        }
    }

    bool holds(char16_t c) const { return c < 0x80 || fromUnicode.contains(c); }
};

const CodePage1252& codePage() {
    static const CodePage1252 page;
    return page;
}

// The text in composed form, reduced to the characters of Windows-1252; every
// other character (a surrogate pair counts as one) becomes "?".
QString toWindows1252(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const CodePage1252& page = codePage();
    QString result;
    result.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate()) {
            ++i;
            result += QLatin1Char('?');
        } else if (page.holds(c.unicode())) {
            result += c;
        } else {
            result += QLatin1Char('?');
        }
    }
    return result;
}

// One row of the accent fold: the letter, its base letter, and whether it is a
// capital (such rows run only with the capitals flag).
struct FoldRow {
    char16_t letter;
    char base;
    bool capital;
};

// The fold table in its order of groups a, c, e, g, n, o, s, u, i, y, z, small
// letters before capitals. Ligatures become one letter. Ě, ĝ, Ĝ, ŝ and Ŝ are
// not in Windows-1252; they are folded before the reduction to the code page,
// so they too become their base letter.
constexpr FoldRow kFoldTable[] = {
    {u'â', 'a', false}, {u'ã', 'a', false}, {u'á', 'a', false}, {u'à', 'a', false}, {u'å', 'a', false},
    {u'æ', 'a', false}, {u'Â', 'A', true},  {u'Ã', 'A', true},  {u'Á', 'A', true},  {u'À', 'A', true},
    {u'Å', 'A', true},  {u'Æ', 'A', true},  {u'ç', 'c', false}, {u'Ç', 'C', true},  {u'é', 'e', false},
    {u'è', 'e', false}, {u'ê', 'e', false}, {u'ë', 'e', false}, {u'É', 'E', true},  {u'È', 'E', true},
    {u'Ê', 'E', true},  {u'Ě', 'E', true},  {u'Ë', 'E', true},  {u'ĝ', 'g', false}, {u'Ĝ', 'G', true},
    {u'ñ', 'n', false}, {u'Ñ', 'N', true},  {u'õ', 'o', false}, {u'ô', 'o', false}, {u'ó', 'o', false},
    {u'ò', 'o', false}, {u'ø', 'o', false}, {u'œ', 'o', false}, {u'Õ', 'O', true},  {u'Ô', 'O', true},
    {u'Ó', 'O', true},  {u'Ò', 'O', true},  {u'Ø', 'O', true},  {u'Œ', 'O', true},  {u'š', 's', false},
    {u'ŝ', 's', false}, {u'Š', 'S', true},  {u'Ŝ', 'S', true},  {u'û', 'u', false}, {u'ú', 'u', false},
    {u'ù', 'u', false}, {u'Û', 'U', true},  {u'Ú', 'U', true},  {u'Ù', 'U', true},  {u'î', 'i', false},
    {u'í', 'i', false}, {u'ì', 'i', false}, {u'ï', 'i', false}, {u'Î', 'I', true},  {u'Í', 'I', true},
    {u'Ì', 'I', true},  {u'Ï', 'I', true},  {u'ý', 'y', false}, {u'ÿ', 'y', false}, {u'Ý', 'Y', true},
    {u'Ÿ', 'Y', true},  {u'ž', 'z', false}, {u'Ž', 'Z', true},
};
static_assert(std::size(kFoldTable) == 63, "the fold table has 63 rows");

// No row puts in a letter that another row searches for (each puts in an ASCII
// letter), so one pass with a map gives the same text as the rows in turn.
void foldAccents(QString& text, bool capitals) {
    static const QHash<char16_t, QChar> small = [] {
        QHash<char16_t, QChar> map;
        for (const FoldRow& row : kFoldTable) {
            if (!row.capital) {
                map.insert(row.letter, QLatin1Char(row.base));
            }
        }
        return map;
    }();
    static const QHash<char16_t, QChar> all = [] {
        QHash<char16_t, QChar> map;
        for (const FoldRow& row : kFoldTable) {
            map.insert(row.letter, QLatin1Char(row.base));
        }
        return map;
    }();
    const QHash<char16_t, QChar>& map = capitals ? all : small;
    for (QChar& c : text) {
        if (c.unicode() >= 0x80) {
            const auto it = map.constFind(c.unicode());
            if (it != map.constEnd()) {
                c = it.value();
            }
        }
    }
}

void foldUmlauts(QString& text, bool singleLetters, bool capitals) {
    if (singleLetters) {
        text.replace(u'ä', u'a').replace(u'ö', u'o').replace(u'ü', u'u');
        if (capitals) {
            text.replace(u'Ä', u'A').replace(u'Ö', u'O').replace(u'Ü', u'U');
        }
    } else {
        text.replace(u'ä', QStringLiteral("ae"))
            .replace(u'ö', QStringLiteral("oe"))
            .replace(u'ü', QStringLiteral("ue"));
        if (capitals) {
            text.replace(u'Ä', QStringLiteral("Ae"))
                .replace(u'Ö', QStringLiteral("Oe"))
                .replace(u'Ü', QStringLiteral("Ue"));
        }
    }
}

constexpr QChar kMarker(0x0001);

}  // namespace

QString Windows1252Text(const QString& text) {
    return toWindows1252(text);
}

QByteArray WindowsLatin1Bytes(const QString& text) {
    const QString reduced = toWindows1252(text);
    const CodePage1252& page = codePage();
    QByteArray bytes;
    bytes.reserve(reduced.size());
    for (const QChar c : reduced) {
        bytes.append(static_cast<char>(c.unicode() < 0x80 ? c.unicode() : page.fromUnicode.value(c.unicode())));
    }
    return bytes;
}

QString ReplaceEgus(const QString& text, bool capitals) {
    if (text.isEmpty()) {
        return text;
    }
    QString result = text.normalized(QString::NormalizationForm_C);
    foldAccents(result, capitals);
    return toWindows1252(result);
}

QString ReplaceUmlaute(const QString& text, bool accents, bool singleLetters, bool capitals) {
    if (text.isEmpty()) {
        return text;
    }
    // Umlauts and accents touch disjoint letters, and the reduction to the code
    // page only turns letters it lacks into "?", which no step searches for;
    // so folding before the reduction gives the same text, and lets the
    // letters the code page lacks (Ě, ĝ, ...) fold as well.
    QString result = text.normalized(QString::NormalizationForm_C);
    foldUmlauts(result, singleLetters, capitals);
    if (accents) {
        foldAccents(result, true);
    }
    return toWindows1252(result);
}

QString DecodeUmlaute(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    // Groups in which u and e do not stand for ü, protected by the marker in
    // this order, exact case. "uell" goes before "duel", so "Duell" is caught
    // by the first and "duel" only catches a "duel" without a second l.
    static const struct {
        const char16_t* group;
        const char16_t* protectedForm;
    } kGroups[] = {
        {u"aue", u"au\u0001e"}, {u"Aue", u"Au\u0001e"}, {u"AUE", u"AU\u0001E"},   {u"eue", u"eu\u0001e"},
        {u"Eue", u"Eu\u0001e"}, {u"EUE", u"EU\u0001E"}, {u"uell", u"u\u0001ell"}, {u"duel", u"du\u0001el"},
    };
    QString result = text;
    for (const auto& g : kGroups) {
        result.replace(QString::fromUtf16(g.group), QString::fromUtf16(g.protectedForm), Qt::CaseSensitive);
    }
    result = toWindows1252(result);

    static const struct {
        const char16_t* pair;
        char16_t umlaut;
    } kPairs[] = {
        {u"ae", u'ä'}, {u"oe", u'ö'}, {u"ue", u'ü'}, {u"Ae", u'Ä'}, {u"Oe", u'Ö'},
        {u"Ue", u'Ü'}, {u"AE", u'Ä'}, {u"OE", u'Ö'}, {u"UE", u'Ü'},
    };
    for (const auto& p : kPairs) {
        result.replace(QString::fromUtf16(p.pair), QString(QChar(p.umlaut)), Qt::CaseSensitive);
    }
    result.remove(kMarker);
    return result;
}

}  // namespace modStrings
