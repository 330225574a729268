#pragma once

#include "settings/store/SettingsFileIo.h"

#include <QString>

// The one lookup of the settings file's path, for the load and the save: the
// path is walked one name at a time (LinkRule::Reach), and a symbolic link on
// the way, the file's own name included, is followed only as LinkRule allows.
// The folder the walk ends in is opened through the walk's own descriptor, so
// that the folder a load or save works in is the one whose way was checked;
// the file is then opened at its name there without following a link.
namespace modSettingsFile::detail {

enum class PathOutcome { Opened, Refused, Failed };

// Opens the folder that holds the file the path names (through a link at the
// file's name: its target's folder, and the target's name). Refused: a link
// the rule does not let the walk follow; `refusal` then holds the German text
// for the load or save (`saving`) of `path`. Failed: errno set (ENOENT for a
// missing folder and for a link at the file's name that names nothing).
PathOutcome ReachPlace(const QString& path, bool saving, Place& place, QString& refusal);

}  // namespace modSettingsFile::detail
