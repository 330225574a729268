#pragma once

#include "system/FolderItem.h"

#include <QtGlobal>

class CSettingsIni;

// Privileged file replacement: a settings file the user may not write is
// saved through a prepared copy that a bundle script puts in place with
// administrator rights (pkexec asks the user to authenticate).
namespace modFilesAuth {

// Replaces the destination by the source through the script
// "AppleScript_ReplaceFileWithPerm". The destination's path is walked as the
// settings store walks it (LinkRule::Reach: a link on the way, the file's own
// name included, followed only as that rule allows), and the script gets the
// source path, the file's path in the folder the walk reached (its canonical
// path, "/" and the name), that folder's identity ("<device>:<inode>") and the
// identity of what stands at the name there right after the walk, a link not
// followed ("<device>:<inode>:<owner's uid>", "-" for nothing): its
// privileged step writes a new file into that very folder and renames it over
// the name, never through a link or into a folder put at its name since, and
// only where the name still holds that file (or still nothing), never onto
// one someone put there while the user answered the password prompt. True
// only when the script answers exactly "0". False without running anything
// when either item is none, the source is no regular file, the walk does not
// reach the destination's folder, or what stands at the name there cannot be
// looked at. Errors of the script runner pass to the caller.
bool AuthReplaceFile(const FolderItem& source, const FolderItem& destination);

// CSettingsIni.SaveWithAuth: the store's Save, and when that cannot write the
// file (-9 not writable, -1 write failure) the privileged way: what the
// store's save would write (its changes onto the file as it is now, or onto
// the old bytes of a companion a load keeps with it,
// CSettingsIni::Item_SaveAll_Through) goes into a private folder made for
// this call (0700, the file 0600)
// inside the temporary folder under the file's name, the script replaces the
// settings file with it, and the private folder is removed afterwards in
// every case. Answers Save's result when it is 0 or more; -8 (nothing
// changed) as it is, without asking for rights; on the privileged way the
// number of item lines written, or -1 (no temporary folder, the file could
// not be read or the copy written, the script refused or failed, a run-time
// error).
qint64 SaveWithAuth(CSettingsIni& store);

}  // namespace modFilesAuth
