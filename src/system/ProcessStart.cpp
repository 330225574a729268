#include "system/ProcessStart.h"

#include "core/values/TestSeams.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ProcessStart {
namespace {

// What the intermediate child tells the caller.
struct Report {
    int Kind = 0;  // Outcome::Kind
    int Status = 0;
    int Error = 0;
};

constexpr qsizetype kMaxErrorOutput = 64 * 1024;
// Where the kernel has no close_range: the descriptors marked one by one.
constexpr int kMaxDescriptorsWithoutCloseRange = 65536;

std::atomic<int> gExecStallMs{0};

// The descriptor moved above the standard ones (close-on-exec; -1 stays -1).
// Where this process runs with 0, 1 or 2 closed, a new descriptor takes that
// number, and the program's dup2 onto its standard descriptors would then
// overwrite it before it is used, or, onto its own number, keep its
// close-on-exec. Async-signal-safe.
int AboveStandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// A pipe, both ends close-on-exec and non-blocking, above the standard
// descriptors. Async-signal-safe.
bool MakePipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    ends[0] = AboveStandard(ends[0]);
    ends[1] = AboveStandard(ends[1]);
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    const int error = errno;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] >= 0)
            ::close(ends[i]);
    }
    errno = error;
    return false;
}

// The unnamed file the program's standard error goes to (-1 when none could
// be made: then it goes to /dev/null and nothing is read back).
int OpenErrorFile() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/pv-start-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.constData());
    return AboveStandard(fd);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

qint64 NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until fd can be read or has no writer left, or the deadline (on
// NowMs) has passed: poll's answer, 0 at the deadline. Async-signal-safe.
int WaitReadable(int fd, qint64 deadline) {
    pollfd wait{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wait, 1, int(qMax<qint64>(0, deadline - NowMs())));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready;
    }
}

ssize_t ReadOnce(int fd, void* data, size_t size) {
    ssize_t got;
    do
        got = ::read(fd, data, size);
    while (got < 0 && errno == EINTR);
    return got;
}

void Pause(int ms) {
    timespec left{ms / 1000, long(ms % 1000) * 1000 * 1000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The program's side (after the second fork): its descriptors and signals,
// then execve. Returns only when execve failed. Every descriptor given is
// above the standard ones.
void ExecProgram(char* const* argv, int devNull, int errorFd, int execPipe, int stallMs) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(errorFd >= 0 ? errorFd : devNull, STDERR_FILENO);
    // Nothing else of this process reaches the program: a descriptor another
    // thread or a library opened without close-on-exec (a transfer's socket,
    // a folder's lock) would otherwise stay open as long as the terminal.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < kMaxDescriptorsWithoutCloseRange; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (stallMs > 0)
        Pause(stallMs);
    ::execve(argv[0], argv, environ);
    const int error = errno;
    WriteAll(execPipe, &error, sizeof error);
}

[[noreturn]] void Tell(int reportFd, const Report& report) {
    WriteAll(reportFd, &report, sizeof report);
    ::_exit(0);
}

// The intermediate child: starts the program, watches it until the deadline,
// reports, ends.
[[noreturn]] void Intermediate(char* const* argv, int devNull, int errorFd, int reportFd, qint64 deadline,
                               int stallMs) {
    ::setsid();
    Report report;
    int execPipe[2];
    if (!MakePipe(execPipe)) {
        report.Error = errno;
        Tell(reportFd, report);
    }
    const pid_t program = ::_Fork();
    const int forkError = errno;
    if (program == 0) {
        // Only this helper reports: a program hanging in execve must not
        // hold the caller's pipe open.
        ::close(reportFd);
        ::close(execPipe[0]);
        ExecProgram(argv, devNull, errorFd, execPipe[1], stallMs);
        ::_exit(127);
    }
    ::close(execPipe[1]);
    if (program < 0) {
        report.Error = forkError;
        Tell(reportFd, report);
    }
    // The exec pipe closes without a word when execve succeeded and tells
    // its error when it failed; while execve hangs it stays silent, and then
    // whether the program runs is not known by the deadline.
    report.Kind = int(Outcome::Kind::Unknown);
    if (WaitReadable(execPipe[0], deadline) <= 0)
        Tell(reportFd, report);
    int execError = 0;
    const ssize_t got = ReadOnce(execPipe[0], &execError, sizeof execError);
    if (got == ssize_t(sizeof execError)) {
        ::waitpid(program, nullptr, 0);
        report.Kind = int(Outcome::Kind::NotStarted);
        report.Error = execError;
        Tell(reportFd, report);
    }
    if (got != 0)
        Tell(reportFd, report);
    report.Kind = int(Outcome::Kind::Running);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(program, &status, WNOHANG);
        if (ended == program) {
            report.Kind = int(Outcome::Kind::Ended);
            report.Status = status;
            break;
        }
        if (ended < 0 && errno != EINTR)
            break;
        if (NowMs() >= deadline)
            break;
        Pause(10);
    }
    Tell(reportFd, report);
}

QByteArray ReadBack(int fd) {
    QByteArray bytes;
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return bytes;
    char buffer[4096];
    while (bytes.size() < kMaxErrorOutput) {
        const ssize_t n = ReadOnce(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return bytes.left(kMaxErrorOutput);
}

}  // namespace

Seams CurrentSeams() {
    Seams seams;
    seams.ExecStallMs = gExecStallMs.load();
    return seams;
}

Outcome StartDetachedWatched(const QString& program, const QStringList& arguments, int watchMs, const Seams& seams) {
    const qint64 deadline = NowMs() + qMax(0, watchMs);
    Outcome outcome;
    // Everything the children need is made before the fork.
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int stallMs = seams.ExecStallMs;

    const int devNull = AboveStandard(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull < 0) {
        outcome.Error = errno;
        return outcome;
    }
    const int errorFd = OpenErrorFile();
    int reportPipe[2];
    if (!MakePipe(reportPipe)) {
        outcome.Error = errno;
        ::close(devNull);
        if (errorFd >= 0)
            ::close(errorFd);
        return outcome;
    }
    // _Fork, here and in the helper: unlike fork it runs no handlers of the
    // libraries (pthread_atfork) in either process and is async-signal-safe,
    // as everything in the copy of a threaded process must be.
    const pid_t intermediate = ::_Fork();
    if (intermediate == 0) {
        ::close(reportPipe[0]);
        Intermediate(argv.data(), devNull, errorFd, reportPipe[1], deadline, stallMs);
    }
    const int forkError = errno;
    ::close(reportPipe[1]);
    ::close(devNull);
    if (intermediate < 0) {
        outcome.Error = forkError;
    } else {
        // The report comes by the deadline; only a helper that was not even
        // given the time to run misses it. Nothing here blocks beyond that:
        // the pipe does not block, and a helper without a word is ended.
        Report report;
        const bool reported = WaitReadable(reportPipe[0], deadline + kHelperSlackMs) > 0 &&
                              ReadOnce(reportPipe[0], &report, sizeof report) == ssize_t(sizeof report);
        if (!reported)
            ::kill(intermediate, SIGKILL);
        while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
        }
        outcome.Result = reported ? Outcome::Kind(report.Kind) : Outcome::Kind::Unknown;
        outcome.Error = report.Error;
        if (outcome.Result == Outcome::Kind::Ended) {
            if (WIFEXITED(report.Status))
                outcome.ExitCode = WEXITSTATUS(report.Status);
            else if (WIFSIGNALED(report.Status))
                outcome.Signal = WTERMSIG(report.Status);
        }
    }
    ::close(reportPipe[0]);
    if (outcome.Result != Outcome::Kind::NotStarted)
        outcome.ErrorOutput = ReadBack(errorFd);
    if (errorFd >= 0)
        ::close(errorFd);
    return outcome;
}

void SetExecStallForTests(int ms) {
    gExecStallMs = ms;
    if (ms != 0)
        TestSeams::Remember("ProcessStart.ExecStall", [] { SetExecStallForTests(0); });
}

}  // namespace ProcessStart
