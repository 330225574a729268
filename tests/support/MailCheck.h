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

// A mail message as a standard mail reader reads it: Python's email package
// (tests/support/mail_check.py), with the system's python.
namespace TestSupport {

// The decoded message (see mail_check.py for the fields).
inline QJsonObject ReadMail(const QByteArray& message) {
    QProcess python;
    python.start("/usr/bin/python3", {SourceDir() + "/tests/support/mail_check.py"});
    python.write(message);
    python.closeWriteChannel();
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The addresses of a decoded From or To as "Name <box>" or "box".
inline QStringList MailAddresses(const QJsonValue& list) {
    QStringList out;
    for (const QJsonValue& entry : list.toArray()) {
        const QString name = entry["name"].toString();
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

// The message reads as expected, without a defect, with its charset
// declared, its encoded words within 75 characters and its header lines
// within 78. Answers the decoded message.
inline QJsonObject ExpectStandardMail(const QByteArray& message, const ExpectedMail& expected) {
    const QJsonObject mail = ReadMail(message);
    EXPECT_TRUE(mail["defects"].toArray().isEmpty())
        << QJsonDocument(mail["defects"].toArray()).toJson().toStdString();
    EXPECT_EQ(mail["subject"].toString(), expected.Subject);
    EXPECT_EQ(mail["body"].toString(), expected.Body);
    EXPECT_EQ(mail["charset"].toString(), "utf-8");
    EXPECT_EQ(MailAddresses(mail["from"]), expected.From);
    EXPECT_EQ(MailAddresses(mail["to"]), expected.To);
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
