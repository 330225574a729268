#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one mail message both ways of the mail sender hand on: over SMTP and to
// the local sendmail command. Pure functions on texts and bytes; the only
// outside things read are the clock and the random source (Date and
// Message-ID) and the attached files.
//
// The message follows RFC 5322 and MIME (RFC 2045 to 2049): multipart/mixed
// with the boundary kBoundary, a text/plain part in UTF-8 with
// quoted-printable transfer encoding, one base64 part per attached file.
// Every byte of it is 7-bit (an address whose mailbox itself is not ASCII is
// the one exception); texts that are not plain ASCII travel as RFC 2047
// encoded words of at most 75 characters, file names as RFC 2231
// parameters. Header lines are folded (RFC 5322) so that none passes 78
// characters, save an address or a Message-ID that is longer by itself, and
// none is made of blanks only. A plain subject is folded only at a blank
// that stands alone between two words, never at a run of blanks, since
// many readers unfold a line break and the blanks after it into one blank.
//
// Every reader splits it alike: no line of the encoded text begins with the
// boundary's delimiter (a leading "-" of a line is written "=2D"), none is a
// lone "." (a leading "." is "=2E"), and none begins with "From " (its "F"
// is "=46"), so that no mbox delivery changes it. A display name too long
// for one encoded word is cut only after one of its own blanks, the blank
// inside the earlier word, so that readers that drop the white space between
// two encoded words (RFC 2047, 6.2) read it exactly; its words that are
// atoms stand as they are between the encoded ones, so that a cut falls only
// in a run of other words too long for one encoded word. (Python's email
// 3.11 keeps that white space, against 6.2, and reads a second blank there.)
namespace MailMessage {

// The MIME boundary of every mail.
constexpr const char* kBoundary = "Pedavo-EMailversand=";

struct Content {
    QString From;             // an address text (see Mailbox); empty: no From line
    QStringList To;           // address texts; those without a mailbox are left out
    QString Subject;
    QString Body;             // any line ends; sent with CR LF
    QString XMailer;          // trimmed; empty: no X-Mailer line
    QStringList Attachments;  // file paths; what is no readable file is skipped
};

// The whole message with CR LF line ends. Date is the current instant
// (Environment::Now) in the local zone with its numeric offset, in English
// whatever the locale ("Thu, 17 Dec 2026 05:09:36 +0100"); Message-ID
// is new for every call, with the sender's domain on its right, or the
// machine's name where the sender has none.
QByteArray Build(const Content& content);

// What an address text holds, so that the sender can refuse a text that no
// header line or SMTP command carries as it was meant, the same on every way.
enum class AddressKind {
    Empty,             // blanks only
    Single,            // one address with its mailbox
    NoMailbox,         // "<>" or a name with an empty "<>"
    ControlCharacter,  // a control character (a line break above all) anywhere in it
    Several,           // more than one address ("a@x, b@x", "<a@x>, <b@x>"), or a
                       // mailbox no address can be (a blank, "," or "<" in it)
};
AddressKind Classify(const QString& address);

// The mailbox (addr-spec) of an address text "box@host", "<box@host>" or
// "Display Name <box@host>", trimmed; it is what the SMTP envelope carries.
// "" where there is none: an empty text, "<>", or a mailbox holding a
// control character such as CR or LF, which no header line or SMTP command
// could carry. An address without a mailbox is left out of the message.
QString Mailbox(const QString& address);

}  // namespace MailMessage
