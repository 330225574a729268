#include "core/values/TextBasics.h"

#include <QHash>
#include <QStringDecoder>
#include <array>
#include <iterator>

namespace TextBasics {

namespace {

// The Windows-1252 code page as learned from the platform's decoder: which
// character each byte stands for, and back.
struct CodePage1252 {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, uchar> fromUnicode;

    CodePage1252() {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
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

const CodePage1252& CodePage() {
    static const CodePage1252 page;
    return page;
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
// not in Windows-1252; callers fold before the reduction to the code page, so
// they too become their base letter.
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

QHash<char16_t, QChar> FoldMap(bool capitals) {
    QHash<char16_t, QChar> map;
    for (const FoldRow& row : kFoldTable) {
        if (capitals || !row.capital)
            map.insert(row.letter, QLatin1Char(row.base));
    }
    return map;
}

}  // namespace

// ---- Fields -------------------------------------------------------------------

QString SplitFirstField(const QString& text, QString& rest, const QString& separator, Qt::CaseSensitivity cs) {
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator, 0, cs);
    // Copies first: the caller may pass the same string as text and rest.
    if (p < 0) {
        QString whole = text;
        rest.clear();
        return whole;
    }
    QString field = text.left(p);
    rest = text.mid(p + separator.size());
    return field;
}

QString RemoveFirstField(QString& text, const QString& separator) {
    return SplitFirstField(text, text, separator, Qt::CaseInsensitive);
}

QString RemoveRightChar(const QString& text, const QString& suffix, bool trimFirst) {
    QString result = text;
    if (trimFirst) {
        qsizetype end = result.size();
        while (end > 0 && result.at(end - 1).isSpace())
            --end;
        result.truncate(end);
    }
    if (!suffix.isEmpty() && result.endsWith(suffix, Qt::CaseInsensitive))
        result.chop(suffix.size());
    return result;
}

// ---- Line-end escaping of single-line values ----------------------------------------

QString NativeLineEnd() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString Text_Encode(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    const QStringView escape(kLineEndEscape);
    QString result;
    result.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR LF is one line end.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += escape;
        } else if (c == u'\n') {
            result += escape;
        } else {
            result += c;
        }
    }
    return result;
}

QString Text_Decode(const QString& text) {
    const QStringView escape(kLineEndEscape);
    if (!text.contains(escape, Qt::CaseInsensitive))
        return text;
    QString result = text;
    result.replace(escape.toString(), NativeLineEnd(), Qt::CaseInsensitive);
    return result;
}

// ---- Windows-1252 text and folding -------------------------------------------------

QString Windows1252Text(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const CodePage1252& page = CodePage();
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

QByteArray Windows1252Bytes(const QString& text) {
    const QString reduced = Windows1252Text(text);
    const CodePage1252& page = CodePage();
    QByteArray bytes;
    bytes.reserve(reduced.size());
    for (const QChar c : reduced)
        bytes.append(static_cast<char>(c.unicode() < 0x80 ? c.unicode() : page.fromUnicode.value(c.unicode())));
    return bytes;
}

void FoldAccents(QString& text, bool capitals) {
    // No row puts in a letter that another row searches for (each puts in an
    // ASCII letter), so one pass with a map gives the same text as the rows in
    // turn.
    static const QHash<char16_t, QChar> small = FoldMap(false);
    static const QHash<char16_t, QChar> all = FoldMap(true);
    const QHash<char16_t, QChar>& map = capitals ? all : small;
    for (QChar& c : text) {
        if (c.unicode() >= 0x80) {
            const auto it = map.constFind(c.unicode());
            if (it != map.constEnd())
                c = it.value();
        }
    }
}

void FoldUmlauts(QString& text, bool singleLetters, bool capitals) {
    if (singleLetters) {
        text.replace(u'ä', u'a').replace(u'ö', u'o').replace(u'ü', u'u');
        if (capitals)
            text.replace(u'Ä', u'A').replace(u'Ö', u'O').replace(u'Ü', u'U');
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

QString StringSortValue(const QString& text, qint64 mode) {
    if (text.isEmpty())
        return QString();
    if (mode == -1)
        mode = kDefaultSortMode;
    if (mode == 0)
        return text;
    QString key = text;
    if (mode == 1 || mode == 2) {
        // Umlauts and accents touch disjoint letters, and the reduction to the
        // code page only makes "?" of letters it lacks, which no step searches
        // for; so folding before the reduction gives the same key and lets the
        // letters the code page lacks (Ě, ĝ, ...) fold as well.
        key = key.toLower().normalized(QString::NormalizationForm_C);
        FoldUmlauts(key, mode == 1, false);
        FoldAccents(key, true);
    }
    key = Windows1252Text(key);
    key.replace(u'ß', QStringLiteral("ss"));
    return key;
}

}  // namespace TextBasics
