#include "MailMessage.h"

#include "core/values/Environment.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace {

constexpr int kLineLimit = 78;  // RFC 5322: header lines should stay within 78 characters
constexpr int kWordLimit = 75;  // RFC 2047: the longest encoded word

// Printable ASCII, blanks included: what a header may carry as it is.
bool isPlainAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

// RFC 5322 atext.
bool isAtext(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

// RFC 5322 dot-atom-text: atoms joined by single dots.
bool isDotAtom(const QString& text) {
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) ||
        text.contains(QLatin1String("..")))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('.') || isAtext(c); });
}

// The words of a text split at its blanks, each holding something but
// blanks: a run of blanks keeps one as the separator and gives the others to
// the next word (or the last, at the end), so that folding at any separator
// never leaves a line of blanks (RFC 5322) and the words joined with single
// blanks are the text again. A text of blanks only has no words.
QStringList blankSeparatedWords(const QString& text) {
    QStringList words;
    QString blanks;
    const QStringList pieces = text.split(QLatin1Char(' '));
    for (const QString& piece : pieces) {
        if (piece.isEmpty()) {
            blanks += QLatin1Char(' ');
            continue;
        }
        words << blanks + piece;
        blanks.clear();
    }
    if (!words.isEmpty())
        words.last() += blanks;
    return words;
}

// The tokens of an unstructured text: its words split only at a blank that
// stands alone between two of them, so that a fold never meets a run of
// blanks, which many readers (Perl's Email::MIME among them) would read as
// one: they unfold a line break and all the white space after it into one
// blank. A run stays inside its token with the words on both sides (a
// leading or trailing run with the first or the last word). The tokens
// joined with single blanks are the text again; a text of blanks only has
// none.
QStringList foldableWords(const QString& text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); }))
        return {};
    QStringList words;
    qsizetype start = 0;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') && text[i - 1] != QLatin1Char(' ') && text[i + 1] != QLatin1Char(' ')) {
            words << text.mid(start, i - start);
            start = i + 1;
        }
    }
    words << text.mid(start);
    return words;
}

// A word that may stand in a phrase as an atom of its own: atext that a
// reader would not take for an encoded word.
bool isAtomWord(const QString& word) {
    return !word.contains(QLatin1String("=?")) && std::all_of(word.begin(), word.end(), isAtext);
}

// The length of the encoded word "=?UTF-8?B?...?=" for so many bytes.
int encodedWordLength(qsizetype bytes) { return 12 + 4 * int((bytes + 2) / 3); }

QByteArray encodedWord(const QByteArray& utf8) { return "=?UTF-8?B?" + utf8.toBase64() + "?="; }

// One header field, written token by token. Each token follows one blank;
// where a token would carry the line past kLineLimit, that blank begins a
// new line instead (RFC 5322 folding: CR LF before the blank). A token that
// is longer than a whole line by itself stands alone on its line.
class HeaderField {
public:
    explicit HeaderField(const QByteArray& name) : eoText(name + ':'), eiColumn(int(eoText.size())) {}

    void Token(const QByteArray& token) {
        if (eiColumn > 0 && eiColumn + 1 + token.size() > kLineLimit) {
            eoText += "\r\n";
            eiColumn = 0;
        }
        eoText += ' ' + token;
        eiColumn += 1 + int(token.size());
    }

    // Unstructured text (Subject, X-Mailer): as it is where it is plain ASCII
    // and each of its tokens (foldableWords) fits a line, otherwise as
    // encoded words.
    void Text(const QString& text) {
        const QStringList words = foldableWords(text);
        const bool plain = isPlainAscii(text) && !text.contains(QLatin1String("=?")) &&
                           std::all_of(words.begin(), words.end(),
                                       [](const QString& word) { return word.size() < kLineLimit; });
        if (!plain) {
            Encoded(text);
            return;
        }
        for (const QString& word : words)
            Token(word.toLatin1());
    }

    // A display name: atoms as they are, other ASCII as a quoted string, the
    // rest as one encoded word where it fits one. A longer name is cut only
    // at its own blanks: its words of atoms stand as they are, and each run
    // of other words becomes as few encoded words as hold it, the blank at a
    // cut inside the earlier word, since readers drop the white space
    // between two encoded words (RFC 2047, 6.2). Only a single word too long
    // for one encoded word is cut between its characters.
    void Phrase(const QString& name) {
        const QStringList words = blankSeparatedWords(name);
        if (!words.isEmpty() && std::all_of(words.begin(), words.end(), isAtomWord)) {
            for (const QString& atom : words)
                Token(atom.toLatin1());
            return;
        }
        if (isPlainAscii(name)) {
            QByteArray quoted = name.toLatin1();
            quoted.replace('\\', "\\\\").replace('"', "\\\"");
            quoted = '"' + quoted + '"';
            if (quoted.size() < kLineLimit) {
                Token(quoted);
                return;
            }
        }
        const QByteArray utf8 = name.toUtf8();
        if (encodedWordLength(utf8.size()) <= kWordLimit) {
            Token(encodedWord(utf8));
            return;
        }
        QStringList run;  // the words since the last atom, each with the blank after it
        const auto flush = [&] {
            QByteArray chunk;
            for (const QString& word : run) {
                const QByteArray piece = word.toUtf8();
                if (!chunk.isEmpty() && encodedWordLength(chunk.size() + piece.size()) > kWordLimit) {
                    Token(encodedWord(chunk));
                    chunk.clear();
                }
                if (encodedWordLength(piece.size()) > kWordLimit) {
                    Encoded(word);
                    continue;
                }
                chunk += piece;
            }
            if (!chunk.isEmpty())
                Token(encodedWord(chunk));
            run.clear();
        };
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (isAtomWord(words[i])) {
                flush();
                Token(words[i].toLatin1());
            } else {
                // The blank before an atom is the one between the tokens.
                const bool blankAfter = i + 1 < words.size() && !isAtomWord(words[i + 1]);
                run << words[i] + (blankAfter ? QStringLiteral(" ") : QString());
            }
        }
        flush();
    }

    // Encoded words (RFC 2047, B encoding of UTF-8), each holding whole
    // characters and sized to the room left on its line.
    void Encoded(const QString& text) {
        const auto limit = [this] {
            int room = kLineLimit - eiColumn - 1;
            if (room < encodedWordLength(4))  // not even one character fits: the next line
                room = kLineLimit - 1;
            return std::min(kWordLimit, room);
        };
        QByteArray chunk;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype length = 1;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            const QByteArray piece = text.mid(i, length).toUtf8();
            i += length - 1;
            if (!chunk.isEmpty() && encodedWordLength(chunk.size() + piece.size()) > limit()) {
                Token(encodedWord(chunk));
                chunk.clear();
            }
            chunk += piece;
        }
        if (!chunk.isEmpty())
            Token(encodedWord(chunk));
    }

    QByteArray Line() const { return eoText + "\r\n"; }

private:
    QByteArray eoText;
    int eiColumn = 0;
};

struct Address {
    QString Name;
    QString Mailbox;
};

bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

// A mailbox with a control character (a line break above all) is none: it
// could only end the header line or the SMTP command it stands in. A name is
// one line: its control characters count as blanks.
Address checkedAddress(QString name, const QString& mailbox) {
    std::replace_if(name.begin(), name.end(), isControl, QLatin1Char(' '));
    return {name, std::any_of(mailbox.begin(), mailbox.end(), isControl) ? QString() : mailbox};
}

// An address text trimmed and split into its name as written and its
// mailbox: "Name <box>" or "<box>"; without the brackets all is the mailbox.
struct WrittenAddress {
    QString Name;
    QString Mailbox;
    bool QuotedName() const {
        return Name.size() >= 2 && Name.startsWith(QLatin1Char('"')) && Name.endsWith(QLatin1Char('"'));
    }
};

WrittenAddress splitAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('<'));
    if (open < 0 || !trimmed.endsWith(QLatin1Char('>')))
        return {QString(), trimmed};
    return {trimmed.left(open).trimmed(), trimmed.mid(open + 1, trimmed.size() - open - 2).trimmed()};
}

Address parseAddress(const QString& text) {
    const WrittenAddress written = splitAddress(text);
    QString name = written.Name;
    if (written.QuotedName()) {
        QString unquoted;
        for (qsizetype i = 1; i < name.size() - 1; ++i) {
            if (name[i] == QLatin1Char('\\') && i + 1 < name.size() - 1)
                ++i;
            unquoted += name[i];
        }
        name = unquoted;
    }
    return checkedAddress(name, written.Mailbox);
}

// An address list; answers whether it held an address.
bool addAddresses(HeaderField& field, const QStringList& texts) {
    QList<Address> addresses;
    for (const QString& text : texts) {
        const Address address = parseAddress(text);
        if (!address.Mailbox.isEmpty())
            addresses << address;
    }
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QByteArray separator = i + 1 < addresses.size() ? "," : "";
        const QByteArray mailbox = addresses[i].Mailbox.toUtf8();
        if (addresses[i].Name.isEmpty()) {
            field.Token(mailbox + separator);
        } else {
            field.Phrase(addresses[i].Name);
            field.Token('<' + mailbox + '>' + separator);
        }
    }
    return !addresses.isEmpty();
}

// "Thu, 17 Dec 2026 05:09:36 +0100": English names, the local zone's offset.
QByteArray dateValue(const QDateTime& instant) {
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = instant.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    const int offset = local.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    return QString::asprintf("%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[date.dayOfWeek() - 1], date.day(),
                             kMonths[date.month() - 1], date.year(), time.hour(), time.minute(), time.second(),
                             offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60)
        .toLatin1();
}

// "<random@domain>": the sender's domain, else the machine's name.
QByteArray messageId(const QString& from) {
    const QString mailbox = MailMessage::Mailbox(from);
    const qsizetype at = mailbox.lastIndexOf(QLatin1Char('@'));
    QString domain = at >= 0 ? QString::fromLatin1(QUrl::toAce(mailbox.mid(at + 1))) : QString();
    if (!isDotAtom(domain))
        domain = QString::fromLatin1(QUrl::toAce(QSysInfo::machineHostName()));
    if (!isDotAtom(domain))
        domain = QStringLiteral("localhost");
    return '<' + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + domain.toLatin1() + '>';
}

// A file name as the filename parameter of Content-Disposition: quoted where
// it is short plain ASCII, else in RFC 2231 pieces of percent-encoded UTF-8.
void addFileName(HeaderField& field, const QString& name) {
    if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'))) {
        const QByteArray quoted = "filename=\"" + name.toLatin1() + '"';
        if (quoted.size() < kLineLimit) {
            field.Token(quoted);
            return;
        }
    }
    const QByteArray encoded = name.toUtf8().toPercentEncoding("!#$&+^`|");
    QList<QByteArray> pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < encoded.size();) {
        const qsizetype step = encoded[i] == '%' ? 3 : 1;
        const QByteArray head = "filename*" + QByteArray::number(pieces.size()) + "*=" +
                                (pieces.isEmpty() ? "UTF-8''" : "");
        // The piece, its head and the ";" after it on one continuation line.
        if (!piece.isEmpty() && head.size() + piece.size() + step + 1 > kLineLimit - 1) {
            pieces << head + piece;
            piece.clear();
            continue;
        }
        piece += encoded.mid(i, step);
        i += step;
    }
    pieces << "filename*" + QByteArray::number(pieces.size()) + "*=" + (pieces.isEmpty() ? "UTF-8''" : "") + piece;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        field.Token(pieces[i] + (i + 1 < pieces.size() ? ";" : ""));
}

// Quoted-printable (RFC 2045) of UTF-8 text with CR LF line ends. Three
// characters are encoded too where they begin a line of the encoded text
// (after a soft line break as well): a "." so that no line is a lone "."
// (which ends the input of a sendmail command), a "-" so that no line
// begins with the boundary's delimiter (which ends the part for a reader,
// RFC 2046), and the "F" of "From " so that no delivery into an mbox
// file turns it into ">From ".
QByteArray quotedPrintable(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines[l];
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i == line.size() - 1;
            const auto escaped = [c]() -> QByteArray {
                return "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            };
            QByteArray piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = escaped();
            if (column + piece.size() > 75) {
                out += "=\r\n";
                column = 0;
            }
            if (column == 0 && (c == '.' || c == '-' || (c == 'F' && line.mid(i, 5) == "From ")))
                piece = escaped();
            out += piece;
            column += int(piece.size());
        }
        if (l < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

bool isAttachableFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.isFile();
}

}  // namespace

namespace MailMessage {

QString Mailbox(const QString& address) { return parseAddress(address).Mailbox; }

AddressKind Classify(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return AddressKind::Empty;
    if (std::any_of(trimmed.begin(), trimmed.end(), isControl))
        return AddressKind::ControlCharacter;
    // A quoted name may hold anything; one that is not holds no address.
    const WrittenAddress written = splitAddress(trimmed);
    if (!written.QuotedName() && std::any_of(written.Name.begin(), written.Name.end(),
                                             [](QChar c) { return QStringView(u"<>@").contains(c); }))
        return AddressKind::Several;
    const QString& mailbox = written.Mailbox;
    if (mailbox.isEmpty())
        return AddressKind::NoMailbox;
    if (mailbox.count(QLatin1Char('@')) > 1 ||
        std::any_of(mailbox.begin(), mailbox.end(),
                    [](QChar c) { return c.isSpace() || QStringView(u",;<>\"()").contains(c); }))
        return AddressKind::Several;
    return AddressKind::Single;
}

QByteArray Build(const Content& content) {
    const QByteArray boundary(kBoundary);
    QByteArray m;
    m += "Date: " + dateValue(Environment::Now()) + "\r\n";
    HeaderField from("From");
    if (addAddresses(from, {content.From}))
        m += from.Line();
    HeaderField to("To");
    if (addAddresses(to, content.To))
        m += to.Line();
    HeaderField subject("Subject");
    subject.Text(content.Subject);
    m += subject.Line();
    HeaderField id("Message-ID");
    id.Token(messageId(content.From));
    m += id.Line();
    const QString mailer = content.XMailer.trimmed();
    if (!mailer.isEmpty()) {
        HeaderField field("X-Mailer");
        field.Text(mailer);
        m += field.Line();
    }
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += quotedPrintable(content.Body) + "\r\n";
    for (const QString& path : content.Attachments) {
        if (!isAttachableFile(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        HeaderField disposition("Content-Disposition");
        disposition.Token("attachment;");
        addFileName(disposition, QFileInfo(path).fileName());
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream\r\n";
        m += disposition.Line();
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64Lines(file.readAll());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

}  // namespace MailMessage
