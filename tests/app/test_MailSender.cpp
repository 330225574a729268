#include "app/CEmailSenderSMTP.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A real SMTP server on 127.0.0.1 (tests/support/smtp_server.py) with a
// certificate made for this run.
class SmtpServer {
public:
    SmtpServer(const QString& mode, const QStringList& extra = {}) {
        EXPECT_TRUE(dir.isValid());
        makeCertificate();
        QStringList args{TestSupport::SourceDir() + "/tests/support/smtp_server.py", "--mode", mode, "--cert",
                         cert(), "--key", dir.filePath("key.pem"), "--outdir", dir.path()};
        process.start("/usr/bin/python3", args + extra);
        if (!process.waitForReadyRead(15000))
            return;
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith("READY "))
            port = line.mid(6).toInt();
    }
    ~SmtpServer() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }

    QString cert() const { return dir.filePath("cert.pem"); }
    QByteArray message(int n = 1) const { return TestSupport::ReadFile(dir.filePath(QString::number(n) + ".eml")); }
    QJsonObject envelope(int n = 1) const {
        return QJsonDocument::fromJson(TestSupport::ReadFile(dir.filePath(QString::number(n) + ".json"))).object();
    }

    int port = 0;

private:
    void makeCertificate() {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("key.pem"),
                                  "-out", dir.filePath("cert.pem"), "-days", "1", "-subj", "/CN=localhost", "-addext",
                                  "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        openssl.waitForFinished(30000);
        EXPECT_EQ(openssl.exitCode(), 0);
    }

    QTemporaryDir dir;
    QProcess process;
};

const QString kPassword = "Ge heim!42";

}  // namespace

TEST(MailSender, RefusesIncompleteMailsInOrder) {
    CEmailSenderSMTP smtp("127.0.0.1", 1, false, 5, "", "");
    struct Case {
        const char* name;
        QString from;
        QStringList to;
        QString subject, body, expected;
    } cases[] = {
        {"all empty", "", {}, "", "", "Kein Empfänger angegeben!"},
        {"blank recipients", "a@b.de", {"   "}, "S", "B", "Kein Empfänger angegeben!"},
        {"no subject", "a@b.de", {"x@y.de"}, "  ", "B", "Kein Betreff angegeben!"},
        {"body of blanks and line ends", "a@b.de", {"x@y.de"}, "S", " \n\r\n ", "Kein Inhalt angegeben!"},
        {"no sender over SMTP", " ", {"x@y.de"}, "S", "B", "Kein Absender angegeben!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smtp.Send(c.from, c.to, c.subject, c.body), c.expected);
    }
}

TEST(MailSender, ConnectTimeoutIsClamped) {
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(0), 5);
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(10), 10);
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(100), 45);
}

TEST(MailSender, TraceNeverCarriesCredentials) {
    const QString trace =
        "< 250-AUTH PLAIN LOGIN\n> AUTH LOGIN\n< 334 VXNlcm5hbWU6\n> dXNlcg==\n< 334 UGFzc3dvcmQ6\n> c2VjcmV0\n"
        "< 235 2.7.0 Authentication successful\n> MAIL FROM:<a@b.de>\n> AUTH PLAIN AHUAcA==";
    const QString redacted = CEmailSenderSMTP::RedactTrace(trace);
    EXPECT_FALSE(redacted.contains("dXNlcg==")) << redacted.toStdString();
    EXPECT_FALSE(redacted.contains("c2VjcmV0"));
    EXPECT_FALSE(redacted.contains("AHUAcA=="));
    EXPECT_TRUE(redacted.contains("> AUTH LOGIN"));
    EXPECT_TRUE(redacted.contains("> MAIL FROM:<a@b.de>"));
}

TEST(MailSender, StartTlsWithAuthReachesTheServer) {
    SmtpServer server("starttls", {"--user", "lehrer", "--password", kPassword});
    ASSERT_GT(server.port, 0);
    CEmailSenderSMTP::SetTrustedCAFile(server.cert());
    CEmailSenderSMTP smtp(" 127.0.0.1 ", server.port, true, 10, " lehrer ", " " + kPassword + " ");
    smtp.Set_Header_XMailer("  Pedavo Service 2024.1.1 ");
    const QString answer = smtp.Send("schule@example.org", {"a@example.org", " b@example.org"}, "Prüfung",
                                     "Zeile 1\nHöhe: 3\n", {});
    EXPECT_EQ(answer, "");
    CEmailSenderSMTP::SetTrustedCAFile({});

    const QByteArray mail = server.message();
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_TRUE(mail.contains("From: schule@example.org\r\n"));
    EXPECT_TRUE(mail.contains("To: a@example.org, b@example.org\r\n"));
    const QByteArray subject = "Subject: =?UTF-8?B?" + QString("Prüfung").toUtf8().toBase64() + "?=\r\n";
    EXPECT_TRUE(mail.contains(subject));
    EXPECT_TRUE(mail.contains("X-Mailer: Pedavo Service 2024.1.1\r\n"));
    EXPECT_TRUE(mail.contains("boundary=\"Pedavo-EMailversand=\""));
    EXPECT_TRUE(mail.contains("--Pedavo-EMailversand=\r\n"));
    EXPECT_TRUE(mail.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(mail.contains("H=C3=B6he: 3"));
    EXPECT_FALSE(mail.contains(kPassword.toUtf8()));

    const QJsonObject envelope = server.envelope();
    EXPECT_EQ(envelope["mail_from"].toString(), "schule@example.org");
    EXPECT_EQ(envelope["rcpt_tos"].toVariant().toStringList(), (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_TRUE(envelope["tls"].toBool());
    EXPECT_TRUE(envelope["auth"].toBool());
}

TEST(MailSender, ImplicitTlsOnPort465) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "port 465 needs root";
    // The server script picks its own port; for port 465 it must be told.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("key.pem"),
                              "-out", dir.filePath("cert.pem"), "-days", "1", "-subj", "/CN=localhost", "-addext",
                              "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    openssl.waitForFinished(30000);
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PV_SMTP_PORT", "465");
    server.setProcessEnvironment(env);
    server.start("/usr/bin/python3", {TestSupport::SourceDir() + "/tests/support/smtp_server.py", "--mode", "tls",
                                      "--cert", dir.filePath("cert.pem"), "--key", dir.filePath("key.pem"),
                                      "--outdir", dir.path()});
    ASSERT_TRUE(server.waitForReadyRead(15000));
    const QByteArray ready = server.readLine().trimmed();
    if (ready != "READY 465") {
        server.kill();
        server.waitForFinished();
        GTEST_SKIP() << "port 465 is taken: " << ready.toStdString();
    }
    CEmailSenderSMTP::SetTrustedCAFile(dir.filePath("cert.pem"));
    CEmailSenderSMTP smtp("127.0.0.1", 465, false, 10, "", "");
    EXPECT_EQ(smtp.Send("schule@example.org", {"a@example.org"}, "Betreff", "Inhalt"), "");
    CEmailSenderSMTP::SetTrustedCAFile({});
    server.closeWriteChannel();
    server.waitForFinished(5000);
    const QJsonObject envelope =
        QJsonDocument::fromJson(TestSupport::ReadFile(dir.filePath("1.json"))).object();
    EXPECT_TRUE(envelope["tls"].toBool());
}

TEST(MailSender, FailuresGiveTheGermanTextWithoutCredentials) {
    {
        SmtpServer server("starttls", {"--user", "lehrer", "--password", kPassword, "--refuse"});
        ASSERT_GT(server.port, 0);
        CEmailSenderSMTP::SetTrustedCAFile(server.cert());
        CEmailSenderSMTP smtp("127.0.0.1", server.port, true, 10, "lehrer", kPassword);
        const QString answer = smtp.Send("schule@example.org", {"a@example.org"}, "S", "B");
        CEmailSenderSMTP::SetTrustedCAFile({});
        EXPECT_TRUE(answer.startsWith("E-Mail konnte nicht gesendet werden.\n\n")) << answer.toStdString();
        EXPECT_TRUE(answer.contains("Curl DEBUG: "));
        EXPECT_TRUE(answer.contains("550"));
        EXPECT_FALSE(answer.contains(kPassword));
        const QByteArray plain = QByteArray("\0lehrer\0", 8) + kPassword.toUtf8();
        EXPECT_FALSE(answer.contains(QString::fromLatin1(plain.toBase64())));
        EXPECT_FALSE(answer.contains(QString::fromLatin1(kPassword.toUtf8().toBase64())));
    }
    {
        // A closed port: one a server listened on a moment ago.
        int port = 0;
        {
            SmtpServer gone("plain");
            port = gone.port;
        }
        ASSERT_GT(port, 0);
        CEmailSenderSMTP smtp("127.0.0.1", port, false, 5, "", "");
        const QString answer = smtp.Send("schule@example.org", {"a@example.org"}, "S", "B");
        EXPECT_TRUE(answer.startsWith("E-Mail konnte nicht gesendet werden.")) << answer.toStdString();
    }
    {
        // An empty server address cannot be prepared.
        CEmailSenderSMTP smtp(" ", QByteArray("macintosh"));
        EXPECT_TRUE(smtp.Send("a@b.de", {"x@y.de"}, "S", "B").startsWith("E-Mail konnte nicht aufbereitet werden."));
    }
}

TEST(MailSender, SendmailPipesTheExactMessage) {
    QTemporaryDir dir;
    // A temporary folder of this test's own: other test programs running at
    // the same time leave their message files in the shared one.
    QTemporaryDir ownTmp;
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTmp.path()));
    const QString store = dir.filePath("stdin.bin");
    const QString script = dir.filePath("sendmail stand-in.sh");
    TestSupport::WriteFile(script, "#!/bin/sh\ncat > \"$PV_STORE\"\necho \"$@\" > \"$PV_STORE.args\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PV_STORE", QFile::encodeName(store));

    CEmailSenderSMTP sendmail("  '" + script + "' -t -bm  ", "macintosh");
    EXPECT_EQ(sendmail.Send(" schule@example.org ", {"a@example.org", " b@example.org"}, "Zeugnis für Ärzte",
                            "\nZeile 1\nZeile 2\n"),
              "");
    EXPECT_EQ(TestSupport::ReadFile(store),
              QByteArray("From: <schule@example.org>\nTo: <a@example.org>;< b@example.org>\n"
                         "Subject: Zeugnis f\x9fr \x80rzte\n\nZeile 1\nZeile 2\n\n"));
    EXPECT_EQ(TestSupport::ReadFile(store + ".args"), "-t -bm\n");

    // No sender: no From line. A failing command reports its status.
    CEmailSenderSMTP failing("echo kaputt; exit 3", "macintosh");
    const QString answer = failing.Send("", {"a@example.org"}, "S", "B");
    EXPECT_TRUE(answer.startsWith("Command: cat '")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("Result: kaputt\n (ErrorCode: 3)")) << answer.toStdString();
    // The message file is gone afterwards.
    EXPECT_TRUE(QDir(ownTmp.path()).entryList({"Sendmail_*"}, QDir::AllEntries).isEmpty());

    // No place for the message file: the command does not run.
    QFile::remove(store);
    // A temporary "folder" that is a file takes no message file, not even for root.
    qputenv("TMPDIR", QFile::encodeName(script));
    EXPECT_EQ(sendmail.Send("a@b.de", {"x@y.de"}, "S", "B"), "E-Mail konnte nicht aufbereitet werden.");
    EXPECT_FALSE(QFile::exists(store));
    if (tmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    qunsetenv("PV_STORE");
}
