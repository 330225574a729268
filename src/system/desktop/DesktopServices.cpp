#include "system/desktop/DesktopServices.h"
#include "core/values/TestSeams.h"

#include "system/FileHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMutex>
#include <QProcess>
#include <QThread>

namespace DesktopServices {
namespace {

QMutex gMutex;
std::function<bool(const QUrl&)> gOpener;
ProcessRunner gProcessRunner;
FailureReporter gReporter;

void ReportFailure(const QUrl& url, const QString& reason) {
    // Nothing is told once the application is going (its windows may be gone).
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    const FailureReporter reporter = TestSeams::Current(gMutex, gReporter);
    if (reporter)
        reporter(OpenFailureText(url), OpenFailureExplanation(url, reason));
}

// What xdg-open's exit code says (its documented codes 1 to 4).
QString OpenerExitReason(int exitCode) {
    switch (exitCode) {
    case 2:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case 3:
        return QStringLiteral("Es ist kein Programm eingerichtet, das dies öffnen kann.");
    case 4:
        return QStringLiteral("Das Programm zum Öffnen meldet einen Fehler.");
    default:
        return QStringLiteral("xdg-open endete mit dem Fehlercode ") + QString::number(exitCode) +
               QLatin1Char('.');
    }
}

// At quit an opener still running (xdg-open waits for the program it started
// where the desktop is unknown) is ended with its handlers cut off first: its
// end is no longer heard, and the opened program, a process of its own, stays.
void EndAtQuit(QProcess* process) {
    process->disconnect();
    process->terminate();
    if (!process->waitForFinished(1000)) {
        process->kill();
        process->waitForFinished(1000);
    }
    process->deleteLater();
}

// The system's own way when xdg-open cannot be started.
void OpenWithoutOpener(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        ReportFailure(url, QStringLiteral("Es ist kein Programm eingerichtet, das dies öffnen kann."));
}

bool SystemOpen(const QUrl& url) {
    const auto opener = TestSeams::Current(gMutex, gOpener);
    if (opener) {
        const bool opened = opener(url);
        if (!opened)
            ReportFailure(url, QString());
        return opened;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        // No event loop to hear the opener's end: started and left alone.
        if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
            return true;
        return QDesktopServices::openUrl(url);
    }
    // xdg-open gets the address as one argument; nothing is parsed by a shell.
    // It is not waited for: its end (usually at once, after it has handed the
    // item on) tells whether the item could be opened.
    auto* process = new QProcess(application);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        OpenWithoutOpener(url);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, url](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit)
                             ReportFailure(url, QStringLiteral("xdg-open wurde abgebrochen."));
                         else if (exitCode != 0)
                             ReportFailure(url, OpenerExitReason(exitCode));
                     });
    QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] { EndAtQuit(process); });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    return true;
}

int RunHelper(const QString& program, const QStringList& arguments) {
    const ProcessRunner runner = TestSeams::Current(gMutex, gProcessRunner);
    if (runner)
        return runner(program, arguments);
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return -1;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace

bool IsOpenableUrl(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool OpenUrl(const QUrl& url) {
    if (!IsOpenableUrl(url))
        return false;
    return SystemOpen(url);
}

bool OpenLocalItem(const FolderItem& item) {
    if (!item || !item.Exists())
        return false;
    return SystemOpen(QUrl::fromLocalFile(item.NativePath()));
}

bool RevealInFileManager(const FolderItem& item) {
    if (!item || !item.Exists())
        return false;
    // The address travels as one argument; commas would split dbus-send's
    // array, so they are percent-encoded like every other special character.
    QString uri = QString::fromLatin1(QUrl::fromLocalFile(item.NativePath()).toEncoded());
    uri.replace(QLatin1Char(','), QStringLiteral("%2C"));
    const QStringList arguments{QStringLiteral("--session"),
                                QStringLiteral("--print-reply"),
                                QStringLiteral("--reply-timeout=5000"),
                                QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                QStringLiteral("/org/freedesktop/FileManager1"),
                                QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                QStringLiteral("array:string:") + uri,
                                QStringLiteral("string:")};
    if (RunHelper(QStringLiteral("dbus-send"), arguments) == 0)
        return true;
    const FolderItem parent = item.Parent();
    return OpenLocalItem(parent ? parent : item);
}

QString OpenFailureText(const QUrl& url) {
    if (IsOpenableUrl(url))
        return QStringLiteral("Die Adresse konnte nicht geöffnet werden.");
    if (url.isLocalFile() && FolderItem(url.toLocalFile()).IsFolder())
        return QStringLiteral("Der Ordner konnte nicht geöffnet werden.");
    return QStringLiteral("Die Datei konnte nicht geöffnet werden.");
}

QString OpenFailureExplanation(const QUrl& url, const QString& reason) {
    const QString place = url.isLocalFile() ? FolderItem(url.toLocalFile()).NativePath() : url.toString();
    return reason.isEmpty() ? place : place + QLatin1Char('\n') + reason;
}

void SetFailureReporter(FailureReporter reporter) {
    if (reporter)
        TestSeams::Remember("DesktopServices.FailureReporter", [] { SetFailureReporter({}); });
    QMutexLocker lock(&gMutex);
    gReporter = std::move(reporter);
}

void SetProcessRunnerForTests(ProcessRunner runner) {
    if (runner)
        TestSeams::Remember("DesktopServices.ProcessRunner", [] { SetProcessRunnerForTests({}); });
    QMutexLocker lock(&gMutex);
    gProcessRunner = std::move(runner);
}

void SetOpenerForTests(std::function<bool(const QUrl&)> opener) {
    if (opener)
        TestSeams::Remember("DesktopServices.Opener", [] { SetOpenerForTests({}); });
    QMutexLocker lock(&gMutex);
    gOpener = std::move(opener);
}

}  // namespace DesktopServices

namespace modFiles {

void ShowExplorer(const FolderItem& item) {
    if (item.IsNull())
        return;
    const FolderItem folder = modExtends::IsFolderOrVolume(item) ? item : item.Parent();
    if (folder.IsNull())
        return;
    // The file browsers of this platform have no common "reveal" call; opening
    // the folder shows its contents, which is what the user asked to see.
    DesktopServices::OpenLocalItem(folder);
}

}  // namespace modFiles
