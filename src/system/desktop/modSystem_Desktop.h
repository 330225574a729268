#pragma once

#include <QString>

// The desktop services of modSystem: the browser, the clipboard and the wait
// cursor. Main thread; without a GUI application the clipboard reads "" and
// the cursor calls do nothing.
namespace modSystem {

// Opens the address in the default browser ("www." gets "http://"); reports
// "ShowURL: address" through the application's Log first. Only http, https
// and mailto addresses are handed to the system.
void Call_Homepage(const QString& url);
// Opens a page of the help wiki (start address: Wiki_StartAddress): ids
// starting with "pedavo" as "<start>doku.php?id=<id>", any other id the start
// address.
void Call_Wiki(const QString& pageId);
QString Clipboard_ReadText();
void Clipboard_WriteText(const QString& text);
// One wait cursor at a time: repeated starts do not pile up.
void WaitCursor_Start();
void WaitCursor_Stop();

}  // namespace modSystem
