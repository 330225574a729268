#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"
#include "system/ProcessStart.h"

namespace {

// A library's fork handler, as a threaded program has them: it notes in
// which process it ran (write alone: it may run between fork and exec).
std::atomic<bool> gNoting{false};
int gNotes = -1;

void NoteFork() {
    if (!gNoting.load())
        return;
    const pid_t pid = ::getpid();
    [[maybe_unused]] const ssize_t n = ::write(gNotes, &pid, sizeof pid);
}

}  // namespace

// What the program gets of this process: its start runs no library code in
// the helper between fork and exec, and no descriptor of this process without
// close-on-exec (one a library opened so) stays open in the program.
TEST(ProcessStart, TheProgramGetsNothingButItsArguments) {
    int notes[2];
    ASSERT_EQ(::pipe2(notes, O_CLOEXEC | O_NONBLOCK), 0);
    gNotes = notes[1];
    static const bool registered = ::pthread_atfork(NoteFork, nullptr, nullptr) == 0;
    ASSERT_TRUE(registered);
    const int inherited = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inherited, 3);

    gNoting = true;
    const ProcessStart::Outcome outcome = ProcessStart::StartDetachedWatched(
        "/bin/sh", {"-c", "if [ -e /proc/$$/fd/$1 ]; then echo offen >&2; exit 3; fi", "sh",
                    QString::number(inherited)},
        5000);
    gNoting = false;
    ::close(inherited);

    EXPECT_EQ(outcome.Result, ProcessStart::Outcome::Kind::Ended);
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.ErrorOutput.constData();
    // Fork handlers may run here, never in a copy of this process.
    pid_t pid = 0;
    while (::read(notes[0], &pid, sizeof pid) == ssize_t(sizeof pid)) EXPECT_EQ(pid, ::getpid());
    ::close(notes[0]);
    ::close(notes[1]);
}

// A program whose execve hangs (its file on a file system that does not
// answer) is given up at the watch time's end: the start returns within its
// bound, as one that may have started; the program does start after it.
TEST(ProcessStart, AHangingExecveKeepsTheBound) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString started = folder.path() + "/started";
    constexpr int kWatchMs = 500;
    constexpr int kStallMs = 3500;
    ProcessStart::SetExecStallForTests(kStallMs);
    QElapsedTimer clock;
    clock.start();
    const ProcessStart::Outcome outcome =
        ProcessStart::StartDetachedWatched("/bin/sh", {"-c", ": >\"$1\"", "sh", started}, kWatchMs);
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(outcome.Result, ProcessStart::Outcome::Kind::Unknown);
    EXPECT_LT(elapsed, kWatchMs + 2000);
    QDeadlineTimer deadline(kStallMs + 10000);
    while (!QFile::exists(started) && !deadline.hasExpired()) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(started));
}

// A caller without its own standard descriptors: the program still gets
// /dev/null as its input and output and the error file as its standard
// error, whose text is read back.
TEST(ProcessStart, ClosedStandardDescriptorsOfTheCallerAreNotThePrograms) {
    const struct {
        const char* Name;
        std::vector<int> Closed;
    } cases[] = {
        {"1 2", {1, 2}},
        {"0 1 2", {0, 1, 2}},
        {"0", {0}},
        {"2", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int result[2];
        ASSERT_EQ(::pipe2(result, O_CLOEXEC), 0);
        ASSERT_GT(result[1], 2);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(result[0]);
            for (const int fd : c.Closed) ::close(fd);
            const ProcessStart::Outcome outcome = ProcessStart::StartDetachedWatched(
                "/bin/sh",
                {"-c", "in=$(/bin/readlink /proc/$$/fd/0); out=$(/bin/readlink /proc/$$/fd/1)\n"
                       "printf '%s\\n' \"$in\" \"$out\" gesagt >&2"},
                5000);
            const QByteArray told = QByteArray::number(int(outcome.Result)) + " " +
                                    QByteArray::number(outcome.ExitCode) + "\n" + outcome.ErrorOutput;
            const bool written = ::write(result[1], told.constData(), size_t(told.size())) == told.size();
            ::_exit(written ? 0 : 1);
        }
        ::close(result[1]);
        QByteArray told;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(result[0], buffer, sizeof buffer)) > 0) told.append(buffer, qsizetype(n));
        ::close(result[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(told, QByteArray::number(int(ProcessStart::Outcome::Kind::Ended)) +
                            " 0\n/dev/null\n/dev/null\ngesagt\n");
    }
}
