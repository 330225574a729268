#pragma once

#include "system/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Thin layers over the desktop: opening an address or a file with the
// system. Every external program is started with an argument list, never
// through a shell string built from outside text. Each layer can be replaced
// by a test seam.
namespace DesktopServices {

// True for the schemes the program hands to the system: http, https, mailto.
bool IsOpenableUrl(const QUrl& url);
// Opens an http, https or mailto address in the user's default program; any
// other address is refused (false). True when the opener was started.
bool OpenUrl(const QUrl& url);
// Opens a local file or folder with its default program (file browser for a
// folder). False for none or a missing item.
bool OpenLocalItem(const FolderItem& item);

// When the system cannot open an address, a file or a folder (no opener
// program, no program for the item, the opener ending with an error code),
// the failure reporter gets one German text and its explanation (the address
// or native path and the reason). xdg-open runs without waiting for it; its
// failure is reported when it ends, on the application's thread. Without a
// reporter nothing is shown. The message library installs it at start-up.
// When the application quits (aboutToQuit) an xdg-open still running is
// ended without being heard; nothing is reported once the application is
// closing down.
using FailureReporter = std::function<void(const QString& text, const QString& explanation)>;
void SetFailureReporter(FailureReporter reporter);
// The text and explanation of a failed opening: "Die Adresse ..." for web
// and mail addresses, "Der Ordner ..." for folders, "Die Datei ..." for
// anything else; the explanation is the address or native path, then the
// reason on its own line when there is one.
QString OpenFailureText(const QUrl& url);
QString OpenFailureExplanation(const QUrl& url, const QString& reason);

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
// answers whether it was opened (false counts as a failure of the system and
// is reported); an empty function restores the system's.
void SetOpenerForTests(std::function<bool(const QUrl&)> opener);

}  // namespace DesktopServices

namespace modFiles {

// Shows the folder (or a file's folder; nothing without one) in the system's
// file browser through DesktopServices::OpenLocalItem, whose test seam
// (DesktopServices::SetOpenerForTests) receives the folder's file URL.
void ShowExplorer(const FolderItem& item);

}  // namespace modFiles
