#include "CEmailSenderSMTP.h"

#include "core/text/modKeys.h"
#include "core/values/Environment.h"
#include "core/values/TextCodec.h"
#include "net/http/CurlLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const QString kLineEnd = QStringLiteral("\n");  // the platform's line end

QMutex gCAFileMutex;
QString gCAFile;

QString trustedCAFile() {
    QMutexLocker lock(&gCAFileMutex);
    return gCAFile;
}

// A text quoted for the shell as one argument.
QString shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

struct ShellResult {
    int exitStatus = -1;
    QString output;
};

// Runs a command line in /bin/sh with a time limit; the application keeps
// processing its events meanwhile. A command stopped at its limit reports
// the status the shell gives it. When the application quits meanwhile the
// command is ended at once instead of being waited for.
// Ends the command with everything it started (its process group): asked
// first, killed when it does not end within a second.
void endCommand(QProcess& process) {
    const qint64 group = process.processId();
    if (group > 0)
        ::kill(-pid_t(group), SIGTERM);
    if (!process.waitForFinished(1000) && group > 0)
        ::kill(-pid_t(group), SIGKILL);
}

ShellResult runShell(const QString& command, int limitMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The shell leads a process group of its own, so that ending it ends the
    // programs of its pipeline too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    ShellResult result;
    if (!process.waitForStarted(5000)) {
        result.output = process.errorString();
        return result;
    }
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        bool heard = false;  // the command's end or its limit ended the wait
        QObject::connect(&process, &QProcess::finished, &loop, [&] {
            heard = true;
            loop.quit();
        });
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            heard = true;
            endCommand(process);
            loop.quit();
        });
        limit.start(limitMs);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A wait ended unheard: the application is quitting.
        if (!heard && process.state() != QProcess::NotRunning)
            endCommand(process);
    }
    process.waitForFinished(limitMs);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + 15;
    return result;
}

// RFC 2047 encoded word for a header value that is not plain ASCII.
QByteArray headerText(const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Quoted-printable (RFC 2045) of UTF-8 text with CR LF line ends.
QByteArray quotedPrintable(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines[l];
        QByteArray encoded;
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i == line.size() - 1;
            QByteArray piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            if (column + piece.size() > 75) {
                encoded += "=\r\n";
                column = 0;
            }
            encoded += piece;
            column += int(piece.size());
        }
        out += encoded;
        if (l < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

bool isAttachableFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.isFile();
}

struct Transfer {
    QByteArray message;
    qsizetype sent = 0;
    QByteArray output;
    QByteArray trace;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* userData) {
    auto* t = static_cast<Transfer*>(userData);
    const size_t room = size * count;
    const size_t left = size_t(t->message.size() - t->sent);
    const size_t n = std::min(room, left);
    memcpy(buffer, t->message.constData() + t->sent, n);
    t->sent += qsizetype(n);
    return n;
}

size_t collectOutput(char* data, size_t size, size_t count, void* userData) {
    static_cast<Transfer*>(userData)->output.append(data, qsizetype(size * count));
    return size * count;
}

int collectTrace(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
    auto* t = static_cast<Transfer*>(userData);
    const char* prefix = nullptr;
    switch (type) {
    case CURLINFO_TEXT: prefix = "* "; break;
    case CURLINFO_HEADER_IN: prefix = "< "; break;
    case CURLINFO_HEADER_OUT: prefix = "> "; break;
    default: return 0;  // payload and TLS bytes stay out of the trace
    }
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            t->trace += prefix + line + '\n';
    }
    return 0;
}

}  // namespace

CEmailSenderSMTP::CEmailSenderSMTP(const QString& host, qint64 port, bool secure, qint64 timeout,
                                   const QString& username, const QString& password)
    : ebSecureConnection(secure),
      eiPort(port),
      eiTimeout(timeout),
      eoSendmail_TextEncoding("UTF-8"),
      esHost(host.trimmed()),
      esPwd(password.trimmed()),
      esUsername(username.trimmed()) {}

CEmailSenderSMTP::CEmailSenderSMTP(const QString& sendmailCommand, const QByteArray& encoding)
    : eoSendmail_TextEncoding(encoding), esSendmail(sendmailCommand.trimmed()) {}

void CEmailSenderSMTP::Set_Header_XMailer(const QString& text) { esXMailer = text; }

void CEmailSenderSMTP::SetTrustedCAFile(const QString& path) {
    QMutexLocker lock(&gCAFileMutex);
    gCAFile = path;
}

qint64 CEmailSenderSMTP::ConnectTimeout(qint64 timeout) { return std::clamp<qint64>(timeout, 5, 45); }

QString CEmailSenderSMTP::Send(const QString& from, const QStringList& to, const QString& subject, const QString& body,
                               const QStringList& attachments) {
    // Texts are Unicode inside, so forcing them to UTF-8 only has to drop
    // what UTF-8 cannot carry (lone surrogates) as "?".
    const auto prepare = [](const QString& text) {
        return QString::fromUtf8(TextCodec::Encode(text.trimmed(), "UTF-8"));
    };
    const QString sFrom = prepare(from);
    const QString sTo = prepare(to.join(QLatin1Char(';')));
    const QString sSubject = prepare(subject);
    const QString sBody = prepare(body);

    if (sTo.isEmpty())
        return QStringLiteral("Kein Empfänger angegeben!");
    if (sSubject.isEmpty())
        return QStringLiteral("Kein Betreff angegeben!");
    if (sBody.isEmpty())
        return QStringLiteral("Kein Inhalt angegeben!");

    if (!esSendmail.isEmpty())
        return Send_Sendmail(sFrom, sTo, sSubject, sBody, attachments);
    return Send_CURL(sFrom, sTo, sSubject, sBody, attachments);
}

QByteArray CEmailSenderSMTP::BuildMimeMessage(const QString& from, const QStringList& recipients,
                                              const QString& subject, const QString& body, const QString& xMailer,
                                              const QStringList& attachments) {
    const QByteArray boundary(kBoundary);
    QByteArray m;
    m += "Date: " + QLocale::c().toString(Environment::Now(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t")).toLatin1() +
         "\r\n";
    m += "From: " + from.toUtf8() + "\r\n";
    QByteArrayList to;
    for (const QString& r : recipients)
        to << r.toUtf8();
    m += "To: " + to.join(", ") + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    const QString trimmedMailer = xMailer.trimmed();
    if (!trimmedMailer.isEmpty())
        m += "X-Mailer: " + headerText(trimmedMailer) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += quotedPrintable(body) + "\r\n";
    for (const QString& path : attachments) {
        if (!isAttachableFile(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = headerText(QFileInfo(path).fileName());
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64Lines(file.readAll());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

QString CEmailSenderSMTP::RedactTrace(const QString& trace) {
    QStringList lines = trace.split(QLatin1Char('\n'));
    bool inAuth = false;
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("> "))) {
            const QString command = line.mid(2);
            if (command.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive)) {
                // Keep the mechanism, hide its initial response.
                const QString mechanism = command.section(QLatin1Char(' '), 1, 1);
                line = QStringLiteral("> AUTH ") + mechanism + (command.count(QLatin1Char(' ')) > 1 ? QStringLiteral(" ****") : QString());
                inAuth = true;
            } else if (inAuth) {
                line = QStringLiteral("> ****");
            }
        } else if (line.startsWith(QLatin1String("< "))) {
            // A 334 prompt continues the exchange; any other reply ends it.
            inAuth = inAuth && line.mid(2).startsWith(QLatin1String("334"));
            if (line.mid(2).startsWith(QLatin1String("334")))
                inAuth = true;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString CEmailSenderSMTP::Send_CURL(const QString& from, const QString& to, const QString& subject,
                                    const QString& body, const QStringList& attachments) {
    if (from.isEmpty())
        return QStringLiteral("Kein Absender angegeben!");

    QStringList recipients;
    for (const QString& piece : to.split(QLatin1Char(';')))
        recipients << piece.trimmed();

    // The program's one libcurl, with OpenSSL.
    const CurlApi* api = CurlLibrary::OpenSSL();
    Transfer transfer;
    transfer.message = BuildMimeMessage(from, recipients, subject, body, esXMailer, attachments);

    QString message;
    CURL* curl = api ? api->easy_init() : nullptr;
    curl_slist* rcpt = nullptr;
    bool prepared = curl != nullptr && !esHost.isEmpty();
    if (curl) {
        api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeout(eiTimeout)));
        api->easy_setopt(curl, CURLOPT_USE_SSL, long(ebSecureConnection ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        api->easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_DEFAULT));
        api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        const QByteArray caFile = QFile::encodeName(trustedCAFile());
        if (!caFile.isEmpty())
            api->easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectOutput);
        api->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        api->easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        api->easy_setopt(curl, CURLOPT_DEBUGFUNCTION, collectTrace);
        api->easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
        api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

        const QString scheme = eiPort == 465 ? QStringLiteral("smtps://") : QStringLiteral("smtp://");
        QString server = esHost;
        if (eiPort >= 1)
            server += QLatin1Char(':') + QString::number(eiPort);
        const QByteArray url = (scheme + server).toUtf8();
        const QByteArray mailFrom = ("<" + from + ">").toUtf8();
        const QByteArray user = esUsername.toUtf8();
        const QByteArray pwd = esPwd.toUtf8();
        for (const QString& r : recipients)
            rcpt = api->slist_append(rcpt, ("<" + r + ">").toUtf8().constData());
        prepared = prepared && rcpt != nullptr;
        prepared = prepared && api->easy_setopt(curl, CURLOPT_URL, url.constData()) == CURLE_OK;
        prepared = prepared && api->easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData()) == CURLE_OK;
        prepared = prepared && api->easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt) == CURLE_OK;
        if (!user.isEmpty())
            api->easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        if (!pwd.isEmpty())
            api->easy_setopt(curl, CURLOPT_PASSWORD, pwd.constData());
        api->easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
        api->easy_setopt(curl, CURLOPT_READDATA, &transfer);
        api->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        api->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.message.size()));

        if (!prepared) {
            message = QStringLiteral("E-Mail konnte nicht aufbereitet werden.");
        } else {
            // The transfer runs on a worker thread; the caller waits in a local
            // event loop so the window keeps painting.
            CURLcode code = CURLE_OK;
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
                QEventLoop loop;
                QThread* worker = QThread::create([&] { code = api->easy_perform(curl); });
                QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
                worker->start();
                loop.exec(QEventLoop::ExcludeUserInputEvents);
                worker->wait();
                delete worker;
            } else {
                code = api->easy_perform(curl);
            }
            if (code != CURLE_OK)
                message = QStringLiteral("E-Mail konnte nicht gesendet werden.");
        }
        api->slist_free_all(rcpt);
        api->easy_cleanup(curl);
    } else {
        message = QStringLiteral("E-Mail konnte nicht aufbereitet werden.");
    }

    if (message.isEmpty())
        return {};
    QStringList parts{message};
    const QString output = QString::fromUtf8(transfer.output).trimmed();
    if (!output.isEmpty())
        parts << QStringLiteral("Curl Output: ") + output;
    const QString trace = RedactTrace(QString::fromUtf8(transfer.trace)).trimmed();
    if (!trace.isEmpty())
        parts << QStringLiteral("Curl DEBUG: ") + trace;
    return parts.join(kLineEnd + kLineEnd);
}

QString CEmailSenderSMTP::Send_Sendmail(const QString& from, const QString& to, const QString& subject,
                                        const QString& body, const QStringList& attachments) {
    // The message file lives in a private folder (0700) made for this mail,
    // created exclusively with mode 0600, and is gone when Send returns.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Sendmail_XXXXXX"));
    if (!folder.isValid())
        return QStringLiteral("E-Mail konnte nicht aufbereitet werden.");
    const QString key = modKeys::Key_Generate(QString());
    const QString path = folder.filePath(QStringLiteral("Sendmail_") + key + QStringLiteral(".dat"));

    const QStringList pieces = to.split(QLatin1Char(';'));
    QString text;
    if (!from.isEmpty())
        text += QStringLiteral("From: <") + from + QLatin1Char('>') + kLineEnd;
    text += QStringLiteral("To: <") + pieces.join(QStringLiteral(">;<")) + QLatin1Char('>') + kLineEnd;
    text += QStringLiteral("Subject: ") + subject + kLineEnd;
    text += kLineEnd;
    text += body + kLineEnd;
    text += kLineEnd;
    const QByteArray bytes = TextCodec::Encode(text, eoSendmail_TextEncoding.isEmpty() ? "UTF-8" : eoSendmail_TextEncoding.constData());

    bool written = false;
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        written = done == bytes.size() && ::fsync(fd) == 0;
        written = ::close(fd) == 0 && written;
    }
    if (!written)
        return QStringLiteral("E-Mail konnte nicht aufbereitet werden.");

    for (const QString& attachment : attachments) {
        if (!attachment.isEmpty())
            AddFileToMail(attachment, path);
    }

    const QString command = QStringLiteral("cat ") + shellQuote(path) + QStringLiteral(" | ") + esSendmail;
    const ShellResult result = runShell(command, 15000);
    QFile::remove(path);
    if (result.exitStatus == 0)
        return {};
    return QStringLiteral("Command: ") + command + kLineEnd + QStringLiteral("Result: ") + result.output +
           QStringLiteral(" (ErrorCode: ") + QString::number(result.exitStatus) + QLatin1Char(')');
}

void CEmailSenderSMTP::AddFileToMail(const QString& file, const QString& mailFile) {
    if (file.isEmpty() || mailFile.isEmpty())
        return;
    const QFileInfo info(file);
    const QString command = QStringLiteral("uuencode ") + shellQuote(file) + QLatin1Char(' ') +
                            shellQuote(info.fileName()) + QStringLiteral(" >> ") + shellQuote(mailFile);
    const ShellResult result = runShell(command, 5000);
    if (result.exitStatus > 0) {
        const QString block = QStringLiteral("Fehler: Datei '") + info.absoluteFilePath() +
                              QStringLiteral("' konnte nicht angehangen werden! (Fehlercode: ") +
                              QString::number(result.exitStatus) + QLatin1Char(')') + kLineEnd +
                              QStringLiteral("Command: ") + command + kLineEnd + QStringLiteral("Result: ") +
                              result.output + kLineEnd;
        QFile out(mailFile);
        if (out.open(QIODevice::Append))
            out.write(TextCodec::Encode(block, "macintosh"));
    }
}
