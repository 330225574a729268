#pragma once

#include "support/TestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// A mail message as standard mail readers read it: Python's email package
// (tests/support/mail_check.py), with the system's python, and for the
// unstructured fields Perl's Email::MIME (tests/support/mail_check.pl),
// which unfolds a line break and the blanks after it into one blank.
namespace TestSupport {

// What a reader script (run by that interpreter) prints of the message as
// JSON.
inline QJsonObject ReadMailWith(const char* interpreter, const char* script, const QByteArray& message) {
    QProcess reader;
    reader.start(interpreter, {SourceDir() + "/tests/support/" + script});
    reader.write(message);
    reader.closeWriteChannel();
    reader.waitForFinished(30000);
    EXPECT_EQ(reader.exitCode(), 0) << script << ": " << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// The decoded message (see mail_check.py for the fields).
inline QJsonObject ReadMail(const QByteArray& message) {
    return ReadMailWith("/usr/bin/python3", "mail_check.py", message);
}

// The Subject and X-Mailer as Email::MIME reads them ("subject", "x_mailer").
inline QJsonObject ReadMailWithEmailMime(const QByteArray& message) {
    return ReadMailWith("/usr/bin/perl", "mail_check.pl", message);
}

// The addresses of a decoded From or To as "Name <box>" or "box", the names
// as Python's email reads them or (nameKey "rfc2047_name") by the rule of
// RFC 2047 that most readers follow.
inline QStringList MailAddresses(const QJsonValue& list, const char* nameKey = "name") {
    QStringList out;
    for (const QJsonValue& entry : list.toArray()) {
        const QString name = entry[nameKey].toString();
        const QString address = entry["address"].toString();
        out << (name.isEmpty() ? address : name + " <" + address + ">");
    }
    return out;
}

struct ExpectedMail {
    QString Subject;
    QString Body;  // "\n" line ends
    QStringList From;
    QStringList To;
    QDateTime Sent;
    int Offset = 0;  // seconds east of UTC that the Date line names
    QString Domain;  // the right side of the Message-ID
};

// The lines of a message that readers split or a delivery changes: a line
// that begins with the boundary's delimiter and is no delimiter of the
// message's parts, a line that begins with "From ", a header line of blanks.
inline void ExpectNoLineSplitOrChanged(const QJsonObject& mail) {
    const QString delimiter = "--" + mail["boundary"].toString();
    QStringList expected(mail["leaf_parts"].toInt(), delimiter);
    expected << delimiter + "--";
    EXPECT_EQ(mail["boundary_lines"].toVariant().toStringList(), expected);
    EXPECT_EQ(mail["from_lines"].toVariant().toStringList(), QStringList());
    EXPECT_EQ(mail["blank_header_lines"].toInt(), 0);
}

// The message reads as expected, without a defect, with its charset
// declared, its encoded words within 75 characters, its header lines within
// 78 and none of blanks, its subject read alike by Python's email and by
// Email::MIME, its addresses read alike by Python's email and by the rule
// of RFC 2047, no line taken for a delimiter that is none and no line that
// an mbox delivery changes. Answers the decoded message, with what
// Email::MIME read under "email_mime".
inline QJsonObject ExpectStandardMail(const QByteArray& message, const ExpectedMail& expected) {
    QJsonObject mail = ReadMail(message);
    EXPECT_TRUE(mail["defects"].toArray().isEmpty())
        << QJsonDocument(mail["defects"].toArray()).toJson().toStdString();
    EXPECT_EQ(mail["subject"].toString(), expected.Subject);
    const QJsonObject mime = ReadMailWithEmailMime(message);
    EXPECT_EQ(mime["subject"].toString(), expected.Subject);
    mail["email_mime"] = mime;
    EXPECT_EQ(mail["body"].toString(), expected.Body);
    EXPECT_EQ(mail["charset"].toString(), "utf-8");
    EXPECT_EQ(MailAddresses(mail["from"]), expected.From);
    EXPECT_EQ(MailAddresses(mail["to"]), expected.To);
    EXPECT_EQ(MailAddresses(mail["from"], "rfc2047_name"), expected.From);
    EXPECT_EQ(MailAddresses(mail["to"], "rfc2047_name"), expected.To);
    ExpectNoLineSplitOrChanged(mail);
    EXPECT_EQ(qint64(mail["date"].toDouble()), expected.Sent.toSecsSinceEpoch());
    EXPECT_EQ(mail["date_offset"].toInt(), expected.Offset);
    const QString id = mail["message_id"].toString();
    const QRegularExpression idPattern("^<[^<>@\\s]+@" + QRegularExpression::escape(expected.Domain) + ">$");
    EXPECT_TRUE(idPattern.match(id).hasMatch()) << id.toStdString();
    EXPECT_LE(mail["longest_word"].toInt(), 75);
    EXPECT_LE(mail["longest_line"].toInt(), 78);
    return mail;
}

}  // namespace TestSupport
