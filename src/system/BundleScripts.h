#pragma once

#include <QString>
#include <functional>

#include "core/values/Variant.h"
#include "system/FolderItem.h"

// The shell scripts of the bundle (Contents/Resources). Each is started with
// /bin/sh and an argument list, never through a shell string built from
// outside text.
namespace DesktopServices {

// Runs the bundle script "<name>.scpt" in Contents/Resources with /bin/sh and
// the arguments in order (texts as they are, numbers as decimal text) and
// answers its standard output, trimmed. A script that cannot be found or
// started, or that does not end within the time limit, answers "". Blocks
// until the script has ended (an authentication prompt included).
QString RunBundleScript(const QString& name, const VariantList& arguments);

// Tests: receives the script name and the argument list unchanged and answers
// for the script; an empty function restores the real runner.
using ScriptRunner = std::function<QString(const QString& name, const VariantList& arguments)>;
void SetScriptRunnerForTests(ScriptRunner runner);

// The folder that holds the bundle scripts: Contents/Resources, the sibling of
// the executable's folder. Tests may pin it ("" returns to the real one).
FolderItem ScriptFolder();
void SetScriptFolderForTests(const QString& nativePath);

}  // namespace DesktopServices
