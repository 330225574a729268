#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "system/FolderItem.h"

// Runs a program once in a terminal window, in view of the user, and leaves
// it there: the program is not watched, waited for or stopped.
//
// The terminal is $TERMINAL when that names a program, else
// x-terminal-emulator, else xterm; the first that starts is taken. It is
// started detached with the arguments
//     -e /bin/sh -c '"$@"; exec "${SHELL:-/bin/sh}"' sh <program> <arguments...>
// The shell text is fixed: the program and its arguments reach it only as
// positional parameters, so every character of them arrives unchanged, one
// argument each, and nothing of them is ever read as shell syntax. After the
// program ends the window stays open with the user's shell.
namespace modTerminal {

// The terminal programs tried, in order ($TERMINAL only when it is set and
// not blank; its value is a program, never a command line).
QStringList Terminal_Candidates();

// The terminal's arguments for the program and its arguments.
QStringList Terminal_Arguments(const FolderItem& program, const QStringList& arguments);

// True when a terminal was started with the program; false when the program
// is none or no terminal could be started.
bool Run(const FolderItem& program, const QStringList& arguments);

// Tests: replaces the detached start (terminal program, its arguments ->
// started); an empty function restores the real one.
using Starter = std::function<bool(const QString& terminal, const QStringList& arguments)>;
void SetStarterForTests(Starter starter);

}  // namespace modTerminal
