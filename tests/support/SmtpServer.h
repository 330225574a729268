#pragma once

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TestSupport {

// A real SMTP server on 127.0.0.1 (tests/support/smtp_server.py, run with the
// system's python, which has aiosmtpd) in the given mode ("plain",
// "starttls", ...; `extra` are further options of the script), with a
// certificate made for this run. Port is 0 when it did not start. Each mail
// it receives is kept as <n>.eml with its envelope as <n>.json.
class SmtpServer {
public:
    explicit SmtpServer(const QString& mode, const QStringList& extra = {}) {
        EXPECT_TRUE(eoDir.isValid());
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", eoDir.filePath("key.pem"),
                                  "-out", Cert(), "-days", "1", "-subj", "/CN=localhost", "-addext",
                                  "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        openssl.waitForFinished(30000);
        EXPECT_EQ(openssl.exitCode(), 0);
        eoProcess.start("/usr/bin/python3",
                        QStringList{SourceDir() + "/tests/support/smtp_server.py", "--mode", mode, "--cert", Cert(),
                                    "--key", eoDir.filePath("key.pem"), "--outdir", eoDir.path()} +
                            extra);
        if (!eoProcess.waitForReadyRead(15000))
            return;
        const QByteArray line = eoProcess.readLine().trimmed();
        if (line.startsWith("READY "))
            Port = line.mid(6).toInt();
    }
    ~SmtpServer() {
        eoProcess.closeWriteChannel();
        if (!eoProcess.waitForFinished(5000))
            eoProcess.kill();
        eoProcess.waitForFinished();
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    QString Cert() const { return eoDir.filePath("cert.pem"); }
    // The n-th mail received as it came, and its envelope.
    QByteArray Message(int n = 1) const { return ReadFile(eoDir.filePath(QString::number(n) + ".eml")); }
    QJsonObject Envelope(int n = 1) const {
        return QJsonDocument::fromJson(ReadFile(eoDir.filePath(QString::number(n) + ".json"))).object();
    }

    int Port = 0;

private:
    QTemporaryDir eoDir;
    QProcess eoProcess;
};

}  // namespace TestSupport
