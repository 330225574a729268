#pragma once

#include <QString>
#include <QtGlobal>

// Line-end escaping for single-line values, the split of a text into the part
// before a separator and the rest, and the changing of bits in a flag word.
// Free functions without state; safe on any thread; none raises an error.
namespace modDecode {

// The escape that stands for exactly one line end in a stored value.
inline constexpr char16_t kLineEndEscape[] = u"%0D%0A";

// The line end of the platform's own text files ("\r\n" on Windows, "\n"
// elsewhere).
QString NativeLineEnd();

// Every line end (CR LF as one, a lone CR, a lone LF) replaced by "%0D%0A", so
// the result holds no CR and no LF. Nothing else is escaped: a "%" of the value
// is written unchanged.
QString Text_Encode(const QString& text);

// Every "%0D%0A" (letters in any case) replaced by NativeLineEnd(); every other
// percent sequence, also a lone "%0D" or "%0A", stays. Not the exact inverse of
// Text_Encode: a value that itself held the six characters of the escape comes
// back with a line end in their place, and CR LF comes back as the native end.
QString Text_Decode(const QString& text);

// Splits at the first occurrence of the separator (one character; callers pass
// "="): returns what stands before it and sets secondField to everything after
// it. Without the separator returns the whole text and sets secondField to "".
// A longer separator splits the same way at its first occurrence and skips it
// whole; an empty separator is treated as not found.
QString Decode_TwoFields(const QString& text, QString& secondField, const QString& separator);

// The flag word with every bit of the mask set (set = true) or cleared
// (set = false); bits outside the mask unchanged; all 64 bits take part.
constexpr qint64 Flags_Change(qint64 flags, qint64 mask, bool set) {
    return set ? (flags | mask) : (flags & ~mask);
}

}  // namespace modDecode
