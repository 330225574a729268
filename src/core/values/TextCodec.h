#pragma once

#include <QByteArray>
#include <QString>

// Text to bytes and back in a named 8-bit encoding ("macintosh", "windows-1252",
// "UTF-8", ...). Every character the encoding cannot hold becomes the
// replacement byte: the codecs themselves disagree here (some write "?",
// others the control byte 0x1A), so the choice is made once, in this place.
namespace TextCodec {

// Encodes text; unmappable characters become replacement. An unknown
// encoding name falls back to UTF-8.
QByteArray Encode(const QString& text, const char* encoding, char replacement = '?');

// Decodes bytes; bytes the encoding does not define become U+FFFD.
QString Decode(const QByteArray& bytes, const char* encoding);

// True when the bytes are valid data in the encoding.
bool IsValid(const QByteArray& bytes, const char* encoding);

}  // namespace TextCodec
