#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Real HTTP peers on 127.0.0.1 for the network tests: the scripted server of
// tests/support/http_server.py (see its header for the route keys), its proxy
// mode, certificates made with openssl at test time and a refused port.
namespace TestSupport {

// A test CA and server certificates for 127.0.0.1, made in a folder of their
// own: good (signed by the CA, names 127.0.0.1 and localhost), wrong host
// (signed by the CA, names only "other.invalid"), expired (signed by the CA,
// valid until yesterday) and self-signed (names 127.0.0.1, signed by itself).
struct TestCertificates {
    struct Pair {
        QString Cert;
        QString Key;
    };
    QString CAFile;
    Pair Good;
    Pair WrongHost;
    Pair Expired;
    Pair SelfSigned;

    // Makes every file; false (and a message in Error) when openssl fails.
    bool Make();
    QString Error;

private:
    std::shared_ptr<QTemporaryDir> eoDir;
};

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Starts the server with the routes; with a certificate pair it speaks
    // HTTPS; on another loopback address (such as "::1") when one is given.
    // False when it did not report its port.
    bool Start(const QJsonObject& routes, const TestCertificates::Pair& tls = {},
               const QString& address = QStringLiteral("127.0.0.1"));
    // Starts the CONNECT proxy stand-in.
    bool StartProxy();
    void Stop();

    int Port() const { return eiPort; }
    // "http(s)://127.0.0.1:<port><path>" (an IPv6 address in brackets).
    QString Url(const QString& path) const;
    // The requests received so far, oldest first (method, path, query,
    // headers as [name, value] pairs, body).
    QList<QJsonObject> Requests() const;
    // The value of the first header of that name (letter case ignored) in the
    // request, "" when it is missing.
    static QString Header(const QJsonObject& request, const QString& name);

private:
    bool Launch(const QStringList& arguments);

    QTemporaryDir eoDir;
    QProcess eoProcess;
    int eiPort = 0;
    bool ebTls = false;
    QString esAddress = QStringLiteral("127.0.0.1");
};

// A port on 127.0.0.1 that nothing listens on (it was bound a moment ago).
int RefusedPort();

}  // namespace TestSupport
