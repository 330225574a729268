#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

// Small text operations shared by the whole program, and the folding of
// umlauts and accented letters to plain letters and back.
//
// Every operation is a free function without state and may run on any thread.
// Positions and lengths count characters; fields count from 1. "Equal",
// "ends with" and "found in" ignore letter case unless a function says it
// compares exactly. No function raises an error of its own.
namespace modStrings {

// ---------------------------------------------------------------------------
// Texts with an encoding mark
// ---------------------------------------------------------------------------

// Text as it arrives at a file or network edge: bytes plus the name of the
// encoding they are declared to be in ("UTF-8", "windows-1252", ...). An empty
// Encoding means "no mark": raw bytes of unknown encoding.
struct EncodedText {
    QByteArray Bytes;
    QByteArray Encoding;

    friend bool operator==(const EncodedText&, const EncodedText&) = default;
};

// True when both names denote the same encoding ("utf8" and "UTF-8" do). Two
// empty names are not the same encoding: an absent encoding matches nothing.
bool SameEncoding(const QByteArray& a, const QByteArray& b);

// ---------------------------------------------------------------------------
// List texts, counting, padding
// ---------------------------------------------------------------------------

// The list unchanged when the addition is empty, the addition alone when the
// list is empty, else list + separator + addition.
QString AddString(const QString& list, const QString& addition, const QString& separator);

// The number of positions at which the search text starts, overlapping
// occurrences included ("aa" occurs 3 times in "aaaa"), ignoring case. An empty
// search text matches at every position (the length of the text); an empty
// text gives 0.
qint64 CountString(const QString& text, const QString& search);

// The text when it has at least width characters (never cut). Otherwise the
// fill text once per missing character, in front of the text or, when behind is
// true, after it. A fill longer than one character makes the result longer than
// the width ("ab", "xy", 4, behind -> "abxyxy"); an empty fill changes nothing.
QString FillUpString(const QString& text, const QString& fill, qint64 width, bool behind);

// The text count times in a row; "" when count <= 0.
QString RepeatString(const QString& text, qint64 count);

// With trimFirst, white space at the end is removed first and the trimmed text
// is the basis of the result. Then one occurrence of the suffix at the end is
// cut off (case ignored). An empty suffix cuts nothing.
QString RemoveRightChar(const QString& text, const QString& suffix, bool trimFirst);

// Cuts the suffix off again and again while the text ends with it (case
// ignored); no trimming. An empty suffix leaves the text unchanged.
QString RemoveRightChars(const QString& text, const QString& suffix);

// Takes the first field off a delimited text. When the separator occurs (case
// ignored) at its first position, returns what stands before it and sets text
// to what follows the whole separator; otherwise returns the whole text and
// sets text to "". An empty separator is treated as not found.
QString RemoveFirstField(QString& text, const QString& separator);

// The text with the first occurrence of search (case ignored) replaced by
// replacement; unchanged when search does not occur. An empty search text
// matches at the start, so the replacement is put in front.
QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement);

// The default separator of NthFieldWrite: the control character with code 6.
inline QString DefaultFieldSeparator() {
    return QString(QChar(6));
}

// The text with field number `field` (from 1) set to value. Fields are cut at
// every occurrence of the separator (exact match); an empty separator means
// DefaultFieldSeparator(). Missing fields are added as empty fields. When the
// field already equals the value exactly (case and characters both count), the
// text comes back as it came in, without added fields. field <= 0 leaves the
// text unchanged.
QString NthFieldWrite(const QString& text, const QString& value, qint64 field,
                      const QString& separator = DefaultFieldSeparator());

// True only when an encoding is given, the text carries a mark, the mark is the
// same encoding and the bytes are valid data in it. False for unmarked text
// even when its bytes would be valid.
bool CheckEncoding(const EncodedText& text, const QByteArray& encoding);

// A text marked with `encoding` whose bytes are valid in it:
// - no (or an unknown) encoding: an empty, unmarked text;
// - unmarked text is taken as being in the encoding (bytes kept);
// - text marked with another encoding is converted (characters kept; those the
//   target cannot hold become "?", TextCodec's replacement, in every target);
// - what is then still invalid is replaced, one invalid byte at a time, by the
//   replacement text (encoded in the target), every valid character kept.
EncodedText ForceEncoding(const EncodedText& text, const QByteArray& encoding, const QString& replacement);

// The same for text already held as characters (the usual case inside the
// program): every character the encoding cannot hold, and every lone
// surrogate, is replaced by the replacement text. "" when no (or an unknown)
// encoding is given. Forcing to UTF-8 only removes broken surrogates.
QString ForceEncoding(const QString& text, const QByteArray& encoding, const QString& replacement);

// ---------------------------------------------------------------------------
// Umlaut and accent folding
// ---------------------------------------------------------------------------
//
// These work on the characters of the text as Windows-1252 holds them: the
// text is first normalised (composed form, so a decomposed "a" + U+0308 counts
// as "ä") and reduced to Windows-1252 characters; a character that the code
// page lacks becomes "?". Every non-empty result consists of Windows-1252
// characters only (WindowsLatin1Bytes() gives the bytes); an empty text comes
// back unchanged. Replacements compare exactly: small and capital letters
// differ.

// Replaces accented Latin letters by their base letters by a fixed table:
// small letters always, capitals only when `capitals` is set. Ligatures become
// one letter (æ -> a, œ -> o, Æ -> A, Œ -> O). Umlauts and ß are not touched.
// Ě, ĝ, Ĝ, ŝ, Ŝ, which Windows-1252 lacks, fold to E, g, G, s, S like the rest.
QString ReplaceEgus(const QString& text, bool capitals);

// Folds ä, ö, ü (and, with `capitals`, Ä, Ö, Ü) to "a", "o", "u" with
// `singleLetters`, otherwise to "ae", "oe", "ue" ("Ae", "Oe", "Ue" for
// capitals). With `accents`, the result then goes through ReplaceEgus with its
// capitals flag set (accented capitals such as É are always folded then). ß is
// never touched.
QString ReplaceUmlaute(const QString& text, bool accents, bool singleLetters, bool capitals);

// Turns "ae", "oe", "ue", "Ae", "Oe", "Ue", "AE", "OE", "UE" back into umlauts,
// except inside the letter groups "aue", "Aue", "AUE", "eue", "Eue", "EUE",
// "uell" and "duel" (exact case), where u and e do not stand for ü ("Feuerwehr",
// "Quelle" stay). Umlauts already present stay. Every U+0001 of the input is
// removed (it serves as the protection marker).
QString DecodeUmlaute(const QString& text);

// The text reduced to the characters of Windows-1252 (composed form, "?" for
// characters the code page lacks), as the folding routines convert it.
QString Windows1252Text(const QString& text);

// The Windows-1252 bytes of a text ("?" for characters the code page lacks),
// for callers that need the bytes of a folded result.
QByteArray WindowsLatin1Bytes(const QString& text);

}  // namespace modStrings
