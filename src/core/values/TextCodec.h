#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <optional>

// Text to bytes and back in a named 8-bit encoding ("macintosh", "windows-1252",
// "UTF-8", ...). Every character the encoding cannot hold becomes the
// replacement byte: the codecs themselves disagree here (some write "?",
// others the control byte 0x1A), so the choice is made once, in this place.
// Every text that goes to a file, a process or a peer is encoded here.
// "macintosh" and "windows-1252" (the settings files' encodings) go through
// built-in tables that give exactly the platform converter's answers.
namespace TextCodec {

struct SingleByteTable;

// True when the platform knows the encoding name ("" is not known).
bool IsKnown(const char* encoding);

// Encodes text; unmappable characters (and lone surrogates) become
// replacement, a real U+001A stays 0x1A. Every call stands alone: nothing is
// carried over to a later call. An unknown encoding name falls back to UTF-8.
QByteArray Encode(const QString& text, const char* encoding, char replacement = '?');

// Decodes bytes; bytes the encoding does not define become U+FFFD. An unknown
// encoding name falls back to UTF-8.
QString Decode(const QByteArray& bytes, const char* encoding);

// True when the bytes are valid data in the encoding.
bool IsValid(QByteArrayView bytes, const char* encoding);

// Decodes bytes that must be valid data in the encoding: the text, or nothing
// when the encoding is unknown or the bytes are not valid in it (a sequence cut
// off at the end included). A byte order mark is kept as a character.
std::optional<QString> DecodeStrict(QByteArrayView bytes, const char* encoding);

// Encode for many texts in a row (the lines of a file): one converter serves
// every call, so the encoding name is looked up once. Each call gives exactly
// what Encode gives for that text.
//
// Neither copied nor moved: the platform's converter may keep the address of
// its own state (its error counter), so a converter is only ever made in its
// final place, never assigned or moved there.
class Encoder final {
public:
    explicit Encoder(const QByteArray& encoding, char replacement = '?');
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    QByteArray operator()(const QString& text);
    // Appends to bytes what operator() gives for the text; false when a
    // character of it became the replacement (the encoding cannot hold it),
    // true for a text written as it is.
    bool Append(QByteArray& bytes, const QString& text);
    // The characters of the text that the encoding cannot hold, each once,
    // in the order they first appear (a surrogate pair as one, a lone
    // surrogate as itself); empty when it holds them all.
    QStringList Unheld(const QString& text);

private:
    void MakeConverter();
    QByteArray Encode(const QString& text, bool& held);

    QByteArray esEncoding;  // the name actually used (UTF-8 for an unknown one)
    char ecReplacement;
    const SingleByteTable* epTable;  // set for the encodings decoded by table
    std::optional<QStringEncoder> eoEncoder;
};

// Decode for many pieces in a row (the keys and values of a file): the
// encoding name is looked up once. Each call gives what Decode gives for
// those bytes, except that a U+FEFF the piece starts with stays: a piece of
// a file is text throughout, and only the file's own start holds a mark.
class Decoder final {
public:
    explicit Decoder(const QByteArray& encoding);

    QString operator()(QByteArrayView bytes) const;

private:
    QByteArray esEncoding;
    const SingleByteTable* epTable;  // set for the encodings decoded by table
    bool ebUtf8;                     // UTF-8, also for an unknown name
};

}  // namespace TextCodec
