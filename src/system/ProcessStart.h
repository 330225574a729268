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
// harm. This holds also when this process runs with its own standard
// descriptors closed. The program is started with exactly the arguments
// given, through execve: no shell reads them.
//
// Returns within the watch time plus at most kHelperSlackMs, whatever execve
// does: the watch time counts from the call, execve included, so a program
// whose execve hangs (its file on a file system that does not answer) is
// given up at the watch time's end, and a helper that has not reported by
// kHelperSlackMs later is ended. Either way the outcome is Unknown, never
// NotStarted: the program may still start. Async-signal-safe calls only
// between fork and exec, and no library's fork handlers run.
namespace ProcessStart {

inline constexpr int kHelperSlackMs = 10000;

struct Outcome {
    enum class Kind {
        NotStarted,  // no process was made or the program could not be executed (Error: errno)
        Running,     // still running when the watch time was over
        Ended,       // ended within the watch time (ExitCode, or Signal when killed by one)
        Unknown,     // execve had not returned when the watch time was over, or no report came:
                     // it may run; a caller counts it as started, so that it is not started twice
    };
    Kind Result = Kind::NotStarted;
    int ExitCode = 0;
    int Signal = 0;
    int Error = 0;
    QByteArray ErrorOutput;
};

// The test seams of a start as they are set now (SetExecStallForTests): a
// caller that has the start made on another thread takes them on its own and
// hands them over.
struct Seams {
    int ExecStallMs = 0;
};
Seams CurrentSeams();

// program: the path of the executable (not looked up on PATH); arguments
// follow it as argv[1...].
Outcome StartDetachedWatched(const QString& program, const QStringList& arguments, int watchMs,
                             const Seams& seams = CurrentSeams());

// Tests: the started process waits that long right before its execve, with
// everything set up as for it (a hanging execve, as a file system that does
// not answer makes it); 0 restores the plain start.
void SetExecStallForTests(int ms);

}  // namespace ProcessStart
