#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "system/FolderItem.h"
#include "system/ProcessStart.h"

// Runs a program once in a terminal window, in view of the user, and leaves
// it there: the program is not waited for or stopped.
//
// The terminal is $TERMINAL when that names a program that can be started,
// else x-terminal-emulator, else xterm; the first that starts is taken.
// $TERMINAL is a command line split into words as a shell would split it
// (blanks, single and double quotes, backslashes; nothing expanded, no shell
// runs it): its first word is the program, the others are its own arguments
// and come first. A name without a slash is looked up on PATH.
//
// The command the terminal runs is always
//     /bin/sh -c '"$@"; exec "${SHELL:-/bin/sh}"' sh <program> <arguments...>
// The shell text is fixed: the program and its arguments reach it only as
// positional parameters, so every character of them arrives unchanged, one
// argument each, and nothing of them is ever read as shell syntax. After the
// program ends the window stays open with the user's shell.
//
// Each terminal is handed that command in its own form (Terminal_Form), chosen
// by the name of the program the terminal's path leads to after following its
// links (x-terminal-emulator is a link of the alternatives system), else by
// the name it was called by; an unknown terminal gets xterm's "-e".
//
// The terminal is started detached (ProcessStart) and watched until
// kStartWatchMs after the call: when it ends within that time with a status
// other than 0 (a terminal that did not understand its arguments), the start
// has failed and the terminal's name and what it wrote to its standard error
// are told. A terminal that cannot be started at all (missing, not
// executable) is passed over for the next. One that may have started (its
// execve had not returned when the watch time was over) counts as started: a
// press starts one terminal at most. A $TERMINAL that cannot be split into
// words starts none and is named in the reason.
//
// The terminals are looked up (on PATH, through their links) and started by
// a worker thread of the call's own, so that a file system that does not
// answer holds only the worker: the call returns at the end of the watch time
// (kHelperSlackMs later at most on a system too busy to run the watching
// helper), whatever the lookup or the execve does. A lookup still undecided
// then counts as a start that may have happened, as a hanging execve does;
// the worker goes on alone when the file system answers and starts one
// terminal at most.
namespace modTerminal {

inline constexpr int kStartWatchMs = 1500;

// How a terminal takes the command it is to run.
enum class Form {
    DashE,        // -e <command words...>      (xterm and most others)
    DashX,        // -x <command words...>      (xfce4-terminal, mate-terminal, terminator)
    DoubleDash,   // -- <command words...>      (gnome-terminal)
    Bare,         // <command words...>         (kitty)
    QuotedText,   // -x '<command as one text>' (sakura: one text split again into words)
};

// The form of a terminal by the file name of its program ("xterm",
// "gnome-terminal.wrapper", ...); DashE for a name it does not know.
Form Terminal_Form(const QString& fileName);

// The words of a command line, split as a POSIX shell splits them: blanks
// (space, tab, newline) between words; '...' keeps everything literally; in
// "..." a backslash escapes only $ ` " \ and a newline; outside quotes a
// backslash escapes the next character (and drops a newline). Nothing is
// expanded. None for an unterminated quote or a trailing backslash.
std::optional<QStringList> SplitWords(const QString& commandLine);
// The words quoted for such a splitter (and for a POSIX shell): each in single
// quotes, a single quote written '\'', joined by blanks.
QString QuoteWords(const QStringList& words);

// The terminal commands tried, in order, each its program and its own
// arguments: $TERMINAL's words when it is set and not blank, then
// x-terminal-emulator and xterm. None when $TERMINAL cannot be split into
// words: no other terminal is taken in place of the one the user chose.
std::optional<QList<QStringList>> Terminal_Candidates();

// The arguments that make a terminal of that form run the program with its
// arguments (they follow the terminal's own arguments).
QStringList Terminal_Arguments(Form form, const FolderItem& program, const QStringList& arguments);

// "" when a terminal was started with the program (or may have been); else
// the German reason: the terminal that ended at once with its status and what
// it said; $TERMINAL's text on a line of its own when it cannot be split into
// words; or, when no terminal could be started, "Mögliche Ursache: Kein
// Terminalprogramm gefunden (Umgebungsvariable TERMINAL, x-terminal-emulator
// oder xterm).".
[[nodiscard]] QString Run(const FolderItem& program, const QStringList& arguments);

// Tests: replaces the detached start (terminal as named, all its arguments ->
// what the start saw); an empty function restores the real one. It is called
// on the worker of a call made after it was set, also after that call has
// returned when the lookup before it hangs past the watch time.
using Starter = std::function<ProcessStart::Outcome(const QString& terminal, const QStringList& arguments)>;
void SetStarterForTests(Starter starter);
// Tests: the lookup of the terminal of that name (as the candidates name it:
// its search on PATH and the following of its links) waits that long first,
// as where the file system it is on does not answer stat; 0 restores the
// plain lookup.
void SetLookupStallForTests(const QString& terminal, int ms);

}  // namespace modTerminal
