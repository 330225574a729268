#pragma once

#include "system/Descriptor.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// Which symbolic links the program follows on the way to a file it reads,
// writes or gives a mode, and the one walk along a path that applies the rule.
//
// The rule is that of the kernel's protected symlinks, applied to every
// folder others may change: a link that lies in a folder writable by its
// group or by others is followed only when it belongs to this process's user,
// to root or to the owner of that folder. Anyone else who may add entries
// there could point it at a file of this user's to have it read, overwritten
// or given another mode. In a folder only its owner can change, a link is as
// good as the folder and is followed.
namespace LinkRule {

// Whether a link with the status `link` (lstat) found in a folder with the
// status `folder` may be followed by this process.
bool MayFollow(const struct stat& link, const struct stat& folder);

// At most this many links are followed on one walk; one more fails it with
// ELOOP, as the system's own path lookup does.
constexpr int kMaxLinks = 40;

// Where a walk ended.
struct Walk {
    enum class Outcome { Reached, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    // Reached: a descriptor that names the folder holding the entry (O_PATH:
    // for the *at calls and fstat; open "." through it for more), the
    // entry's name in it, and the folder's path as the walk went (every link
    // replaced by what it names, as a canonical path). The entry itself is not
    // opened: it may be missing, and what stands at the name when it is
    // opened is the caller's to check (opened without following a link).
    Descriptor folder;
    QByteArray name;
    QString folderPath;
    // Reached: the name is the target of a link that stood at the path's own
    // last name (followed at the end of the walk).
    bool throughLink = false;
    // Refused: the link the rule does not let the walk follow (its path as the
    // walk reached it) and its owner.
    QString link;
    uid_t linkOwner = uid_t(-1);
    // Failed: the system's error number (ENOENT, ENOTDIR, ELOOP, EACCES, ...).
    int error = 0;

    bool Reached() const { return outcome == Outcome::Reached; }
};

// Walks the path one name at a time, from the root (or the working folder for
// a relative path), each folder opened through the one before it and no name
// looked up twice: every link on the way is judged by MayFollow against the
// folder it lies in and then followed (its target read from the link opened
// there), up to kMaxLinks. A link at the path's last name is followed too
// when `followLast`; one that names nothing fails the walk with ENOENT. The
// last name is otherwise not looked at. "." and ".." are taken as the system
// takes them ("..": the parent of the folder reached, not of the text).
Walk Reach(const QString& path, bool followLast);

// The owner of a refused link for a message: the user's name in the user
// database in quotes, else the number ("Benutzer „anna“", "Benutzer Nr. 2001").
QString OwnerText(uid_t owner);

}  // namespace LinkRule
