/*
 * Drives CController::Send_TestMail end to end, against a local SMTP test server or a shell script
 * run as the sendmail command, and checks both the returned text and the mail that arrives. Each
 * test writes settings through Set from ControllerWorld, then Send opens a fresh controller on
 * those settings and sends once, so a setting changed between two Send calls takes effect on the
 * next one. SetUp points modCrypt at the key file from the source tree, because user name and
 * password are stored through PwdToSettingsvalue. TearDown clears that key file and the trusted CA
 * file, so later tests start without either.
 */
#include "app/CController.h"
#include "app/CEmailSenderSMTP.h"
#include "system/modCrypt.h"

#include "ControllerWorld.h"
#include "support/MailCheck.h"
#include "support/SmtpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

namespace {

using TestSupport::SmtpServer;

// Checked below against the sent mail in plain form, in Base64 and in stored form, so none of them
// may leak into it.
const QString kPassword = QStringLiteral("Ge heim!42");
// Expected first line of every test mail body; the lines after it list the connection details in
// use.
const QString kFirstLine =
    QStringLiteral("Die Email-Funktion des Serviceprogramms funktioniert mit diesen Einstellungen:");

class TestMail : public ControllerWorld {
protected:
    void SetUp() override {
        ControllerWorld::SetUp();
        modCrypt::SetKeyFile(TestSupport::SourceDir() + "/resources/Resources/Pedavo_Service.key");
        // The encoded user name and password values below depend on this key file, so the test
        // stops here if it cannot be used.
        ASSERT_TRUE(modCrypt::KeyFileUsable());
        Set("system=logging", "0");
    }
    void TearDown() override {
        // The trusted CA file is static state of CEmailSenderSMTP; without this reset it would
        // carry over into later tests.
        CEmailSenderSMTP::SetTrustedCAFile({});
        modCrypt::SetKeyFile(QString());
        ControllerWorld::TearDown();
    }
    QString Send() {
        // A new controller per call, so each Send reads the settings as they stand at that moment.
        CController controller;
        EXPECT_TRUE(controller.Open(eoSettings));
        // Empty on success, otherwise the refusal text the user would see.
        return controller.Send_TestMail();
    }
};

}  // namespace

// Refusals come in a fixed order: recipient first, then sender, then a malformed recipient list.
TEST_F(TestMail, RefusesInTheSendersOrder) {
    Set("smtp=host", "127.0.0.1");
    Set("smtp=port", "1");
    EXPECT_EQ(Send(), "Kein Empfänger angegeben!");
    // The subject is never empty ("Test E-Mail: "), so the next refusal is the
    // missing sender of the SMTP way.
    Set("smtp=to", "a@example.org");
    Set("smtp=subject", "   ");
    EXPECT_EQ(Send(), "Kein Absender angegeben!");
    // A comma list where ";" belongs: named, on both ways, before anything runs.
    Set("smtp=to", "c@example.org; a@example.org, b@example.org");
    // The first entry before ";" passes; the message names only the entry that holds the comma.
    const QString several = "Der Empfänger „a@example.org, b@example.org“ ist keine einzelne E-Mail-Adresse. "
                            "Mehrere Empfänger werden mit „;“ getrennt.";
    EXPECT_EQ(Send(), several);
    Set("smtp=usesendmail", "1");
    Set("smtp=sendmail", "/bin/false");
    EXPECT_EQ(Send(), several);
}

TEST_F(TestMail, OverSmtpWithSecureConnectionAndLogin) {
    // The server runs in starttls mode and demands this login, so with connection type 2 below the
    // envelope must report both tls and auth.
    SmtpServer server("starttls", {"--user", "lehrer", "--password", kPassword});
    ASSERT_GT(server.Port, 0);
    // Makes the sender accept the test server's own certificate.
    CEmailSenderSMTP::SetTrustedCAFile(server.Cert());
    Set("smtp=host", "127.0.0.1");
    Set("smtp=port", QString::number(server.Port));
    Set("smtp=username", modCrypt::PwdToSettingsvalue("lehrer"));
    Set("smtp=pwd", modCrypt::PwdToSettingsvalue(kPassword));
    Set("smtp=connectiontype", "2");
    Set("smtp=timeout", "10");
    Set("smtp=to", "a@example.org; b@example.org");
    Set("smtp=from", "schule@example.org");
    // The expected subject shows the blanks trimmed and only the first %caption% replaced by the
    // hosting description.
    Set("smtp=subject", "  Prüfung %caption% und %caption%  ");
    // A sendmail command is set but not switched on, so the mail must go over SMTP and the body
    // must not mention Sendmail.
    Set("smtp=sendmail", "/bin/false");
    Set("hosting=description", "Schule Nord");
    // The pinned zone and clock make the Date header and the expected offset passed to
    // ExpectStandardMail reproducible.
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    PinClock(Moment());  // in winter

    EXPECT_EQ(Send(), "");

    const QJsonObject envelope = server.Envelope();
    EXPECT_EQ(envelope["mail_from"].toString(), "schule@example.org");
    // The two ";"-separated recipients become two separate envelope addresses.
    EXPECT_EQ(envelope["rcpt_tos"].toVariant().toStringList(), (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_TRUE(envelope["tls"].toBool());
    EXPECT_TRUE(envelope["auth"].toBool());

    const QByteArray mail = server.Message();
    ASSERT_FALSE(mail.isEmpty());
    const QJsonObject read = TestSupport::ExpectStandardMail(
        mail, {"Test E-Mail: Prüfung Schule Nord und %caption%",
               kFirstLine + "\n\nHost: 127.0.0.1\nPort: " + QString::number(server.Port) + "\nBenutzername: lehrer",
               {"schule@example.org"}, {"a@example.org", "b@example.org"}, Moment(), 3600, "example.org"});
    EXPECT_EQ(read["x_mailer"].toString(), "Pedavo Service 2024.1.1");
    EXPECT_FALSE(mail.contains("Sendmail"));
    // No form of the password may appear: plain, Base64 as used by SMTP login, or the stored
    // settings value.
    EXPECT_FALSE(mail.contains(kPassword.toUtf8()));
    EXPECT_FALSE(mail.contains(kPassword.toUtf8().toBase64()));
    EXPECT_FALSE(mail.contains(modCrypt::PwdToSettingsvalue(kPassword).toUtf8()));
}

TEST_F(TestMail, NoSecureConnectionForZeroOrNegativeTypes) {
    for (const char* type : {"0", "-1"}) {
        SCOPED_TRACE(type);
        // A fresh plain server per round keeps the envelopes of type 0 and type -1 apart.
        SmtpServer server("plain");
        ASSERT_GT(server.Port, 0);
        Set("smtp=host", "127.0.0.1");
        Set("smtp=port", QString::number(server.Port));
        Set("smtp=connectiontype", type);
        Set("smtp=to", "a@example.org");
        Set("smtp=from", "schule@example.org");
        EXPECT_EQ(Send(), "");
        EXPECT_FALSE(server.Envelope()["tls"].toBool());
        const QByteArray mail = server.Message();
        // The default subject; no user name given (the sender trims the
        // body's end, so the last line loses its blank).
        EXPECT_TRUE(mail.contains("Subject: Test E-Mail: Service-Benachrichtigung\r\n")) << mail.toStdString();
        EXPECT_TRUE(TestSupport::ReadMail(mail)["body"].toString().endsWith("\nBenutzername:")) << mail.toStdString();
    }
}

TEST_F(TestMail, ThroughSendmailTheSameStandardMail) {
    // The script writes its arguments to args.txt and the mail read from stdin to stdin.eml, so
    // both can be compared after Send.
    const QString script = Native("sendmail.sh");
    TestSupport::WriteFile(script, QString("#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + Native("args.txt") + "'\ncat > '" +
                                           Native("stdin.eml") + "'\n")
                                       .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The options after the script path must reach the script as its arguments, as args.txt shows
    // below.
    const QString command = script + " -t -bm";
    Set("smtp=usesendmail", "1");
    Set("smtp=sendmail", command);
    // Host and user name are set, yet the expected body lists only the sendmail command, since
    // usesendmail is on.
    Set("smtp=host", "smtp.example.org");
    Set("smtp=username", modCrypt::PwdToSettingsvalue("lehrer"));
    // Display names in sender and recipients must pass unchanged into the headers.
    Set("smtp=to", "a@example.org; Anna Müller <b@example.org>");
    Set("smtp=from", "Grundschule Überlingen <schule@example.org>");
    Set("smtp=subject", "Grüße aus Überlingen");
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime summer(QDate(2026, 7, 14), QTime(9, 30, 5));
    // A summer moment, so 7200 is expected here where the winter test expects 3600.
    PinClock(summer);

    EXPECT_EQ(Send(), "");
    const QString body = kFirstLine + "\n\nSendmail: " + command;
    const QJsonObject read = TestSupport::ExpectStandardMail(
        TestSupport::ReadFile(Native("stdin.eml")),
        {"Test E-Mail: Grüße aus Überlingen", body, {"Grundschule Überlingen <schule@example.org>"},
         {"a@example.org", "Anna Müller <b@example.org>"}, summer, 7200, "example.org"});
    EXPECT_EQ(read["x_mailer"].toString(), "Pedavo Service 2024.1.1");
    // printf joins all arguments with spaces and adds a newline, so this proves exactly the two
    // options arrived.
    EXPECT_EQ(TestSupport::ReadFile(Native("args.txt")), "-t -bm\n");

    // No sender: no From line, the machine's name in the Message-ID, and the
    // mail goes out all the same.
    Set("smtp=from", "");
    Set("smtp=subject", "   ");
    EXPECT_EQ(Send(), "");
    // Without a sender the expected Message-ID domain is the host name in ACE form, or localhost
    // when that name is empty.
    QString machine = QString::fromLatin1(QUrl::toAce(QSysInfo::machineHostName()));
    if (machine.isEmpty())
        machine = "localhost";
    const QJsonObject anonymous = TestSupport::ExpectStandardMail(
        TestSupport::ReadFile(Native("stdin.eml")),
        {"Test E-Mail:", body, {}, {"a@example.org", "Anna Müller <b@example.org>"}, summer, 7200, machine});
    // A second send must produce a new Message-ID.
    EXPECT_NE(anonymous["message_id"].toString(), read["message_id"].toString());
}
