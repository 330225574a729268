#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/values/Color.h"
#include "core/values/Date.h"

// Conversions between single values and texts.
//
// Storage texts (names with "Alpha", modConvert.cpp) are what the settings,
// task and description files hold. They never depend on the user's locale:
// numbers use "." as the decimal point and no grouping, dates are
// "YYYYMMDD[ HHMMSS]", colours "RRGGBB". Every text written is read back to the
// same value. Readers never reject a text: what cannot be read gives false, 0,
// black, the zero date or the bytes described below.
//
// User texts (names with "Str", modConvertUser.cpp) are what users type or see:
// the system's separators and date order, German words. They use the separators
// and date order that modFormat learns from the system.
//
// All functions are free, keep no state and may be called from any thread
// (the user-text functions from the thread that owns the locale settings).
namespace modConvert {

// ---- Storage texts -------------------------------------------------------

// "1" for true, "0" for false.
QString BooleanToAlpha(bool value);
// True for "1", "true", "wahr" and "ja" (case and surrounding white space
// ignored); false for every other text, the empty one included.
bool AlphaToBoolean(const QString& text);

// Decimal digits, "-" before a negative value, no leading zeros or separators.
QString IntToAlpha(qint64 value);
// The leading number of the text ("." decimal point, exponent, "&h" hex),
// read exactly (every Int64 text gives its value, also beyond 2^53),
// truncated toward zero and clamped to the Int64 range; 0 when no number
// starts the text.
qint64 AlphaToInt(const QString& text);

// An integral value (inside the Int64 range) as its Int64 text; a value closer
// to zero than one millionth as "0"; otherwise the shortest text that reads
// back exactly, with "." as the decimal point and the exponent form for very
// large and very small values ("1e+19"). NaN gives "NaN", the infinities
// "INF" and "-INF" (which read back as 0).
QString FloatToAlpha(double value);
// The leading number of the text; 0 for the empty text or no number.
double AlphaToFloat(const QString& text);

// "YYYYMMDD" at midnight, "YYYYMMDD HHMMSS" otherwise (24-hour clock); nil,
// the zero date and every date up to 1904-01-01 00:00:00 give "". A year
// beyond 9999 stays whole (and does not read back).
QString DateTimeToAlpha(const Date& value);
QString DateTimeToAlpha(const DateRef& value);
// Reads "YYYYMMDD", "YYYYMMDD HHMMSS", "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (any
// one character between date and time, so also "T") and "YYYYMMDD HH:MM:SS".
// Fields out of range carry over (20210231 is 3 March 2021). "00000000",
// texts shorter than eight characters and texts whose date falls outside
// the years 1 to 9999 give the zero date. Always a new Date.
DateRef AlphaToDateTime(const QString& text);

// Red, green and blue as two upper-case hexadecimal digits each ("FF8000").
QString ColorToAlpha(const Color& value);
// Exactly six hexadecimal characters; any other length gives black. A pair
// that is not hexadecimal gives 0 for its component.
Color AlphaToColor(const QString& text);

// Two upper-case hexadecimal digits per byte; with spaced a blank between the
// pairs (none at the end).
QString BinaryToHexString(QByteArrayView bytes, bool spaced);
// Pairs of hexadecimal digits, blanks ignored; a single last digit is read
// alone; a pair that is not hexadecimal gives the byte 0.
QByteArray HexStringToBinary(const QString& text);

// ---- User texts ----------------------------------------------------------

// False for "0", "false", "nein" and "falsch" (case and surrounding white
// space ignored); true for every other text, the empty one included.
bool StrToBoolean(const QString& text);
// "Ja" / "Nein", or "ja" / "nein" when lower is true.
QString BooleanToStr(bool value, bool lower = false);

// Trims the text; the empty text gives defaultValue. Every thousands separator
// is removed, then the leading number is read and truncated (reading stops at
// the decimal separator). A text that is no number gives 0.
qint64 StrToInt(const QString& text, qint64 defaultValue);

// A number as users type it: the system's separators, a comma or point as
// decimal point where unambiguous, grade ranges ("2-3" is 2.5), "Fr." and a
// final "*" dropped, parentheses dropped. Text that looks like a date (two date
// separators in six or more characters) and text that is no number give 0.
double StrToFloat(const QString& text);

// A date as users type it: "heute", "gestern", "vorgestern", "morgen"; dates
// in the system's order with the date separator, completed against today in
// European order (missing month and year, two-digit years: 40..99 are 19xx,
// 1..39 and 100..999 are 2xxx); German month names ("17. Mai 2020").
// The empty text and unreadable text give the zero date. Always a new Date.
DateRef StrToDateTime(const QString& text);

}  // namespace modConvert
