/*
 * Carries out the shared text helpers: joining lists, counting and cutting suffixes while ignoring
 * case, padding, writing fields, and checking or forcing encodings. The encoding functions go
 * through three local wrappers around TextCodec: a strict decode that reports invalid bytes, an
 * encode that puts "?" for characters it cannot hold, and a lookup of known names. The byte form
 * of ForceEncoding first relabels or converts, then checks with CheckEncoding, and rebuilds byte
 * by byte only when that check fails. The character form tries a whole round trip before testing
 * each character alone.
 */
#include "core/text/modStrings.h"

#include <QStringDecoder>
#include <QStringList>

#include "core/values/TextBasics.h"
#include "core/values/TextCodec.h"

namespace modStrings {

namespace {

// Decodes bytes in the named encoding. Returns false when the bytes are not
// valid data in it.
bool decodeStrict(const QByteArray& encoding, QByteArrayView bytes, QString* out = nullptr) {
    // DecodeStrict gives no value for invalid bytes; out may be null when only validity matters,
    // as in CheckEncoding.
    std::optional<QString> text = TextCodec::DecodeStrict(bytes, encoding.constData());
    if (!text)
        return false;
    if (out)
        *out = std::move(*text);
    return true;
}

// Characters the encoding cannot hold become "?", as everywhere the program
// writes text.
QByteArray encodeWith(const QByteArray& encoding, const QString& text) {
    return TextCodec::Encode(text, encoding.constData());
}

bool knownEncoding(const QByteArray& encoding) {
    return TextCodec::IsKnown(encoding.constData());
}

}  // namespace

bool SameEncoding(const QByteArray& a, const QByteArray& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    // Comparing the names Qt's decoders report lets aliases such as "utf8" and "UTF-8" resolve to
    // one name; when Qt knows neither or only one of them, the raw names are compared ignoring
    // case.
    QStringDecoder da(a.constData());
    QStringDecoder db(b.constData());
    if (da.isValid() && db.isValid()) {
        return qstricmp(da.name(), db.name()) == 0;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString AddString(const QString& list, const QString& addition, const QString& separator) {
    if (addition.isEmpty()) {
        return list;
    }
    if (list.isEmpty()) {
        return addition;
    }
    return list + separator + addition;
}

qint64 CountString(const QString& text, const QString& search) {
    if (text.isEmpty()) {
        return 0;
    }
    if (search.isEmpty()) {
        return text.size();
    }
    qint64 count = 0;
    const QStringView view(text);
    // Advancing one position instead of past each match counts overlapping occurrences: "aa" in
    // "aaaa" matches at 0, 1 and 2, giving 3.
    for (qsizetype p = 0; p + search.size() <= view.size(); ++p) {
        if (view.mid(p, search.size()).compare(search, Qt::CaseInsensitive) == 0) {
            ++count;
        }
    }
    return count;
}

QString RepeatString(const QString& text, qint64 count) {
    if (count <= 0 || text.isEmpty()) {
        return QString();
    }
    return text.repeated(static_cast<qsizetype>(count));
}

QString FillUpString(const QString& text, const QString& fill, qint64 width, bool behind) {
    // Example: text "ab" and width 4 give missing 2, so fill "xy" is repeated twice to "xyxy" and
    // the result is six characters long.
    const qint64 missing = width - text.size();
    if (missing <= 0 || fill.isEmpty()) {
        return text;
    }
    const QString padding = RepeatString(fill, missing);
    return behind ? text + padding : padding + text;
}

QString RemoveRightChar(const QString& text, const QString& suffix, bool trimFirst) {
    return TextBasics::RemoveRightChar(text, suffix, trimFirst);
}

QString RemoveRightChars(const QString& text, const QString& suffix) {
    if (suffix.isEmpty()) {
        return text;
    }
    QString result = text;
    // Each pass shortens the text by the non-empty suffix, so the loop ends; "abXX" with suffix
    // "x" gives "ab".
    while (result.endsWith(suffix, Qt::CaseInsensitive)) {
        result.chop(suffix.size());
    }
    return result;
}

QString RemoveFirstField(QString& text, const QString& separator) {
    return TextBasics::RemoveFirstField(text, separator);
}

QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement) {
    const qsizetype at = text.indexOf(search, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return text;
    }
    QString result = text;
    result.replace(at, search.size(), replacement);
    return result;
}

QString NthFieldWrite(const QString& text, const QString& value, qint64 field, const QString& separator) {
    if (field <= 0) {
        return text;
    }
    const QString sep = separator.isEmpty() ? DefaultFieldSeparator() : separator;
    // KeepEmptyParts preserves field positions: "a||c" split at "|" gives three fields, so field 3
    // stays "c".
    QStringList fields = text.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
    // A field number far beyond the text only matters when the value differs;
    // test that before building the empty fields.
    if (field > fields.size()) {
        // Example: text "a", field 5, value "": the missing field would be empty anyway, so the
        // text comes back without four added separators.
        if (value.isEmpty()) {
            return text;
        }
        while (fields.size() < field) {
            fields.append(QString());
        }
    }
    QString& target = fields[static_cast<qsizetype>(field - 1)];
    // Returning the input rather than the joined fields keeps it exactly as it came, including its
    // field count; the comparison is case-sensitive.
    if (target == value) {
        return text;
    }
    target = value;
    return fields.join(sep);
}

bool CheckEncoding(const EncodedText& text, const QByteArray& encoding) {
    if (encoding.isEmpty() || text.Encoding.isEmpty() || !SameEncoding(text.Encoding, encoding)) {
        return false;
    }
    return decodeStrict(encoding, text.Bytes);
}

EncodedText ForceEncoding(const EncodedText& text, const QByteArray& encoding, const QString& replacement) {
    if (!knownEncoding(encoding)) {
        return EncodedText();
    }
    EncodedText marked{text.Bytes, encoding};
    // Converts only when the source mark is present, differs from the target and is known; an
    // unknown mark is handled like no mark, so its bytes are kept and checked in the target.
    if (!text.Encoding.isEmpty() && !SameEncoding(text.Encoding, encoding) && knownEncoding(text.Encoding)) {
        // Characters kept, bytes re-encoded; what the source itself holds
        // invalid becomes U+FFFD on the way.
        marked.Bytes = encodeWith(encoding, TextCodec::Decode(text.Bytes, text.Encoding.constData()));
    }
    if (CheckEncoding(marked, encoding)) {
        return marked;
    }

    // Rebuild: keep each valid character (the shortest run of up to four bytes
    // that decodes on its own), put the replacement in for each byte that
    // starts no valid character.
    const QByteArray replacementBytes = encodeWith(encoding, replacement);
    const QByteArray& bytes = marked.Bytes;
    EncodedText result{QByteArray(), encoding};
    result.Bytes.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype taken = 0;
        // The shortest run of one to four bytes that decodes is taken. A byte that starts no such
        // run is replaced and skipped alone, so the scan picks up again at the next byte. In
        // UTF-8, C3 A4 FF keeps "ä" as two bytes and replaces FF.
        for (qsizetype len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
            QString decoded;
            // A run must decode to at least one character to count as taken.
            if (decodeStrict(encoding, QByteArrayView(bytes).sliced(i, len), &decoded) && !decoded.isEmpty()) {
                taken = len;
                break;
            }
        }
        if (taken > 0) {
            result.Bytes.append(bytes.constData() + i, taken);
            i += taken;
        } else {
            result.Bytes.append(replacementBytes);
            ++i;
        }
    }
    return result;
}

QString ForceEncoding(const QString& text, const QByteArray& encoding, const QString& replacement) {
    if (!knownEncoding(encoding)) {
        return QString();
    }
    // Fast path: the whole text survives a round trip through the encoding.
    if (text.isValidUtf16()) {
        QString back;
        if (decodeStrict(encoding, encodeWith(encoding, text), &back) && back == text) {
            return text;
        }
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString one;
        // A well-formed surrogate pair is tested as one character and both units are consumed; a
        // lone surrogate gets the replacement without being encoded.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            one = text.mid(i, 2);
            ++i;
        } else if (c.isSurrogate()) {
            result += replacement;
            continue;
        } else {
            one = QString(c);
        }
        QString back;
        // An unholdable character is encoded as "?", which decodes back as "?" rather than the
        // original, so the comparison catches it; a real "?" survives the round trip and is kept.
        if (decodeStrict(encoding, encodeWith(encoding, one), &back) && back == one) {
            result += one;
        } else {
            result += replacement;
        }
    }
    return result;
}

}  // namespace modStrings
