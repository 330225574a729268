#include "CEmailSenderSMTP.h"

#include "MailMessage.h"

#include "core/text/modKeys.h"
#include "core/values/TextCodec.h"
#include "net/http/CurlLibrary.h"
#include "system/modTerminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kLineEnd = QStringLiteral("\n");  // the platform's line end

QMutex gCAFileMutex;
QString gCAFile;

QString trustedCAFile() {
    QMutexLocker lock(&gCAFileMutex);
    return gCAFile;
}

struct ShellResult {
    int exitStatus = -1;
    QString output;
};

bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The waits of the Sends under way on the main thread, innermost last (only
// that thread touches the list). A wait takes every event, the user's input
// included, so that a quit asked for while a mail goes out is heard at once
// (AbandonRunning), not after the mail.
std::vector<QEventLoop*> gWaits;

struct Wait {
    QEventLoop loop;
    const bool listed = onMainThread();
    Wait() {
        if (listed)
            gWaits.push_back(&loop);
    }
    ~Wait() {
        if (listed)
            gWaits.erase(std::find(gWaits.begin(), gWaits.end(), &loop));
    }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    void Exec() { loop.exec(QEventLoop::AllEvents); }
};

// How long the programs of a command that is ended are given to end on
// SIGTERM before what is left of them is killed.
constexpr int kCommandGraceMs = 300;

// Ends the command with everything it started (its process group): asked
// first, and what is left of the group after a short grace is killed, whether
// the shell has ended or not (a program of its pipeline that ignores SIGTERM,
// a sendmail in its queue step, would otherwise run on and might still
// deliver the mail).
void endCommand(QProcess& process) {
    const pid_t group = pid_t(process.processId());
    if (group <= 0)
        return;
    ::kill(-group, SIGTERM);
    // The group is gone once its last member has ended and been reaped: the
    // shell here, the programs it leaves behind by whoever adopts them. One
    // left unreaped keeps the group to the end of the grace; the SIGKILL
    // does it no harm.
    QDeadlineTimer grace(kCommandGraceMs);
    while (::kill(-group, 0) == 0 && !grace.hasExpired()) {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(10);
        else
            QThread::msleep(10);
    }
    if (::kill(-group, 0) == 0)
        ::kill(-group, SIGKILL);
}

// Runs a command line in /bin/sh with a time limit; the application keeps
// processing its events meanwhile. A command stopped at its limit reports
// the status the shell gives it. When the wait ends otherwise (the
// application quits, or AbandonRunning) the command is ended at once
// instead of being waited for.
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
        Wait wait;
        QTimer limit;
        limit.setSingleShot(true);
        bool heard = false;  // the command's end or its limit ended the wait
        QObject::connect(&process, &QProcess::finished, &wait.loop, [&] {
            heard = true;
            wait.loop.quit();
        });
        QObject::connect(&limit, &QTimer::timeout, &wait.loop, [&] {
            heard = true;
            endCommand(process);
            wait.loop.quit();
        });
        limit.start(limitMs);
        if (process.state() != QProcess::NotRunning)
            wait.Exec();
        // A wait ended unheard: the mail is given up.
        if (!heard && process.state() != QProcess::NotRunning)
            endCommand(process);
    }
    process.waitForFinished(limitMs);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + 15;
    return result;
}

// The recipients in the one text of all recipients: its pieces between ";",
// trimmed. A piece without a mailbox (the empty one a trailing ";" leaves,
// one of blanks, "<>") is no recipient on either way: over SMTP it would be
// the envelope recipient "<>", which servers refuse. Send has refused the
// pieces that are more than one address or hold a control character.
QStringList recipientList(const QString& to) {
    QStringList recipients;
    for (const QString& piece : to.split(QLatin1Char(';'))) {
        if (MailMessage::Classify(piece) == MailMessage::AddressKind::Single)
            recipients << piece.trimmed();
    }
    return recipients;
}

// A text for a message on one line: its control characters written as
// escapes ("\n", "\x1B").
QString visible(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 32 || c.unicode() == 127)
            out += QStringLiteral("\\x") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The refusal of an address text that is not one address: "" where it is
// one (or none, which the caller judges). who is "Der Empfänger" or "Der
// Absender"; hint follows the refusal of several addresses.
QString addressRefusal(const QString& who, const QString& address, const QString& hint = {}) {
    switch (MailMessage::Classify(address)) {
    case MailMessage::AddressKind::ControlCharacter:
        return who + QStringLiteral(" „%1“ enthält einen Zeilenumbruch oder ein anderes Steuerzeichen.")
                         .arg(visible(address.trimmed()));
    case MailMessage::AddressKind::Several:
        return who + QStringLiteral(" „%1“ ist keine einzelne E-Mail-Adresse.").arg(address.trimmed()) + hint;
    default:
        return {};
    }
}

// The cause of a failed transfer for a line of its own: the server's refusal
// where the trace shows one (its last reply of class 4 or 5 and the command it
// answered), otherwise what libcurl's result means, with libcurl's own text.
QString failureCause(CURLcode code, const QString& curlError, const QString& trace, const QString& host) {
    static const QRegularExpression kRefusal(QStringLiteral("^< ([45][0-9][0-9][ -].*|[45][0-9][0-9])$"));
    QString command;  // the client's last line
    QString asked;    // the one the last refusal answered
    QString reply;
    for (const QString& line : trace.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("> "))) {
            command = line.mid(2).trimmed();
        } else if (const QRegularExpressionMatch refusal = kRefusal.match(line); refusal.hasMatch()) {
            asked = command;
            reply = refusal.captured(1).trimmed();
        }
    }
    if (!reply.isEmpty()) {
        // The mailbox of "RCPT TO:<box>" or "MAIL FROM:<box>".
        const auto argument = [&] {
            QString mailbox = asked.section(QLatin1Char(':'), 1).trimmed();
            if (mailbox.startsWith(QLatin1Char('<')) && mailbox.endsWith(QLatin1Char('>')))
                mailbox = mailbox.mid(1, mailbox.size() - 2);
            return mailbox;
        };
        if (asked.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive))
            return QStringLiteral("Der Server hat den Empfänger „%1“ abgelehnt: %2").arg(argument(), reply);
        if (asked.startsWith(QLatin1String("MAIL FROM:"), Qt::CaseInsensitive))
            return QStringLiteral("Der Server hat den Absender „%1“ abgelehnt: %2").arg(argument(), reply);
        if (asked.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive) || asked == QLatin1String("****"))
            return QStringLiteral("Der Server hat die Anmeldung abgelehnt: %1").arg(reply);
        if (asked.startsWith(QLatin1String("DATA"), Qt::CaseInsensitive))
            return QStringLiteral("Der Server hat die E-Mail abgelehnt: %1").arg(reply);
        if (!asked.isEmpty())
            return QStringLiteral("Der Server hat „%1“ abgelehnt: %2").arg(asked, reply);
        return QStringLiteral("Der Server hat die Verbindung abgelehnt: %1").arg(reply);
    }
    // A refused login shows as the server's refusal above.
    static const struct {
        CURLcode code;
        const char* text;  // %1: the server name
    } kCauses[] = {
        {CURLE_URL_MALFORMAT, "Der Servername „%1“ ist ungültig."},
        {CURLE_COULDNT_RESOLVE_HOST, "Der Server „%1“ wurde nicht gefunden."},
        {CURLE_COULDNT_CONNECT, "Der Server „%1“ nimmt keine Verbindung an."},
        {CURLE_OPERATION_TIMEDOUT, "Der Server „%1“ hat nicht rechtzeitig geantwortet."},
        {CURLE_USE_SSL_FAILED, "Der Server „%1“ bietet keine sichere Verbindung an."},
        {CURLE_SSL_CONNECT_ERROR, "Die sichere Verbindung zum Server „%1“ kam nicht zustande."},
        {CURLE_PEER_FAILED_VERIFICATION, "Die sichere Verbindung zum Server „%1“ kam nicht zustande."},
    };
    for (const auto& cause : kCauses) {
        if (cause.code == code)
            return QString::fromUtf8(cause.text).arg(visible(host)) + QStringLiteral(" (libcurl: ") + curlError +
                   QLatin1Char(')');
    }
    return QStringLiteral("libcurl: ") + curlError;
}

struct Transfer {
    QByteArray message;
    qsizetype sent = 0;
    QByteArray output;
    QByteArray trace;
    std::atomic<bool> abandoned{false};  // set by the caller: the mail is given up
    // The sockets libcurl holds open, so that a transfer given up is woken
    // at once (shut down) rather than at libcurl's next question; a socket
    // leaves the list under the lock before it is closed, so no other file
    // that reuses its number is ever touched.
    QMutex socketsMutex;
    std::vector<curl_socket_t> sockets;
};

curl_socket_t openSocket(void* userData, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(userData);
    QMutexLocker lock(&t->socketsMutex);
    if (t->abandoned)
        return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        t->sockets.push_back(socket);
    return socket;
}

int closeSocket(void* userData, curl_socket_t socket) {
    auto* t = static_cast<Transfer*>(userData);
    QMutexLocker lock(&t->socketsMutex);
    t->sockets.erase(std::remove(t->sockets.begin(), t->sockets.end(), socket), t->sockets.end());
    return ::close(socket);
}

void giveUp(Transfer& t) {
    QMutexLocker lock(&t.socketsMutex);
    t.abandoned = true;
    for (const curl_socket_t socket : t.sockets) ::shutdown(socket, SHUT_RDWR);
}

// libcurl asks at least once a second: a transfer the caller no longer
// waits for ends at the next question (CURLE_ABORTED_BY_CALLBACK), also
// where no socket was open to shut down yet (the name being resolved).
int abandonedTransfer(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(userData)->abandoned.load() ? 1 : 0;
}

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
      esHost(host.trimmed()),
      esPwd(password.trimmed()),
      esUsername(username.trimmed()) {}

CEmailSenderSMTP::CEmailSenderSMTP(const QString& sendmailCommand) : esSendmail(sendmailCommand.trimmed()) {}

void CEmailSenderSMTP::Set_Header_XMailer(const QString& text) { esXMailer = text; }

void CEmailSenderSMTP::SetTrustedCAFile(const QString& path) {
    QMutexLocker lock(&gCAFileMutex);
    gCAFile = path;
}

bool CEmailSenderSMTP::AbandonRunning() {
    for (QEventLoop* loop : gWaits) loop->quit();
    return !gWaits.empty();
}

bool CEmailSenderSMTP::Running() { return !gWaits.empty(); }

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

    // An entry that is more than one address or holds a control character
    // is refused on both ways, naming it: over SMTP it would be refused
    // by the server or libcurl, through "sendmail -t" it would reach other
    // recipients than the ones the header names.
    for (const QString& entry : sTo.split(QLatin1Char(';'))) {
        const QString refusal = addressRefusal(QStringLiteral("Der Empfänger"), entry,
                                               QStringLiteral(" Mehrere Empfänger werden mit „;“ getrennt."));
        if (!refusal.isEmpty())
            return refusal;
    }
    if (recipientList(sTo).isEmpty())
        return QStringLiteral("Kein Empfänger angegeben!");
    if (sSubject.isEmpty())
        return QStringLiteral("Kein Betreff angegeben!");
    if (sBody.isEmpty())
        return QStringLiteral("Kein Inhalt angegeben!");
    // A sender that is given goes out as given on both ways, or the mail not
    // at all; only an empty one is left to the sendmail command.
    const QString fromRefusal = addressRefusal(QStringLiteral("Der Absender"), sFrom);
    if (!fromRefusal.isEmpty())
        return fromRefusal;
    if (MailMessage::Classify(sFrom) == MailMessage::AddressKind::NoMailbox)
        return QStringLiteral("Kein Absender angegeben!");

    if (!esSendmail.isEmpty())
        return Send_Sendmail(sFrom, sTo, sSubject, sBody, attachments);
    return Send_CURL(sFrom, sTo, sSubject, sBody, attachments);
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

    const QStringList recipients = recipientList(to);

    // The program's one libcurl, with OpenSSL.
    const CurlApi* api = CurlLibrary::OpenSSL();
    // libcurl gets the complete message and sends it as it is (it only
    // doubles a leading "." of a line, as SMTP wants, and ends the data).
    Transfer transfer;
    transfer.message = MailMessage::Build({from, recipients, subject, body, esXMailer, attachments});

    QString message;
    QString cause;  // why, for a line of its own
    char errorBuffer[CURL_ERROR_SIZE] = {};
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
        api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abandonedTransfer);
        api->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        api->easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        api->easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &transfer);
        api->easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        api->easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &transfer);
        // A name lookup still running when the transfer ends (given up, or at
        // its time-out) is not waited for: libcurl leaves its resolver thread,
        // which holds only data of its own, to end by itself. A libcurl older
        // than 7.87 refuses the option and waits for the lookup as before.
        api->easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

        const QString scheme = eiPort == 465 ? QStringLiteral("smtps://") : QStringLiteral("smtp://");
        QString server = esHost;
        if (eiPort >= 1)
            server += QLatin1Char(':') + QString::number(eiPort);
        const QByteArray url = (scheme + server).toUtf8();
        const QByteArray mailFrom = ("<" + MailMessage::Mailbox(from) + ">").toUtf8();
        const QByteArray user = esUsername.toUtf8();
        const QByteArray pwd = esPwd.toUtf8();
        for (const QString& r : recipients)
            rcpt = api->slist_append(rcpt, ("<" + MailMessage::Mailbox(r) + ">").toUtf8().constData());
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
            if (esHost.isEmpty())
                cause = QStringLiteral("Kein SMTP-Server angegeben.");
        } else {
            // The transfer runs on a worker thread; the caller waits in a local
            // event loop so the window keeps painting. A wait that ends before
            // the worker (the application quits, or AbandonRunning) tells the
            // worker to give up, and waits only for that.
            CURLcode code = CURLE_OK;
            if (onMainThread()) {
                Wait wait;
                QThread* worker = QThread::create([&] { code = api->easy_perform(curl); });
                QObject::connect(worker, &QThread::finished, &wait.loop, &QEventLoop::quit);
                worker->start();
                wait.Exec();
                if (!worker->isFinished())
                    giveUp(transfer);
                worker->wait();
                delete worker;
            } else {
                code = api->easy_perform(curl);
            }
            if (code != CURLE_OK) {
                message = QStringLiteral("E-Mail konnte nicht gesendet werden.");
                cause = failureCause(code,
                                     errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                    : QString::fromUtf8(api->easy_strerror(code)),
                                     RedactTrace(QString::fromUtf8(transfer.trace)), esHost);
            }
        }
        api->slist_free_all(rcpt);
        api->easy_cleanup(curl);
    } else {
        message = QStringLiteral("E-Mail konnte nicht aufbereitet werden.");
    }

    if (message.isEmpty())
        return {};
    QStringList parts{message};
    if (!cause.isEmpty())
        parts << QStringLiteral("Ursache: ") + cause;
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

    // The same message as over SMTP, with the platform's line ends that a
    // sendmail command reads.
    QByteArray bytes = MailMessage::Build({from, recipientList(to), subject, body, esXMailer, attachments});
    bytes.replace("\r\n", "\n");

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

    const QString command =
        QStringLiteral("cat ") + modTerminal::QuoteWords({path}) + QStringLiteral(" | ") + esSendmail;
    const ShellResult result = runShell(command, 15000);
    QFile::remove(path);
    if (result.exitStatus == 0)
        return {};
    return QStringLiteral("Command: ") + command + kLineEnd + QStringLiteral("Result: ") + result.output +
           QStringLiteral(" (ErrorCode: ") + QString::number(result.exitStatus) + QLatin1Char(')');
}
