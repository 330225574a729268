#pragma once

#include "core/values/Variant.h"
#include "system/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Thin layers over the desktop: opening an address or a file with the
// system, and running the bundle's scripts. Every external program is started
// with an argument list, never through a shell string built from outside text.
// Each layer can be replaced by a test seam.
namespace DesktopServices {

// ---- Opening addresses and files ----------------------------------------------

// True for the schemes the program hands to the system: http, https, mailto.
bool IsOpenableUrl(const QUrl& url);
// Opens an http, https or mailto address in the user's default program; any
// other address is refused (false). True when the opener was started.
bool OpenUrl(const QUrl& url);
// Opens a local file or folder with its default program (file browser for a
// folder). False for none or a missing item.
bool OpenLocalItem(const FolderItem& item);

// Shows the item selected in a window of the user's file browser (the
// freedesktop FileManager1 "ShowItems" call over D-Bus); when no file browser
// answers, the item's parent folder is opened instead. False for none or a
// missing item, or when nothing could be opened.
bool RevealInFileManager(const FolderItem& item);

// Tests: runs a helper program (dbus-send) in place of the system and
// answers its exit code; an empty function restores the real one.
using ProcessRunner = std::function<int(const QString& program, const QStringList& arguments)>;
void SetProcessRunnerForTests(ProcessRunner runner);

// Tests: receives every address or local file URL that would be opened and
// answers whether it was opened; an empty function restores the system's.
void SetOpenerForTests(std::function<bool(const QUrl&)> opener);

// ---- Bundle scripts --------------------------------------------------------------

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
