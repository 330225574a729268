#pragma once

#include <QString>
#include <QtGlobal>

#include "core/values/Date.h"

// Normalised keys and new unique keys.
//
// A normalised key is upper case, without blanks, punctuation, quotes or line
// ends, with the umlauts spelt out (Ä -> AE) and ß as SS. A new key consists of
// upper-case letters and digits only, so it can stand in a file name or a
// settings key; two keys made in one run are never equal (a process-wide
// counter, raised atomically, ends every key), and keys of two runs differ as
// far as their random codes do.
//
// All functions are safe to call from any thread.
namespace modKeys {

// Longest normalised key that Key_Generate returns.
inline constexpr int kMaxKeyLength = 64;
// A new key is cut to this many characters before its final cleaning.
inline constexpr int kMaxNewKeyLength = 20;

// One digit of the key alphabet: 10..35 give "A".."Z"; with lowerCase
// 36..61 give "a".."z". Every other code (0..9 and codes above the alphabet)
// gives its decimal text, so it may take more than one character ("36").
// A negative code counts as its absolute value (-11 gives "B").
QString Key_Code(qint64 code, bool lowerCase);

// The normalised key of the text, at most kMaxKeyLength characters:
//  1. a text holding both "[" and "]" (anywhere) counts as empty;
//  2. " ", ".", ",", ":", ";", "/", "|", "\" and "'" are removed;
//  3. the rest is upper-cased and cleaned by Key_Trim (not strict).
// When the text is empty, or nothing is left of it, a new unique key is made
// instead (Key_New at the current local time): the result is never empty.
QString Key_Generate(const QString& text = QString());

// The cleaning of a key text:
//  line ends and blanks removed, white space (and U+00A0) removed everywhere,
//  the quotes ´ ` ‘ ’ ' " removed, umlauts spelt out (ä -> ae, Ä -> Ae),
//  upper-cased, "/", "\" and "|" removed, ß -> "ss"; when strict also "!",
//  "%", "§" and "-" removed. A text of white space only gives "".
QString Key_Trim(const QString& text, bool strict);

// A new key at the given local date and time, from the given three random
// codes (each 0..35) and counter value, without touching any state:
// year - 2005, the week letter ("A" + round(WeekOfYear / 2.12)), month, day,
// hour, minute / 2.12 and second / 2.12 (fraction cut off), the random codes
// and the counter, each by Key_Code without lower case; cut to
// kMaxNewKeyLength characters and upper-cased.
// Example: 14.12.2026 15:50:50 (week 51), codes 7, 20, 35, counter 0 give
// "LYCEFNN7KZ0".
QString Key_New(const Date& at, qint64 random1, qint64 random2, qint64 random3, qint64 counter);

// The counter value the next new key will carry (starts at 0, grows by 1 per
// new key for the life of the process).
qint64 Key_Counter();

}  // namespace modKeys
