#pragma once

#include <QString>
#include <QtGlobal>

// How the user's system writes dates, times and numbers, learned once per
// process, and the German display forms built on it: numbers, file sizes and
// sort keys of texts. (The date texts built on the same separators live in
// modFormat's date-formatting file.)
//
// The system is Environment::Locale(). Each learned value is kept for the life
// of the process once found; a value that could not be found (an empty date or
// time separator, an empty date mask) is looked for again at the next call.
// All functions are safe to call from any thread at the same time; after the
// first successful read a getter costs an atomic load and a copy.
namespace modFormat {

// Sort-key mode used when a caller passes -1.
inline constexpr qint64 Format_StringSortType = 1;

// ".", "/" or "-": the character that occurs exactly twice in the system's
// short date of today (tested in that order); "" when none does.
QString Format_Separator_Date();

// ":" or "-": the character that occurs exactly twice in the system's long time
// of now; "" when none does.
QString Format_Separator_Time();

// The system's decimal separator, one character, never empty.
QString Format_Separator_Dezimal();

// The system's thousands separator, one character, never empty: "'" when the
// system writes 1000 without a grouping character.
QString Format_Separator_Thousand();

// The mask of the system's short date, made of "D", "DD", "M", "MM", "YY",
// "YYYY" joined by the date separator in the order the short date shows them
// ("DD.MM.YY", "M/D/YY", "YYYY-MM-DD"). "" or a partial mask when the short
// date does not reveal it (a year in the middle, a month at the end).
QString Format_Mask_Date();

// True when the date mask starts with the day and ends with the year; false
// when the mask was not found.
bool Format_Mask_DateIsEuropean();

// The number as display text in the system's separators.
// decimals > 0: exactly that many decimals. decimals < 0: at most |decimals|,
// trailing zeros and a bare separator dropped (a whole value gets none).
// decimals 0: rounded to a whole number (halves away from zero).
// Codes: 10 means -1, 12 means 1, 13/14/15 mean 2, 18 means 3.
// grouped: the thousands separator groups the integer digits when the absolute
// value (rounded when decimals is 0, otherwise as given) is 1000 or more.
// A minus sign only for a negative number that does not show as zero.
// |decimals| above 100 is taken as 100.
QString Format_Float(double value, qint64 decimals, bool grouped);

// Below 1000 bytes "<n> Bytes"; otherwise one decimal in KB, MB or GB (1024
// steps, a unit as soon as the value in the smaller unit reaches 1000; GB is the
// largest). A trailing ".0" is dropped ("1 KB"); a comma decimal stays
// ("1,0 KB").
QString Format_Filesize(quint64 bytes);

// The sort key of a text. Mode 0: the text itself. Mode 1 (and -1): lower
// case, accents folded, umlauts to their base letter ("ä" -> "a"). Mode 2:
// lower case, accents folded, umlauts as two letters ("ä" -> "ae"). Other
// modes: the text as it is. In every mode but 0 the key is then reduced to
// Windows-1252 characters and "ß" becomes "ss". "" gives "". Equal texts give
// equal keys.
QString Format_StringSortValue(const QString& text, qint64 mode);

// Forgets every learned separator and the date mask, so that a locale pinned
// afterwards (tests) takes effect. Not to be called while another thread uses
// this module.
void Format_ResetLearned();

}  // namespace modFormat
