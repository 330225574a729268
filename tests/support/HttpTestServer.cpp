/*
 * Starts local test peers as child processes and talks to them through files in a temporary
 * folder. TestCertificates::Make runs the openssl command line to build a CA, three server
 * certificates signed by it and one self-signed certificate, all inside a folder the struct owns.
 * HttpTestServer writes the routes as JSON, launches the Python script with them and a request log
 * path, and takes the port from the script's first output line; Url and Requests then rely on that
 * port and on the log the script writes. The destructor calls Stop, so the child does not outlive
 * its object. RefusedPort gives a loopback port that was bound and released without listening.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include "TestSupport.h"

namespace TestSupport {

namespace {

// Standard output and error are merged, so a failure message carries the command line followed by
// the tool's whole output. Failing to start, running past 60 seconds, crashing or exiting nonzero
// all count as failure.
bool runOpenSSL(const QStringList& arguments, QString& error) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

}  // namespace

bool TestCertificates::Make() {
    // The folder is held by a shared pointer, so copies of the struct share it, and it is removed
    // with the last copy, taking every certificate path with it.
    eoDir = std::make_shared<QTemporaryDir>();
    if (!eoDir->isValid()) {
        Error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = eoDir->path() + QLatin1Char('/');
    // Each key is a P-256 EC key written without a passphrase (-nodes), so a server can load it
    // unattended.
    const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    CAFile = d + "ca.pem";
    // The CA must exist first because every signed pair names ca.pem and ca.key; a failure returns
    // with Error set.
    if (!runOpenSSL(QStringList{"req", "-x509"} + ecKey +
                        QStringList{"-keyout", d + "ca.key", "-out", CAFile, "-days", "2", "-subj",
                                    "/CN=Pedavo Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                    "keyUsage=critical,keyCertSign,cRLSign"},
                    Error))
        return false;

    // The Pair paths are set before any step, so they are filled even when a step fails. The steps
    // are: write an extension file, make a key and CSR, then have the CA sign the CSR with those
    // extensions. A failed open of the extension file returns false without setting Error.
    auto signedPair = [&](const QString& name, const QString& altNames, const QString& days, Pair& pair) {
        pair = {d + name + ".pem", d + name + ".key"};
        QFile ext(d + name + ".ext");
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(
            ("subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n").toUtf8());
        ext.close();
        return runOpenSSL(QStringList{"req"} + ecKey +
                              QStringList{"-keyout", pair.Key, "-out", d + name + ".csr", "-subj", "/CN=" + name},
                          Error) &&
               runOpenSSL({"x509", "-req", "-in", d + name + ".csr", "-CA", CAFile, "-CAkey", d + "ca.key",
                           "-CAcreateserial", "-out", pair.Cert, "-days", days, "-extfile", d + name + ".ext"},
                          Error);
    };
    // The checks short-circuit, so a failure skips the later pairs. Expired passes "-1" as its
    // validity in days, so its end lies before the moment it is made.
    if (!signedPair("good", "IP:127.0.0.1,DNS:localhost", "2", Good) ||
        !signedPair("wronghost", "DNS:other.invalid", "2", WrongHost) ||
        !signedPair("expired", "IP:127.0.0.1,DNS:localhost", "-1", Expired))
        return false;
    // This pair is not signed by the CA, so a client that trusts only CAFile rejects it even
    // though its name matches 127.0.0.1.
    SelfSigned = {d + "self.pem", d + "self.key"};
    return runOpenSSL(QStringList{"req", "-x509"} + ecKey +
                          QStringList{"-keyout", SelfSigned.Key, "-out", SelfSigned.Cert, "-days", "2", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                      Error);
}

HttpTestServer::HttpTestServer() = default;

HttpTestServer::~HttpTestServer() {
    Stop();
}

bool HttpTestServer::Launch(const QStringList& arguments) {
    // Only standard error is forwarded; standard output stays readable so the READY line can be
    // parsed.
    eoProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The log path lies in this server's own folder, which is the same file Requests reads.
    eoProcess.start(QStringLiteral("/usr/bin/python3"), QStringList{SourceDir() + "/tests/support/http_server.py",
                                                                    "--log", eoDir.filePath("requests.log")} +
                                                            arguments);
    // Reads until a full line has arrived or 20 s pass. Each wait uses the time left, but at least
    // 1 ms, so an expired deadline is never passed on as zero or as an unbounded wait.
    QDeadlineTimer deadline(20000);
    QByteArray line;
    while (!deadline.hasExpired() && !line.endsWith('\n')) {
        if (!eoProcess.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        line += eoProcess.readLine();
    }
    // For example, "READY 40123\n" gives port 40123 from the text after the six-character prefix.
    // A missing line, or a port that is non-numeric or not positive, fails the launch.
    if (!line.startsWith("READY "))
        return false;
    eiPort = line.mid(6).trimmed().toInt();
    return eiPort > 0;
}

bool HttpTestServer::Start(const QJsonObject& routes, const TestCertificates::Pair& tls, const QString& address) {
    // The routes file is rewritten on each Start, so an earlier one in the same folder is
    // overwritten.
    QFile file(eoDir.filePath("routes.json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(routes).toJson());
    file.close();
    esAddress = address;
    QStringList arguments{"--routes", file.fileName(), "--bind", address};
    // An empty Cert (the default Pair) means plain HTTP; Key is passed only together with Cert.
    ebTls = !tls.Cert.isEmpty();
    if (ebTls)
        arguments << "--cert" << tls.Cert << "--key" << tls.Key;
    return Launch(arguments);
}

// Proxy mode takes no routes and leaves esAddress and ebTls unchanged, so Url keeps their earlier
// or default values.
bool HttpTestServer::StartProxy() {
    return Launch({"--proxy"});
}

// A child that never started or has already exited returns at once, so Stop can run again from the
// destructor after an explicit call.
void HttpTestServer::Stop() {
    if (eoProcess.state() == QProcess::NotRunning)
        return;
    eoProcess.closeWriteChannel();
    if (!eoProcess.waitForFinished(5000)) {
        eoProcess.kill();
        eoProcess.waitForFinished(5000);
    }
}

QString HttpTestServer::Url(const QString& path) const {
    const QString host = esAddress.contains(QLatin1Char(':')) ? "[" + esAddress + "]" : esAddress;
    return QString(ebTls ? "https" : "http") + "://" + host + ":" + QString::number(eiPort) + path;
}

// Each nonblank log line becomes one object. A line that is not a JSON object yields an empty
// object rather than being dropped, so the count matches the lines. A missing log gives an empty
// list.
QList<QJsonObject> HttpTestServer::Requests() const {
    QList<QJsonObject> requests;
    QFile file(eoDir.filePath("requests.log"));
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            requests << QJsonDocument::fromJson(line).object();
    return requests;
}

// Headers are an array of [name, value] arrays and the first match wins. For example,
// "content-type" matches ["Content-Type", "text/plain"] and gives "text/plain".
QString HttpTestServer::Header(const QJsonObject& request, const QString& name) {
    for (const QJsonValue& pair : request.value("headers").toArray()) {
        const QJsonArray a = pair.toArray();
        if (a.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return a.at(1).toString();
    }
    return {};
}

// Binding port 0 lets the kernel choose a free port, which getsockname then reports. A failed
// socket, bind or lookup returns 0.
int RefusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);  // never listened: a connection is refused
    return port;
}

}  // namespace TestSupport
