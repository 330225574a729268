#pragma once

#include "settings/store/SettingsFileIo.h"

#include <QString>

// The one lookup of the settings file's path, for the load and the save: the
// path is walked one name at a time (LinkRule::Reach), and a symbolic link on
// the way, the file's own name included, is followed only as LinkRule allows.
// The folder the walk ends in is kept as the walk's own descriptor, so that
// the folder a load or save works in is the one whose way was checked; the
// file is then opened at its name there without following a link. The
// descriptor only names the folder: a folder that may be searched but not
// read works wherever the system's own calls work in it.
namespace modSettingsFile::detail {

enum class PathOutcome { Opened, Refused, NoFile, Failed };

// Reaches the folder that holds the file the path names (through a link at
// the file's name: its target's folder, and the target's name). Refused: a
// link the rule does not let the walk follow; `refusal` then holds the German
// text for the load or save (`saving`) of `path`. NoFile: a link at the
// file's name whose target is missing in a folder reached (errno ENOENT).
// Failed: a folder on the way could not be reached (errno set: ENOENT for a
// missing one).
PathOutcome ReachPlace(const QString& path, bool saving, Place& place, QString& refusal);

// The text for a load whose settings folder (the place's) others than this
// user, root and the folder's owner could have put at its name, as the rule
// for a link's folder judges it (LinkRule::FolderVouches), naming the folder
// and its owner; empty where no one else could have. A member of the group
// who may rename entries of a folder above could have put a folder of their
// own there, with a file of theirs in it (no link on the way, so the walk
// follows none that it could refuse).
QString FolderPlacedByOthers(const Place& place);

// The text for a load or save whose open at the file's name met a symbolic
// link (ELOOP): one put there after the walk, named with its owner.
QString LinkAtName(const Place& place, bool saving);

}  // namespace modSettingsFile::detail
