/*
 * Tests the mail sender's two ways of sending, SMTP through libcurl and a sendmail command,
 * against a local SMTP server from the test support and a shell script that records what a
 * sendmail would receive. The tests cover refusals made before any connection, TLS and login, the
 * German failure texts with credentials kept out, the built message as mail readers parse it, line
 * breaks that could start header lines, and a sendmail command that fails, has no place for its
 * message file or runs past its limit. SetTrustedCAFile and TMPDIR are process-wide, so each test
 * that sets one puts it back.
 */
#include "app/CEmailSenderSMTP.h"
#include "app/MailMessage.h"

#include "support/MailCheck.h"
#include "support/SmtpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using TestSupport::SmtpServer;

// The blank and the '!' make trimming and the AUTH encodings matter; later checks look for this
// text and its base64 forms in answers and mails.
const QString kPassword = "Ge heim!42";

// Whether the process runs: it exists and has not ended (an ended one that
// nobody has reaped yet stays as a zombie).
bool Running(pid_t pid) {
    // Reads /proc/<pid>/stat, whose second field is the command name in parentheses; a missing
    // file gives no ')' and so false.
    const QByteArray stat = TestSupport::ReadFile("/proc/" + QString::number(pid) + "/stat");
    // The last ')' is taken because the name itself may contain one; for "1234 (sleep) S 1 …" end
    // is 11 and the state letter sits at 13.
    const qsizetype end = stat.lastIndexOf(')');
    // A zombie ('Z') counts as ended, so a killed child that has not been reaped yet does not keep
    // the wait loop below going.
    return end > 0 && stat.size() > end + 2 && stat[end + 2] != 'Z';
}

}  // namespace

TEST(MailSender, RefusesIncompleteMailsInOrder) {
    // Port 1 has no server; every case must be refused by the input checks before any connection
    // is tried.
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
        {"recipients without a mailbox", "a@b.de", {" ; ;", "<>", "Name <>"}, "S", "B", "Kein Empfänger angegeben!"},
        {"a sender without a mailbox over SMTP", "Schule <>", {"x@y.de"}, "S", "B", "Kein Absender angegeben!"},
    };
    // The first case, with everything empty, shows the recipient check comes first; the others
    // show subject, then body, then the sender, each checked only once the earlier ones pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smtp.Send(c.from, c.to, c.subject, c.body), c.expected);
    }
}

TEST(MailSender, ConnectTimeoutIsClamped) {
    // The timeout is held within 5 and 45 seconds: 0 is raised to 5, 100 is lowered to 45, and 10
    // in between stays.
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(0), 5);
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(10), 10);
    EXPECT_EQ(CEmailSenderSMTP::ConnectTimeout(100), 45);
}

TEST(MailSender, TraceNeverCarriesCredentials) {
    // The client's answers to the two 334 prompts and the argument of AUTH PLAIN must be removed,
    // while the AUTH LOGIN command line and the MAIL FROM line stay readable.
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
    // A server that asks for login; its Cert() is its certificate, which the sender must be told
    // to trust for STARTTLS to succeed.
    SmtpServer server("starttls", {"--user", "lehrer", "--password", kPassword});
    ASSERT_GT(server.Port, 0);
    CEmailSenderSMTP::SetTrustedCAFile(server.Cert());
    // Host, user and password carry outer blanks; the login only succeeds, as the envelope's
    // "auth" shows below, if the sender trims them.
    CEmailSenderSMTP smtp(" 127.0.0.1 ", server.Port, true, 10, " lehrer ", " " + kPassword + " ");
    smtp.Set_Header_XMailer("  Pedavo Service 2024.1.1 ");
    // The second recipient's leading blank must be gone in the To header and in the envelope.
    const QString answer = smtp.Send("schule@example.org", {"a@example.org", " b@example.org"}, "Prüfung",
                                     "Zeile 1\nHöhe: 3\n", {});
    EXPECT_EQ(answer, "");
    // Resetting the process-wide CA file keeps later tests from trusting this server's
    // certificate.
    CEmailSenderSMTP::SetTrustedCAFile({});

    const QByteArray mail = server.Message();
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_TRUE(mail.contains("From: schule@example.org\r\n"));
    EXPECT_TRUE(mail.contains("To: a@example.org, b@example.org\r\n"));
    // A subject with non-ASCII letters is expected as one UTF-8 base64 encoded word.
    const QByteArray subject = "Subject: =?UTF-8?B?" + QString("Prüfung").toUtf8().toBase64() + "?=\r\n";
    EXPECT_TRUE(mail.contains(subject));
    EXPECT_TRUE(mail.contains("X-Mailer: Pedavo Service 2024.1.1\r\n"));
    // The boundary is a fixed string, and the body goes out as quoted-printable UTF-8, which turns
    // "ö" into "=C3=B6".
    EXPECT_TRUE(mail.contains("boundary=\"Pedavo-EMailversand=\""));
    EXPECT_TRUE(mail.contains("--Pedavo-EMailversand=\r\n"));
    EXPECT_TRUE(mail.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(mail.contains("H=C3=B6he: 3"));
    EXPECT_FALSE(mail.contains(kPassword.toUtf8()));

    const QJsonObject envelope = server.Envelope();
    EXPECT_EQ(envelope["mail_from"].toString(), "schule@example.org");
    EXPECT_EQ(envelope["rcpt_tos"].toVariant().toStringList(), (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_TRUE(envelope["tls"].toBool());
    EXPECT_TRUE(envelope["auth"].toBool());
}

// Connecting to port 465 without STARTTLS must speak TLS from the start, which the envelope's
// "tls" flag confirms.
TEST(MailSender, ImplicitTlsOnPort465) {
    // Binding a port below 1024 needs root, so other users skip this test.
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
    // The server script reads its port from PV_SMTP_PORT here instead of picking a free one.
    env.insert("PV_SMTP_PORT", "465");
    server.setProcessEnvironment(env);
    server.start("/usr/bin/python3", {TestSupport::SourceDir() + "/tests/support/smtp_server.py", "--mode", "tls",
                                      "--cert", dir.filePath("cert.pem"), "--key", dir.filePath("key.pem"),
                                      "--outdir", dir.path()});
    ASSERT_TRUE(server.waitForReadyRead(15000));
    const QByteArray ready = server.readLine().trimmed();
    // The script's first line names the port it listens on; any other answer means 465 could not
    // be used, and the server is killed before the skip.
    if (ready != "READY 465") {
        server.kill();
        server.waitForFinished();
        GTEST_SKIP() << "port 465 is taken: " << ready.toStdString();
    }
    CEmailSenderSMTP::SetTrustedCAFile(dir.filePath("cert.pem"));
    CEmailSenderSMTP smtp("127.0.0.1", 465, false, 10, "", "");
    EXPECT_EQ(smtp.Send("schule@example.org", {"a@example.org"}, "Betreff", "Inhalt"), "");
    CEmailSenderSMTP::SetTrustedCAFile({});
    // Closing the server's input and waiting up to 5 s comes before reading 1.json, the envelope
    // it wrote to the output folder.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    const QJsonObject envelope =
        QJsonDocument::fromJson(TestSupport::ReadFile(dir.filePath("1.json"))).object();
    EXPECT_TRUE(envelope["tls"].toBool());
}

TEST(MailSender, FailuresGiveTheGermanTextWithoutCredentials) {
    {
        // With --refuse the server answers the recipient with 550, so the send fails after login
        // and the answer must explain that.
        SmtpServer server("starttls", {"--user", "lehrer", "--password", kPassword, "--refuse"});
        ASSERT_GT(server.Port, 0);
        CEmailSenderSMTP::SetTrustedCAFile(server.Cert());
        CEmailSenderSMTP smtp("127.0.0.1", server.Port, true, 10, "lehrer", kPassword);
        const QString answer = smtp.Send("schule@example.org", {"a@example.org"}, "S", "B");
        CEmailSenderSMTP::SetTrustedCAFile({});
        EXPECT_TRUE(answer.startsWith("E-Mail konnte nicht gesendet werden.\n\nUrsache: Der Server hat den "
                                      "Empfänger „a@example.org“ abgelehnt: 550 5.7.1 Empfang verweigert\n\n"))
            << answer.toStdString();
        // The libcurl trace is appended to the answer, so the three checks after it prove that the
        // trace is redacted.
        EXPECT_TRUE(answer.contains("Curl DEBUG: "));
        EXPECT_FALSE(answer.contains(kPassword));
        // AUTH PLAIN sends NUL, user, NUL, password as one base64 string; neither that nor the
        // password's own base64, as AUTH LOGIN sends it, may appear.
        const QByteArray plain = QByteArray("\0lehrer\0", 8) + kPassword.toUtf8();
        EXPECT_FALSE(answer.contains(QString::fromLatin1(plain.toBase64())));
        EXPECT_FALSE(answer.contains(QString::fromLatin1(kPassword.toUtf8().toBase64())));
    }
    {
        // A closed port: one a server listened on a moment ago.
        int port = 0;
        {
            // The server ends with this scope, leaving a port that had a listener a moment ago, so
            // the connection is refused rather than left waiting.
            SmtpServer gone("plain");
            port = gone.Port;
        }
        ASSERT_GT(port, 0);
        CEmailSenderSMTP smtp("127.0.0.1", port, false, 5, "", "");
        const QString answer = smtp.Send("schule@example.org", {"a@example.org"}, "S", "B");
        EXPECT_TRUE(answer.startsWith("E-Mail konnte nicht gesendet werden.\n\nUrsache: Der Server „127.0.0.1“ "
                                      "nimmt keine Verbindung an. (libcurl: "))
            << answer.toStdString();
    }
    // Server names libcurl refuses, and none: the cause on a line of its own.
    const struct Case {
        const char* name;
        QString host;
        QString expected;
    } hosts[] = {
        {"a blank", "smtp example.org",
         "E-Mail konnte nicht gesendet werden.\n\nUrsache: Der Servername „smtp example.org“ ist ungültig."},
        {"a line break", "127.0.0.1\nmail.example.org",
         "E-Mail konnte nicht gesendet werden.\n\nUrsache: Der Servername „127.0.0.1\\nmail.example.org“ ist "
         "ungültig."},
        {"none", " ", "E-Mail konnte nicht aufbereitet werden.\n\nUrsache: Kein SMTP-Server angegeben."},
    };
    // An invalid host yields "nicht gesendet" with a line break shown as \n; a blank host yields
    // "nicht aufbereitet" because nothing could be set up.
    for (const Case& c : hosts) {
        SCOPED_TRACE(c.name);
        CEmailSenderSMTP smtp(c.host, 25, false, 5, "", "");
        const QString answer = smtp.Send("a@b.de", {"x@y.de"}, "S", "B");
        EXPECT_TRUE(answer.startsWith(c.expected)) << answer.toStdString();
    }
    {
        // A sender built for sendmail with no command takes the SMTP way.
        CEmailSenderSMTP smtp(" ");
        // The one-argument constructor takes a sendmail command; a blank one falls back to SMTP,
        // where no server is set, so preparing the mail fails.
        EXPECT_TRUE(smtp.Send("a@b.de", {"x@y.de"}, "S", "B").startsWith("E-Mail konnte nicht aufbereitet werden."));
    }
}

// A stand-in for sendmail that reads its input as sendmail does without -i
// (a line of a lone "." ends it) and keeps what it read in $PV_STORE, its
// arguments in $PV_STORE.args.
class SendmailStandIn {
public:
    // Creates an owner-only executable script that records its arguments and standard input, and
    // points PV_STORE at the store file.
    SendmailStandIn() {
        // The sed program prints each line until one that is just ".", where it quits without
        // printing it, so a bare dot line would cut the stored mail short.
        TestSupport::WriteFile(Script(),
                               "#!/bin/sh\necho \"$@\" > \"$PV_STORE.args\"\nsed -n '/^\\.$/q;p' > \"$PV_STORE\"\n");
        QFile::setPermissions(Script(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PV_STORE", QFile::encodeName(Store()));
    }
    // The temporary folder removes the script and its files; only the environment variable needs
    // undoing here.
    ~SendmailStandIn() { qunsetenv("PV_STORE"); }
    // The script's name has a blank, so the sendmail command lines below must quote it.
    QString Script() const { return eoDir.filePath("sendmail stand-in.sh"); }
    QString Store() const { return eoDir.filePath("stdin.eml"); }

private:
    QTemporaryDir eoDir;
};

// Each case is sent both over SMTP and through the script, and every mail is parsed back and
// compared with what was given, headers and attachment included.
TEST(MailSender, BothWaysSendAMailThatReadersDecode) {
    // Fixing zone and locale makes the expected UTC offset of each case, 7200 or 3600, follow from
    // its date.
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    TestSupport::ScopedLocale locale("de_DE");
    SmtpServer server("plain");
    ASSERT_GT(server.Port, 0);
    SendmailStandIn sendmail;
    QTemporaryDir files;
    // A name that needs RFC 2231 pieces.
    const QString attachment =
        files.filePath("Übersicht der Schülerdaten für das Schuljahr 2026-2027 (vollständig).txt");
    // The attachment holds a NUL and a 0xFF byte, so only a binary-safe encoding brings it back
    // equal; it is compared through toLatin1.
    const QByteArray attached = QByteArrayLiteral("Klasse;Sch\xc3\xbcler\n5a;28\n\x00\xff");
    TestSupport::WriteFile(attachment, attached);

    const QString longSubject =
        "Test E-Mail: Benachrichtigung über die nächtliche Übertragung der Schülerdaten an die "
        "Verwaltungslösung – Größe, Prüfsumme und Rückmeldung der Schule";
    const QString longPlainSubject =
        "Test E-Mail: Service-Benachrichtigung of the Pedavo Service for the nightly transfer of the pupils' data "
        "to the school administration";
    const QString longWordSubject =
        "Test E-Mail: see https://verwaltung.example.org/schulen/nord/protokolle/2026/07/14/uebertragung.log";
    // Runs of blanks, two of them where a fold at every blank would fall:
    // readers that unfold a line break and the blanks after it into one blank
    // read those runs as one.
    const QString blankRunsSubject =
        "Test E-Mail:  Protokoll   der nightly transfer of the pupils' data   to the school administration "
        "(Nord),   report of   the last  week and  the   errors  Ende";
    const QString blankRunsMailer =
        "Pedavo Service 2024.1.1  (Linux;  Qt 6.4)  Schulverwaltung der  Grundschule   Nord,  Rechner  Verwaltung-01";
    const struct Case {
        const char* name;
        QDateTime sent;
        int offset;
        QString from;
        QStringList to;
        QStringList readTo;
        QString subject;
        QString body;
        QStringList attachments;
        // Every case uses this mailer unless it gives its own, as the last case does with runs of
        // blanks.
        QString mailer = "Pedavo Service 2024.1.1";
    } cases[] = {
        {"umlauts in summer", QDateTime(QDate(2026, 7, 14), QTime(9, 30, 5)), 7200,
         "Grundschule Überlingen <schule@example.org>",
         {" verwaltung.nord@example.org", "Anna-Sophie Müller-Lüdenscheidt <a@example.org>"},
         {"verwaltung.nord@example.org", "Anna-Sophie Müller-Lüdenscheidt <a@example.org>"},
         "Grüße aus Überlingen", "Grüße aus Überlingen\nHöhe: 3 €\n.\nEnde", {}},
        {"long subject and an attachment in winter", QDateTime(QDate(2026, 12, 17), QTime(5, 9, 36)), 3600,
         "schule@example.org",
         {"\"Meier, Bernd\" <a@example.org>", "b@example.org"}, {"Meier, Bernd <a@example.org>", "b@example.org"},
         longSubject, "Eine lange Zeile: " + longSubject + " " + longSubject,
         {attachment, files.path(), files.filePath("fehlt.txt"), ""}},
        {"long plain subject", QDateTime(QDate(2026, 3, 29), QTime(3, 0, 0)), 7200, "schule@example.org",
         {"a@example.org", "b@example.org"}, {"a@example.org", "b@example.org"}, longPlainSubject, "Inhalt", {}},
        {"plain subject with a word longer than a line", QDateTime(QDate(2026, 10, 25), QTime(3, 30, 0)), 3600,
         "schule@example.org", {"a@example.org", "b@example.org"}, {"a@example.org", "b@example.org"},
         longWordSubject, "Inhalt", {}},
        // Lines that begin with the boundary's delimiter or with "From ",
        // at a line's start and where quoted-printable breaks a long line;
        // a subject that folds at two blanks between long words.
        {"lines a reader splits or a delivery changes", QDateTime(QDate(2026, 5, 4), QTime(12, 0, 0)), 7200,
         "schule@example.org", {"Meier, Bernd <a@example.org>"}, {"Meier, Bernd <a@example.org>"},
         "Test E-Mail:  " + QString(77, 'A') + "  " + QString(77, 'B') + "  Ende",
         "--Pedavo-EMailversand=\n--Pedavo-EMailversand=--\nFrom the school\n" + QString(75, 'x') +
             "--Pedavo-EMailversand=\n" + QString(75, 'y') + "From here\n- Punkt\nFrom",
         {attachment}},
        {"runs of blanks in the subject and the mailer", QDateTime(QDate(2026, 9, 1), QTime(7, 45, 0)), 7200,
         "schule@example.org", {"a@example.org"}, {"a@example.org"}, blankRunsSubject, "Inhalt", {},
         blankRunsMailer},
    };
    QStringList ids;
    int received = 0;
    for (const Case& c : cases) {
        for (const bool overSmtp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (overSmtp ? " over SMTP" : " through sendmail"));
            // Pins the current time for the Date header, so each case's date and offset can be
            // checked.
            TestSupport::ScopedNow now(c.sent);
            CEmailSenderSMTP sender = overSmtp ? CEmailSenderSMTP("127.0.0.1", server.Port, false, 10, "", "")
                                               : CEmailSenderSMTP("'" + sendmail.Script() + "' -t -bm");
            sender.Set_Header_XMailer(c.mailer);
            ASSERT_EQ(sender.Send(c.from, c.to, c.subject, c.body, c.attachments), "");
            // Message(n) is the n-th mail the server received; received counts only the SMTP
            // sends, since the script's store is overwritten each time.
            const QByteArray raw = overSmtp ? server.Message(++received) : TestSupport::ReadFile(sendmail.Store());
            const QJsonObject mail = TestSupport::ExpectStandardMail(
                raw, {c.subject, c.body, {c.from}, c.readTo, c.sent, c.offset, "example.org"});
            EXPECT_EQ(mail["x_mailer"].toString(), c.mailer);
            EXPECT_EQ(mail["email_mime"]["x_mailer"].toString(), c.mailer);
            // The file once, the folder and the missing file skipped.
            const QJsonArray parts = mail["attachments"].toArray();
            // Of the four attachment entries, only the real file becomes a part; the folder, the
            // missing file and the empty name are skipped.
            ASSERT_EQ(parts.size(), c.attachments.isEmpty() ? 0 : 1);
            if (!parts.isEmpty()) {
                EXPECT_EQ(parts[0]["filename"].toString(), QFileInfo(attachment).fileName());
                EXPECT_EQ(parts[0]["content"].toString().toLatin1(), attached);
            }
            ids << mail["message_id"].toString();
            if (overSmtp) {
                // The envelope carries the bare mailboxes.
                QStringList mailboxes;
                for (const QString& to : c.readTo)
                    mailboxes << (to.contains('<') ? to.section('<', 1).chopped(1) : to);
                const QJsonObject envelope = server.Envelope(received);
                EXPECT_EQ(envelope["mail_from"].toString(), "schule@example.org");
                EXPECT_EQ(envelope["rcpt_tos"].toVariant().toStringList(), mailboxes);
            }
        }
    }
    // All twelve Message-IDs, six cases sent two ways each, must differ from one another.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << ids.join(' ').toStdString();
}

// Random names with Polish and Turkish letters, many too long for one encoded
// word: each is read exactly by the rule of RFC 2047 that readers follow,
// and a name is cut only after a blank of its own.
TEST(MailSender, LongDisplayNamesAreCutOnlyAtTheirBlanks) {
    const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString special = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻçğıöşüÇĞİÖŞÜ";
    // A fixed seed makes the 500 names the same on every run, so a failure can be reproduced.
    QRandomGenerator random(20261217);
    QStringList names;
    QStringList to;
    for (int n = 0; n < 500; ++n) {
        QStringList words;
        // Each name has 1 to 6 words of 2 to 12 letters; about one letter in four is taken from
        // the Polish and Turkish set.
        const int count = 1 + random.bounded(6);
        for (int w = 0; w < count; ++w) {
            QString word;
            const int length = 2 + random.bounded(11);
            for (int i = 0; i < length; ++i)
                word += random.bounded(4) == 0 ? special[random.bounded(special.size())]
                                               : letters[random.bounded(letters.size())];
            words << word;
        }
        names << words.join(' ');
        to << names.last() + " <r" + QString::number(n) + "@example.org>";
    }
    // The message is only built, not sent, and then parsed, so this checks header encoding alone.
    const QJsonObject mail = TestSupport::ReadMail(MailMessage::Build({"schule@example.org", to, "S", "B", "", {}}));
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    // 75 characters is the RFC 2047 limit for an encoded word; 78 is the line length the header
    // folding must keep to.
    EXPECT_LE(mail["longest_word"].toInt(), 75);
    EXPECT_LE(mail["longest_line"].toInt(), 78);
    const QJsonArray read = mail["to"].toArray();
    ASSERT_EQ(read.size(), names.size());
    int cutNames = 0;
    for (qsizetype n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n].toStdString());
        EXPECT_EQ(read[n]["rfc2047_name"].toString(), names[n]);
        // "cuts" are the pieces of a name split over several encoded words; each must end with a
        // blank that belongs to the name.
        const QStringList cuts = read[n]["cuts"].toVariant().toStringList();
        for (const QString& cut : cuts)
            EXPECT_TRUE(cut.endsWith(' ')) << cut.toStdString();
        // Python's email (3.11) keeps the blank between two encoded words of
        // a name, against RFC 2047, so it reads exactly the names not cut.
        if (cuts.isEmpty()) {
            EXPECT_EQ(read[n]["name"].toString(), names[n]);
        } else {
            ++cutNames;
        }
    }
    // Makes sure the random names really included some that needed cutting.
    EXPECT_GT(cutNames, 0);
}

// Recipients as the settings give them (a trailing ";", blanks between two
// ";", an empty "<>") and line breaks in the subject: both ways send to the
// real recipients only, and no text starts a header line of its own.
TEST(MailSender, EmptyRecipientsAndLineBreaksStartNothing) {
    SmtpServer server("plain");
    ASSERT_GT(server.Port, 0);
    SendmailStandIn sendmail;
    // A CRLF and a Bcc line in the subject must stay inside the subject and not start a header
    // line of their own.
    const QString subject = "Betreff\r\nBcc: boese@example.org";
    // Empty entries, blank pieces between ";", a trailing ";" and an empty "<>" must all drop out,
    // leaving the three mailboxes.
    const QStringList to{"a@example.org; ;", "", "b@example.org;", "Eva <c@example.org>", "Name <>;"};
    const QStringList mailboxes{"a@example.org", "b@example.org", "c@example.org"};
    const QStringList fields{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version", "Content-Type"};
    int received = 0;
    for (const bool overSmtp : {true, false}) {
        SCOPED_TRACE(overSmtp ? "over SMTP" : "through sendmail");
        CEmailSenderSMTP sender = overSmtp ? CEmailSenderSMTP("127.0.0.1", server.Port, false, 10, "", "")
                                           : CEmailSenderSMTP("'" + sendmail.Script() + "' -t -bm");
        ASSERT_EQ(sender.Send("Schule <schule@example.org>", to, subject, "Inhalt"), "");
        const QByteArray raw = overSmtp ? server.Message(++received) : TestSupport::ReadFile(sendmail.Store());
        // Every line of the header is a known field or the fold of one.
        const QByteArray header = raw.left(raw.indexOf(overSmtp ? "\r\n\r\n" : "\n\n"));
        for (const QByteArray& line : header.split('\n')) {
            if (line.startsWith(' '))
                continue;
            // A line without ':' gives indexOf -1, so left returns the whole line, which matches
            // no field and fails the check.
            EXPECT_TRUE(fields.contains(QString::fromLatin1(line.left(line.indexOf(':')))))
                << line.toStdString();
        }
        const QJsonObject mail = TestSupport::ReadMail(raw);
        EXPECT_EQ(mail["subject"].toString(), subject);
        QStringList read;
        for (const QJsonValue& address : mail["to"].toArray())
            read << address["address"].toString();
        EXPECT_EQ(read, mailboxes);
        if (overSmtp) {
            EXPECT_EQ(server.Envelope(received)["rcpt_tos"].toVariant().toStringList(), mailboxes);
        }
    }
}

// An entry of several addresses or with a control character, and a sender
// like it: both ways give the same answer naming it, and nothing is sent.
TEST(MailSender, AddressesThatAreNotOneAreRefusedAlikeOnBothWays) {
    SmtpServer server("plain");
    ASSERT_GT(server.Port, 0);
    SendmailStandIn sendmail;
    // Multi-address entries get this hint added; control-character entries are named with the
    // characters escaped, as \r\n or \x1B.
    const QString severalTo = " Mehrere Empfänger werden mit „;“ getrennt.";
    const struct Case {
        const char* name;
        QString from;
        QStringList to;
        QString expected;
    } cases[] = {
        {"a comma list", "schule@example.org", {"a@example.org, b@example.org"},
         "Der Empfänger „a@example.org, b@example.org“ ist keine einzelne E-Mail-Adresse." + severalTo},
        {"a list of bracketed addresses", "schule@example.org", {"c@example.org; <a@example.org>, <b@example.org>"},
         "Der Empfänger „<a@example.org>, <b@example.org>“ ist keine einzelne E-Mail-Adresse." + severalTo},
        {"two addresses with a blank", "schule@example.org", {"a@example.org b@example.org"},
         "Der Empfänger „a@example.org b@example.org“ ist keine einzelne E-Mail-Adresse." + severalTo},
        {"a line break in a mailbox beside a good recipient", "schule@example.org",
         {"a@example.org", "d@example.org\r\nBcc: boese@example.org"},
         "Der Empfänger „d@example.org\\r\\nBcc: boese@example.org“ enthält einen Zeilenumbruch oder ein anderes "
         "Steuerzeichen."},
        {"a line break in a name", "schule@example.org", {"Eva\nBcc: boese@example.org <c@example.org>"},
         "Der Empfänger „Eva\\nBcc: boese@example.org <c@example.org>“ enthält einen Zeilenumbruch oder ein "
         "anderes Steuerzeichen."},
        {"an escape character", "schule@example.org", {"a@exam\x1bple.org"},
         "Der Empfänger „a@exam\\x1Bple.org“ enthält einen Zeilenumbruch oder ein anderes Steuerzeichen."},
        {"a sender with a line break", "Schule\r\nBcc: boese@example.org <schule@example.org>", {"a@example.org"},
         "Der Absender „Schule\\r\\nBcc: boese@example.org <schule@example.org>“ enthält einen Zeilenumbruch "
         "oder ein anderes Steuerzeichen."},
        {"a sender of two addresses", "schule@example.org, boese@example.org", {"a@example.org"},
         "Der Absender „schule@example.org, boese@example.org“ ist keine einzelne E-Mail-Adresse."},
        {"a sender without a mailbox", "Schule <>", {"a@example.org"}, "Kein Absender angegeben!"},
    };
    // Each refusal must be the same text over SMTP and through sendmail, given before anything is
    // handed to either.
    for (const Case& c : cases) {
        for (const bool overSmtp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (overSmtp ? " over SMTP" : " through sendmail"));
            CEmailSenderSMTP sender = overSmtp ? CEmailSenderSMTP("127.0.0.1", server.Port, false, 10, "", "")
                                               : CEmailSenderSMTP("'" + sendmail.Script() + "' -t -bm");
            EXPECT_EQ(sender.Send(c.from, c.to, "Betreff", "Inhalt"), c.expected);
        }
    }
    // Neither the server nor the script received anything over all the cases.
    EXPECT_TRUE(server.Message().isEmpty());
    EXPECT_FALSE(QFile::exists(sendmail.Store()));
}

TEST(MailSender, SendmailCommandAndAnswers) {
    // A temporary folder of this test's own: other test programs running at
    // the same time leave their message files in the shared one.
    QTemporaryDir ownTmp;
    // The old TMPDIR is kept so it can be restored, or removed if it was unset, at the end.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTmp.path()));
    SendmailStandIn standIn;

    CEmailSenderSMTP sendmail("  '" + standIn.Script() + "' -t -bm  ");
    EXPECT_EQ(sendmail.Send("a@b.de", {"x@y.de"}, "S", "B"), "");
    // echo writes the arguments with a newline; the outer blanks of the command were trimmed and
    // its quoting undone by the shell.
    EXPECT_EQ(TestSupport::ReadFile(standIn.Store() + ".args"), "-t -bm\n");

    // A failing command reports its status.
    CEmailSenderSMTP failing("echo kaputt; exit 3");
    // An empty sender is not refused on the sendmail way; the command runs and its output and exit
    // status form the answer.
    const QString answer = failing.Send("", {"a@example.org"}, "S", "B");
    EXPECT_TRUE(answer.startsWith("Command: cat '")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("Result: kaputt\n (ErrorCode: 3)")) << answer.toStdString();
    // The message file is gone afterwards.
    EXPECT_TRUE(QDir(ownTmp.path()).entryList({"Sendmail_*"}, QDir::AllEntries).isEmpty());

    // No place for the message file: the command does not run.
    QFile::remove(standIn.Store());
    // A temporary "folder" that is a file takes no message file, not even for root.
    qputenv("TMPDIR", QFile::encodeName(standIn.Script()));
    // TMPDIR now names a file, so the message file cannot be created and the command is never run.
    EXPECT_EQ(sendmail.Send("a@b.de", {"x@y.de"}, "S", "B"), "E-Mail konnte nicht aufbereitet werden.");
    EXPECT_FALSE(QFile::exists(standIn.Store()));
    if (tmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
}

// A sendmail command still running at its limit of 15 s is ended with all it
// started, also a program that ignores SIGTERM (a sendmail in its queue step
// that might still deliver the mail), and the mail counts as not sent.
TEST(MailSender, ASendmailCommandAtItsLimitIsEndedWithAllItStarted) {
    QTemporaryDir root;
    const QString pidFile = root.filePath("pid");
    qputenv("PV_PID", QFile::encodeName(pidFile));
    // The shell ignores TERM and records its pid, and exec keeps that pid for sleep, which still
    // ignores TERM, so only a stronger signal ends it.
    CEmailSenderSMTP sendmail("/bin/sh -c 'trap \"\" TERM; echo $$ >\"$PV_PID\"; exec /bin/sleep 60'");
    QElapsedTimer took;
    took.start();
    const QString answer = sendmail.Send("a@b.de", {"x@y.de"}, "S", "B");
    // At the limit (its coarse timer may fire up to 5 % early) and a moment's grace.
    EXPECT_GE(took.elapsed(), 14000);
    EXPECT_LT(took.elapsed(), 16500);
    EXPECT_TRUE(answer.endsWith("(ErrorCode: 143)")) << answer.toStdString();
    // The pid file names the sleep process, thanks to exec, so Running checks the very program
    // that had to be killed.
    const pid_t pid = pid_t(TestSupport::ReadFile(pidFile).trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    // Killed before Send returned: ended a moment later.
    QElapsedTimer moment;
    moment.start();
    while (Running(pid) && moment.elapsed() < 200) QThread::msleep(10);
    EXPECT_FALSE(Running(pid));
    ::kill(pid, SIGKILL);
    qunsetenv("PV_PID");
}
