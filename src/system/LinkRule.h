#pragma once

#include "system/Descriptor.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// Which symbolic links the program follows on the way to a file it reads,
// writes or gives a mode, and the one walk along a path that applies the rule.
//
// A link is as good as whoever could have put it there. The user's own links
// and root's are followed wherever they lie. Any other link is followed only
// where the owner of the folder it lies in vouches for it: a folder that only
// its owner changes vouches for every link in it, one its group or others may
// change only for its owner's own (the rule of the kernel's protected
// symlinks). And a folder's owner vouches at all only where no one but this
// user, root or that owner could have put the folder at its name: every
// folder above it up to the root is changed only by one of them, or is a
// sticky folder where the folder on the way belongs to one of them (and its
// owner is one of them too). A member of a group who may change a folder on
// the way could otherwise put a folder of their own there, with a link in it
// to a file of this user's, to have it read, overwritten or given another
// mode.
namespace LinkRule {

// Whether a link with the status `link` (lstat) found in a folder with the
// status `folder` may be followed by this process; `folderVouches`: whether
// the folder's owner may vouch for links in it (FolderVouches).
bool MayFollow(const struct stat& link, const struct stat& folder, bool folderVouches);

// Whether no one but this process's user, root or the folder's owner could
// have put the folder open as `folder` (any descriptor, O_PATH too) at its
// name: looked at from the folder up to the root through "..". False where a
// folder above cannot be looked at.
bool FolderVouches(int folder);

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
    // walk reached it), its owner, the folder it lies in, and why.
    enum class Refusal {
        OthersChange,  // the folder's group or others may change it
        OthersPlace,   // others could have put the folder at its name
    };
    QString link;
    uid_t linkOwner = uid_t(-1);
    QString linkFolder;
    Refusal refusal = Refusal::OthersChange;
    // Failed: the system's error number (ENOENT, ENOTDIR, ELOOP, EACCES, ...),
    // and whether the walk reached the folder of the path's end and failed
    // only at the last name (a link there whose target is missing).
    int error = 0;
    bool atLastName = false;

    bool Reached() const { return outcome == Outcome::Reached; }
};

// Walks the path one name at a time, from the root (or the working folder for
// a relative path), each folder opened through the one before it and no name
// looked up twice: every link on the way is judged by MayFollow against the
// folder it lies in and then followed (its target read from the link opened
// there), up to kMaxLinks. Each folder on the way is opened as a folder
// (O_DIRECTORY), which mounts what is to be mounted there (an automounted
// share, an NFS submount) as the system's own lookup does; the descriptors
// only name the folders, so a folder that may be searched but not read is
// passed as the system passes it. A link at the path's last name is followed too
// when `followLast`; one that names nothing fails the walk with ENOENT. The
// last name is otherwise not looked at. "." and ".." are taken as the system
// takes them ("..": the parent of the folder reached, not of the text).
Walk Reach(const QString& path, bool followLast);

// The owner of a refused link for a message: the user's name in the user
// database in quotes, else the number ("Benutzer „anna“", "Benutzer Nr. 2001").
QString OwnerText(uid_t owner);

// Why a refused walk's link is not followed, for a message: the link, its
// owner, its folder and the rule, as whole sentences.
QString RefusalText(const Walk& walk);

}  // namespace LinkRule
