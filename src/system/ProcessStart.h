#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts a program that is to outlive this process (a terminal window) and
// watches only its first moment.
//
// The program runs in a session of its own and is not a child of this
// process: an intermediate child starts it, waits for it at most the watch
// time, tells what it saw and ends, so the program is adopted by the system
// and is neither waited for, stopped nor left as a zombie, whether this
// process goes on or quits. Its standard input and output are /dev/null, no
// other descriptor of this process reaches it, its signals start at their
// defaults; its standard error goes to an unnamed
// temporary file, of which what it wrote within the watch time is read back
// (at most 64 KiB) and which it may go on writing to afterwards without
// harm. The program is started with exactly the arguments given, through
// execve: no shell reads them.
//
// Blocks the calling thread for the watch time at most (less when the
// program ends sooner; a helper that has not reported 10 s after the watch
// time is ended and the start counts as failed). Async-signal-safe calls
// only between fork and exec, and no library's fork handlers run.
namespace ProcessStart {

struct Outcome {
    enum class Kind {
        NotStarted,  // no process was made or the program could not be executed (Error: errno)
        Running,     // still running when the watch time was over
        Ended,       // ended within the watch time (ExitCode, or Signal when killed by one)
    };
    Kind Result = Kind::NotStarted;
    int ExitCode = 0;
    int Signal = 0;
    int Error = 0;
    QByteArray ErrorOutput;
};

// program: the path of the executable (not looked up on PATH); arguments
// follow it as argv[1...].
Outcome StartDetachedWatched(const QString& program, const QStringList& arguments, int watchMs);

}  // namespace ProcessStart
