#pragma once

#include <QString>
#include <QStringList>

// Sends one plain-text mail, with optional file attachments, to one or more
// recipients: over SMTP through libcurl, or by piping a complete message file
// through a local sendmail command. Both ways send the same message
// (MailMessage::Build). A sender is built for one mail by one of its two
// constructors and then asked to Send.
//
// Send answers the empty text on success and otherwise a German message for
// the user; ordinary failures raise no exception. Error texts never carry the
// SMTP user name or password (the authentication lines of the trace are
// blanked out).
class CEmailSenderSMTP {
public:
    // SMTP way. Host, user name and password lose white space at both ends.
    CEmailSenderSMTP(const QString& host, qint64 port, bool secure, qint64 timeout, const QString& username,
                     const QString& password);
    // Sendmail way: the command line (trimmed). It reads the message on its
    // input, with the platform's line ends.
    explicit CEmailSenderSMTP(const QString& sendmailCommand);

    // The value of the X-Mailer header line; trimmed where used.
    void Set_Header_XMailer(const QString& text);

    // Sends the mail. from and each element of to are address texts
    // ("box@host" or "Name <box@host>"; each element may hold several
    // separated by ";"); attachments are file paths, and what is no readable
    // file is skipped. Both ways take the same addresses or refuse alike:
    // - an entry that is more than one address ("a@x, b@x", "a@x b@x") or
    //   holds a control character (a line break above all) is refused with
    //   a German answer naming it ("Der Empfänger „…“ …", its control
    //   characters written as "\n", "\x1B"), and nothing is sent;
    // - an entry without a mailbox (an empty piece between ";", "<>") is
    //   left out; none left is "Kein Empfänger angegeben!";
    // - a sender like such an entry is refused the same way ("Der Absender
    //   „…“ …"), one without a mailbox ("Name <>") is "Kein Absender
    //   angegeben!"; only an empty sender is left to the sendmail command
    //   (no From line), while over SMTP it is "Kein Absender angegeben!".
    // Where libcurl or the server refuses the transfer, the answer's second
    // paragraph is "Ursache: " and the cause: the server's refusal with the
    // command it answered (a recipient, the sender, the login, the mail), or
    // what libcurl's result means (an invalid or unknown server name, no
    // connection, no answer in time, no secure connection) with libcurl's
    // own text; the output and the trace follow. Blocks the caller
    // until the mail has gone out or failed, while the application goes on
    // processing all its events, the user's input included. When the
    // application quits meanwhile or AbandonRunning is called, the mail is
    // given up and counts as not sent: an SMTP transfer ends at once (its
    // connection is shut down, and a lookup of the server's name is not
    // waited for), a sendmail command is ended with its whole process group
    // (asked with SIGTERM; what is left of the group 0.3 s later is killed,
    // as at the command's limit of 15 s), and the message file is removed
    // before Send returns.
    QString Send(const QString& from, const QStringList& to, const QString& subject, const QString& body,
                 const QStringList& attachments = {});

    // Gives up every Send that waits on the main thread now (called from an
    // event handler that runs during the wait, on that thread); each one
    // returns as soon as its transfer or command has ended, as described at
    // Send. Answers whether one was waiting.
    static bool AbandonRunning();
    // Whether a Send waits on the main thread now.
    static bool Running();

    // Certificate authorities to trust for TLS in place of the system's
    // (tests use a certificate made at test time). Empty: the system's.
    static void SetTrustedCAFile(const QString& path);

    // The connect time-out in seconds for a configured time-out (clamped to 5..45).
    static qint64 ConnectTimeout(qint64 timeout);

    // Replaces the client's lines of the SMTP authentication exchange in a
    // trace (the AUTH arguments and the answers to 334 prompts) by asterisks.
    static QString RedactTrace(const QString& trace);

private:
    QString Send_CURL(const QString& from, const QString& to, const QString& subject, const QString& body,
                      const QStringList& attachments);
    QString Send_Sendmail(const QString& from, const QString& to, const QString& subject, const QString& body,
                          const QStringList& attachments);

    bool ebSecureConnection = false;
    qint64 eiPort = 0;
    qint64 eiTimeout = 10;
    QString esHost;
    QString esPwd;
    QString esSendmail;
    QString esUsername;
    QString esXMailer;
};
