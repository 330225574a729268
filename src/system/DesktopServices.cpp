#include "DesktopServices.h"

#include "system/PathTokens.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

namespace DesktopServices {
namespace {

QMutex gMutex;
std::function<bool(const QUrl&)> gOpener;
ScriptRunner gScriptRunner;
QString gScriptFolder;

// Scripts may wait for an authentication prompt; give the user time.
constexpr int kScriptTimeoutMs = 15 * 60 * 1000;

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

QString ArgumentText(const Variant& value) {
    const int kind = value.Kind();
    if (kind == Variant::TypeInt32 || kind == Variant::TypeInt64)
        return QString::number(value.Int64Value());
    return value.StringValue();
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

void SetOpenerForTests(std::function<bool(const QUrl&)> opener) {
    QMutexLocker lock(&gMutex);
    gOpener = std::move(opener);
}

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
    if (!QFileInfo(script.NativePath()).isFile())
        return {};

    QStringList processArguments{script.NativePath()};
    for (const Variant& value : arguments)
        processArguments << ArgumentText(value);

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/bin/sh"), processArguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return {};
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void SetScriptRunnerForTests(ScriptRunner runner) {
    QMutexLocker lock(&gMutex);
    gScriptRunner = std::move(runner);
}

}  // namespace DesktopServices
