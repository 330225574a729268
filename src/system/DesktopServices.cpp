/*
 * Carries desktop requests to outside programs. Addresses and local files go to xdg-open, with
 * QDesktopServices as the fallback. Revealing an item asks the file browser over D-Bus through
 * dbus-send and otherwise opens the parent folder. Bundle scripts run under /bin/sh, and their
 * standard output is returned. Each path first copies its test seam under one shared mutex and,
 * when the seam is set, calls it instead of starting any process; the call happens after the lock
 * is released, so a seam may itself call a setter here without blocking.
 */
#include "DesktopServices.h"

#include "system/PathTokens.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

namespace DesktopServices {
namespace {

// This one lock guards all five values below; readers copy a value under it and use the copy after
// unlocking.
QMutex gMutex;
std::function<bool(const QUrl&)> gOpener;
ScriptRunner gScriptRunner;
ProcessRunner gProcessRunner;
QString gScriptFolder;

// Scripts may wait for an authentication prompt; give the user time.
constexpr int kScriptTimeoutMs = 15 * 60 * 1000;

// The order is seam, then a detached xdg-open, then QDesktopServices; true means a program was
// started, not that the address was actually shown.
bool SystemOpen(const QUrl& url) {
    std::function<bool(const QUrl&)> opener;
    {
        QMutexLocker lock(&gMutex);
        opener = gOpener;
    }
    if (opener)
        return opener(url);
    // xdg-open gets the address as one argument; nothing is parsed by a shell.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        return true;
    return QDesktopServices::openUrl(url);
}

// Both integer kinds are read through Int64Value and written as decimal text (42 becomes "42");
// every other kind is passed as its StringValue.
QString ArgumentText(const Variant& value) {
    const int kind = value.Kind();
    if (kind == Variant::TypeInt32 || kind == Variant::TypeInt64)
        return QString::number(value.Int64Value());
    return value.StringValue();
}

// Answers the exit code, or -1 when the helper does not start within 5 s, does not end within 10 s
// (it is then killed and given 1 s more), or crashes; -1 can never be mistaken for the success
// code 0.
int RunHelper(const QString& program, const QStringList& arguments) {
    ProcessRunner runner;
    {
        QMutexLocker lock(&gMutex);
        runner = gProcessRunner;
    }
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

// The scheme is lower-cased first, so "HTTPS" passes while file, javascript and every other scheme
// is refused.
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
    // Only exit code 0 counts as shown; any other outcome opens the parent folder, or the item
    // itself when it has no parent.
    if (RunHelper(QStringLiteral("dbus-send"), arguments) == 0)
        return true;
    const FolderItem parent = item.Parent();
    return OpenLocalItem(parent ? parent : item);
}

void SetProcessRunnerForTests(ProcessRunner runner) {
    QMutexLocker lock(&gMutex);
    gProcessRunner = std::move(runner);
}

void SetOpenerForTests(std::function<bool(const QUrl&)> opener) {
    QMutexLocker lock(&gMutex);
    gOpener = std::move(opener);
}

// A pinned path wins while it is non-empty; the lock is released before the real folder is looked
// up.
FolderItem ScriptFolder() {
    {
        QMutexLocker lock(&gMutex);
        if (!gScriptFolder.isEmpty())
            return FolderItem(gScriptFolder);
    }
    return modFiles::FolderItem_BundleResources();
}

void SetScriptFolderForTests(const QString& nativePath) {
    QMutexLocker lock(&gMutex);
    gScriptFolder = nativePath;
}

QString RunBundleScript(const QString& name, const VariantList& arguments) {
    ScriptRunner runner;
    {
        QMutexLocker lock(&gMutex);
        runner = gScriptRunner;
    }
    if (runner)
        return runner(name, arguments);

    const FolderItem folder = ScriptFolder();
    if (!folder)
        return {};
    const FolderItem script = folder.Child(name + QStringLiteral(".scpt"));
    // QFileInfo::isFile follows links, so a link to a regular file also passes; a folder or a
    // missing entry answers "".
    if (!QFileInfo(script.NativePath()).isFile())
        return {};

    QStringList processArguments{script.NativePath()};
    for (const Variant& value : arguments)
        processArguments << ArgumentText(value);

    QProcess process;
    // Separate channels keep the script's standard error out of the returned text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/bin/sh"), processArguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return {};
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    // The exit code is not checked: a script that ends normally with a nonzero code still answers
    // its output; only a crash answers "".
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void SetScriptRunnerForTests(ScriptRunner runner) {
    QMutexLocker lock(&gMutex);
    gScriptRunner = std::move(runner);
}

}  // namespace DesktopServices
