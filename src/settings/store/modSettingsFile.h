#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

// Durable reading and writing of a settings file that is shared: it belongs
// to one user, the service program and the other administrators reach it
// through its group, and several instances of the program may run at once.
//
// The guarantee: whenever a process that reads or writes the file through
// this unit is killed, and whoever loads it next, the load finds the old
// content of a save or its new one, never a mix; nothing written into the
// file after a killed save (by another instance or the service program) is
// ever replaced by that save. It holds for kills, not for power loss (the
// writes are flushed to the disk, which narrows that case).
//
// How:
// - A save replaces the file by a complete copy renamed over it where it may
//   (kModeSecretFile for a new file; an existing one keeps mode, owner and
//   group). Where the owner cannot be kept (the saver does not own the file)
//   or the folder takes no new file, the file is rewritten in place.
// - In place: under the file's lock (flock) the save first writes the
//   companion ".<name>.neu" beside the file, complete and flushed before it
//   gets that name: the new bytes, the old bytes, the file's device and inode
//   and a SHA-256 of it all; with the file's group and mode (up to 0666), so
//   every user who may write the file may complete the save. Then it
//   overwrites the file from its start (holding a write lock on its bytes),
//   truncates, flushes and removes the companion. A failed overwrite puts the
//   old bytes back from the end towards the start, so that the file is at
//   every moment the new bytes' start followed by the rest of the old ones.
// - A load takes the lock first and then looks for a companion. One is used
//   only when it is a regular file with one link, opened without following a
//   link, from the file's owner, root or the loading user, or with the file's
//   group while the file is group-writable (and the folder does not give
//   files its group to everyone), and only when its checksum, inode and old
//   bytes fit: the file must be the old content, the new one, or such a mix.
//   Then the load reads the new content and, when it may write the file,
//   completes it; a companion that does not fit is removed and the file read
//   as it is; any other entry at that name is left alone (a save in place
//   that it blocks fails, naming it).
// - When another instance holds the lock past the load's wait (2 s), the load
//   reads the file while it holds a read lock on its bytes, or, while a save
//   overwrites them, the complete new content from that save's companion.
// Where the folder takes no new file at all, no companion can be written and
// the file is overwritten without one: there the guarantee does not hold.
namespace modSettingsFile {

// The content of the file for a load (a symbolic link is followed). False
// when it does not exist, is no regular file or cannot be read. Removes the
// temporary copies that killed saves left beside it (those no live save holds,
// and all older than ten minutes).
bool File_Read(const QString& path, QByteArray& bytes);

// Writes the whole file (through a symbolic link, its target is replaced),
// trying to open it five times (waiting 200, 400, ... ms) but never writing
// twice. False with `errorText` set (the system's reason, such as "Kein
// Speicherplatz mehr auf dem Gerät", or the entry that blocks the save);
// the file then holds its old bytes. A file whose new bytes are all in place
// but could not be flushed keeps the new bytes, and the save still answers
// false. The process must ignore SIGXFSZ (as the program's start-up does) for
// this to hold at a file size limit.
bool File_Write(const QString& path, const QByteArray& bytes, QString& errorText);

}  // namespace modSettingsFile

// Seams for tests of the file writer. Not for program code.
namespace SettingsFileTesting {
// Replaces the write of the new bytes into the opened file (temporary,
// companion or in place). The function returns the number of bytes written,
// -1 for an error (errno, when set, is the reason; EIO otherwise). An empty
// function restores the real write.
using WriteFunction = std::function<qint64(QIODevice& device, QByteArrayView bytes)>;
void SetWriteFunction(WriteFunction function);
// Makes every save take the in-place path (as where the folder takes no new
// file), so that it can be tested where the process may create any file.
void SetForceInPlace(bool force);
// The wait between two tries to open the file is try * this (default 200 ms).
void SetRetryWaitMs(int milliseconds);
// Whether a save flushes the file and its folder to the disk (default true).
// What another process sees after a kill does not depend on it; only the
// state after a power loss does.
void SetSyncToDisk(bool sync);
}  // namespace SettingsFileTesting
