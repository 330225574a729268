/*
 * Runs a named script from the script folder through /bin/sh, passing its arguments as text, and
 * returns its trimmed standard output. It returns an empty string when the folder or script is
 * missing, the process fails to start within ten seconds, runs past the timeout or exits
 * abnormally. Tests may replace the folder or the whole runner; both overrides share one mutex.
 */
#include "system/BundleScripts.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include "core/values/TestSeams.h"
#include "system/PathTokens.h"

namespace DesktopServices {
namespace {

QMutex gMutex;
ScriptRunner gScriptRunner;
QString gScriptFolder;

// Scripts may wait for an authentication prompt; give the user time.
constexpr int kScriptTimeoutMs = 15 * 60 * 1000;

// Either integer width prints as digits; every other kind passes its string value.
QString ArgumentText(const Variant& value) {
    const int kind = value.Kind();
    if (kind == Variant::TypeInt32 || kind == Variant::TypeInt64)
        return QString::number(value.Int64Value());
    return value.StringValue();
}

}  // namespace

// The override is read under the lock, which is released before falling back to the bundle
// resources.
FolderItem ScriptFolder() {
    {
        QMutexLocker lock(&gMutex);
        if (!gScriptFolder.isEmpty())
            return FolderItem(gScriptFolder);
    }
    return modFiles::FolderItem_BundleResources();
}

// A non-empty path registers a callback that clears it again; clearing registers nothing.
void SetScriptFolderForTests(const QString& nativePath) {
    if (!nativePath.isEmpty())
        TestSeams::Remember("DesktopServices.ScriptFolder", [] { SetScriptFolderForTests(QString()); });
    QMutexLocker lock(&gMutex);
    gScriptFolder = nativePath;
}

QString RunBundleScript(const QString& name, const VariantList& arguments) {
    const ScriptRunner runner = TestSeams::Current(gMutex, gScriptRunner);
    if (runner)
        return runner(name, arguments);

    const FolderItem folder = ScriptFolder();
    if (!folder)
        return {};
    const FolderItem script = folder.Child(name + QStringLiteral(".scpt"));
    if (!QFileInfo(script.NativePath()).isFile())
        return {};

    QStringList processArguments{script.NativePath()};
    for (const Variant& value : arguments) processArguments << ArgumentText(value);

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/bin/sh"), processArguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return {};
    // A script still running at the timeout is killed and given two seconds to exit; its output is
    // discarded.
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    // The exit code is not checked: any normal exit yields output.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void SetScriptRunnerForTests(ScriptRunner runner) {
    if (runner)
        TestSeams::Remember("DesktopServices.ScriptRunner", [] { SetScriptRunnerForTests({}); });
    QMutexLocker lock(&gMutex);
    gScriptRunner = std::move(runner);
}

}  // namespace DesktopServices
