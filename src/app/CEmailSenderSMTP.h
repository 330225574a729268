#pragma once

#include <QString>
#include <QStringList>

// Sends one plain-text mail, with optional file attachments, to one or more
// recipients: over SMTP through libcurl, or by piping a complete message file
// through a local sendmail command. A sender is built for one mail by one of
// its two constructors and then asked to Send.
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
    // Sendmail way: the command line (trimmed) and the encoding of the message file.
    CEmailSenderSMTP(const QString& sendmailCommand, const QByteArray& encoding);

    // The value of the X-Mailer header line (SMTP way only); trimmed where used.
    void Set_Header_XMailer(const QString& text);

    // Sends the mail. attachments are file paths; an empty element stands for
    // "none" and is skipped. Blocks the caller until the mail has gone out or
    // failed, while the application goes on processing its events.
    QString Send(const QString& from, const QStringList& to, const QString& subject, const QString& body,
                 const QStringList& attachments = {});

    // Certificate authorities to trust for TLS in place of the system's
    // (tests use a certificate made at test time). Empty: the system's.
    static void SetTrustedCAFile(const QString& path);

    // The MIME text of the SMTP way, with CR LF line ends (exposed for tests).
    static QByteArray BuildMimeMessage(const QString& from, const QStringList& recipients, const QString& subject,
                                       const QString& body, const QString& xMailer, const QStringList& attachments);

    // The connect time-out in seconds for a configured time-out (clamped to 5..45).
    static qint64 ConnectTimeout(qint64 timeout);

    // Replaces the client's lines of the SMTP authentication exchange in a
    // trace (the AUTH arguments and the answers to 334 prompts) by asterisks.
    static QString RedactTrace(const QString& trace);

    // The MIME boundary of every mail.
    static constexpr const char* kBoundary = "Pedavo-EMailversand=";

private:
    QString Send_CURL(const QString& from, const QString& to, const QString& subject, const QString& body,
                      const QStringList& attachments);
    QString Send_Sendmail(const QString& from, const QString& to, const QString& subject, const QString& body,
                          const QStringList& attachments);
    void AddFileToMail(const QString& file, const QString& mailFile);

    bool ebSecureConnection = false;
    qint64 eiPort = 0;
    qint64 eiTimeout = 10;
    QByteArray eoSendmail_TextEncoding;
    QString esHost;
    QString esPwd;
    QString esSendmail;
    QString esUsername;
    QString esXMailer;
};
