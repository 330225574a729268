#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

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
