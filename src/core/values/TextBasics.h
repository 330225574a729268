#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Text helpers that the value lists and the text modules share. Internal to
// core: program code uses them through modStrings, modDecode and modFormat,
// whose contracts these are (the value lists sit below the text modules and
// cannot call them, so the one implementation lives here).
//
// Free functions without state; safe on any thread; none raises an error.
namespace TextBasics {

// ---- Fields -------------------------------------------------------------------

// Splits at the first occurrence of the separator (compared with `cs`):
// returns what stands before it and sets rest to what follows the whole
// separator. Without the separator (or with an empty one) returns the whole
// text and sets rest to "". text and rest may be the same string.
QString SplitFirstField(const QString& text, QString& rest, const QString& separator, Qt::CaseSensitivity cs);

// modStrings::RemoveFirstField: SplitFirstField ignoring case, the rest put
// back into text.
QString RemoveFirstField(QString& text, const QString& separator);

// modStrings::RemoveRightChar: with trimFirst, white space at the end is
// removed first; then one occurrence of the suffix at the end is cut off
// (case ignored). An empty suffix cuts nothing.
QString RemoveRightChar(const QString& text, const QString& suffix, bool trimFirst);

// ---- Line-end escaping of single-line values ----------------------------------------

// The escape that stands for exactly one line end in a stored value.
inline constexpr char16_t kLineEndEscape[] = u"%0D%0A";

// The line end of the platform's own text files ("\r\n" on Windows, "\n"
// elsewhere).
QString NativeLineEnd();

// Every line end (CR LF as one, a lone CR, a lone LF) replaced by "%0D%0A".
QString Text_Encode(const QString& text);

// Every "%0D%0A" (letters in any case) replaced by NativeLineEnd().
QString Text_Decode(const QString& text);

// ---- Windows-1252 text and folding -------------------------------------------------

// The text in composed form (NFC), reduced to the characters of Windows-1252;
// every other character (a surrogate pair counts as one) becomes "?".
QString Windows1252Text(const QString& text);

// The Windows-1252 bytes of Windows1252Text(text); a byte the code page leaves
// undefined stands for its Latin-1 character.
QByteArray Windows1252Bytes(const QString& text);

// Replaces accented Latin letters by their base letters by the fixed 63-row
// table (ligatures to one letter: æ -> a, Œ -> O): small letters always,
// capitals only with `capitals`. Umlauts and ß are not in the table. Works on
// the characters as given (no normalisation, no reduction).
void FoldAccents(QString& text, bool capitals);

// Folds ä, ö, ü (and, with `capitals`, Ä, Ö, Ü) to a, o, u with singleLetters,
// else to ae, oe, ue (Ae, Oe, Ue). ß is not touched.
void FoldUmlauts(QString& text, bool singleLetters, bool capitals);

// The sort mode that -1 stands for.
inline constexpr qint64 kDefaultSortMode = 1;

// modFormat.Format_StringSortValue: "" for "", the text itself for mode 0;
// mode 1 lower case with umlauts as single letters and accents folded, mode 2
// the same with umlauts as two letters, other modes the text; in every mode
// but 0 then Windows1252Text with "ß" as "ss". -1 means kDefaultSortMode.
QString StringSortValue(const QString& text, qint64 mode);

}  // namespace TextBasics
