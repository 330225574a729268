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

}  // namespace DesktopServices

namespace modFiles {

// Shows the folder (or a file's folder; nothing without one) in the system's
// file browser through DesktopServices::OpenLocalItem, whose test seam
// (DesktopServices::SetOpenerForTests) receives the folder's file URL.
void ShowExplorer(const FolderItem& item);

}  // namespace modFiles
