#include "system/ProcessStart.h"

#include <QDir>
#include <QFile>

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

// The unnamed file the program's standard error goes to (-1 when none could
// be made: then it goes to /dev/null and nothing is read back).
int OpenErrorFile() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/pv-start-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.constData());
    return fd;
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

// The program's side (after the second fork): its descriptors and signals,
// then execve. Returns only when execve failed.
void ExecProgram(char* const* argv, int devNull, int errorFd, int execPipe) {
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
    ::execve(argv[0], argv, environ);
    const int error = errno;
    WriteAll(execPipe, &error, sizeof error);
}

// The intermediate child: starts the program, watches it, reports, ends.
[[noreturn]] void Intermediate(char* const* argv, int devNull, int errorFd, int reportFd, int watchMs) {
    ::setsid();
    Report report;
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        report.Error = errno;
        WriteAll(reportFd, &report, sizeof report);
        ::_exit(0);
    }
    const pid_t program = ::_Fork();
    if (program == 0) {
        ::close(execPipe[0]);
        ExecProgram(argv, devNull, errorFd, execPipe[1]);
        ::_exit(127);
    }
    ::close(execPipe[1]);
    if (program < 0) {
        report.Error = errno;
        WriteAll(reportFd, &report, sizeof report);
        ::_exit(0);
    }
    // The exec pipe closes without a word when execve succeeded.
    int execError = 0;
    ssize_t got;
    do
        got = ::read(execPipe[0], &execError, sizeof execError);
    while (got < 0 && errno == EINTR);
    if (got == ssize_t(sizeof execError)) {
        ::waitpid(program, nullptr, 0);
        report.Error = execError;
        WriteAll(reportFd, &report, sizeof report);
        ::_exit(0);
    }
    report.Kind = int(Outcome::Kind::Running);
    const qint64 deadline = NowMs() + watchMs;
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
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    WriteAll(reportFd, &report, sizeof report);
    ::_exit(0);
}

QByteArray ReadBack(int fd) {
    QByteArray bytes;
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return bytes;
    char buffer[4096];
    while (bytes.size() < kMaxErrorOutput) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return bytes.left(kMaxErrorOutput);
}

}  // namespace

Outcome StartDetachedWatched(const QString& program, const QStringList& arguments, int watchMs) {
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

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        outcome.Error = errno;
        return outcome;
    }
    const int errorFd = OpenErrorFile();
    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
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
        Intermediate(argv.data(), devNull, errorFd, reportPipe[1], watchMs);
    }
    const int forkError = errno;
    ::close(reportPipe[1]);
    ::close(devNull);
    Report report;
    bool reported = false;
    if (intermediate > 0) {
        // The report comes at the latest when the watch time is over.
        pollfd wait{reportPipe[0], POLLIN, 0};
        const qint64 deadline = NowMs() + watchMs + 10000;
        int ready;
        for (;;) {
            ready = ::poll(&wait, 1, int(qMax<qint64>(0, deadline - NowMs())));
            if (ready < 0 && errno == EINTR)
                continue;
            break;
        }
        // No word by then (its program hangs in execve on a file system that
        // does not answer): the helper is ended, so that neither the read nor
        // the wait below can block; the start counts as failed.
        if (ready == 0)
            ::kill(intermediate, SIGKILL);
        ssize_t got;
        do
            got = ::read(reportPipe[0], &report, sizeof report);
        while (got < 0 && errno == EINTR);
        reported = got == ssize_t(sizeof report);
        while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
        }
    } else {
        report.Error = forkError;
    }
    ::close(reportPipe[0]);

    outcome.Result = reported ? Outcome::Kind(report.Kind) : Outcome::Kind::NotStarted;
    outcome.Error = report.Error;
    if (outcome.Result == Outcome::Kind::Ended) {
        if (WIFEXITED(report.Status))
            outcome.ExitCode = WEXITSTATUS(report.Status);
        else if (WIFSIGNALED(report.Status))
            outcome.Signal = WTERMSIG(report.Status);
    }
    if (outcome.Result != Outcome::Kind::NotStarted)
        outcome.ErrorOutput = ReadBack(errorFd);
    if (errorFd >= 0)
        ::close(errorFd);
    return outcome;
}

}  // namespace ProcessStart
