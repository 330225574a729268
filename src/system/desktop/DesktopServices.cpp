#include "system/desktop/DesktopServices.h"
#include "core/values/TestSeams.h"

#include "system/FileHelpers.h"

#include <QDesktopServices>
#include <QMutex>
#include <QProcess>

namespace DesktopServices {
namespace {

QMutex gMutex;
std::function<bool(const QUrl&)> gOpener;
ProcessRunner gProcessRunner;

bool SystemOpen(const QUrl& url) {
    const auto opener = TestSeams::Current(gMutex, gOpener);
    if (opener)
        return opener(url);
    // xdg-open gets the address as one argument; nothing is parsed by a shell.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        return true;
    return QDesktopServices::openUrl(url);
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
