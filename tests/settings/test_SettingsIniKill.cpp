// Saves killed at random moments, on the rename and on the in-place path: a
// child process saves a 2,000-key settings file in a loop and is killed with
// SIGKILL. After every kill the next load finds the old or the new complete
// content, never an older one than the last save reported, and leaves nothing
// but the file in the folder; by rename the file itself is complete at every
// moment. PV_KILL_TEST_ROUNDS asks for more kills than the 200 per path of a
// normal run; PV_KILL_TEST_SYNC=1 keeps the flushes to disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>

#include "settings/CSettingsIni.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSections = 20;
constexpr int kKeysPerSection = 100;  // 2,000 keys

// The content of generation n: every value names its generation.
void Fill(CSettingsIni& store, qint64 generation) {
    for (int s = 0; s < kSections; ++s) {
        const QString section = QStringLiteral("abschnitt%1").arg(s, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < kKeysPerSection; ++k) {
            store.SetAsString_ByNames(section, QStringLiteral("schluessel%1").arg(k, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("wert %1 von %2/%3").arg(generation).arg(s).arg(k));
        }
    }
    store.SetAsInteger_ByNames(QStringLiteral("stand"), QStringLiteral("generation"), generation);
}

QByteArray Image(qint64 generation) {
    CSettingsIni store;
    Fill(store, generation);
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    return bytes;
}

// The child: loads the file and saves the next generation, again and again,
// reporting each finished save through the pipe. Never returns.
[[noreturn]] void SaveForever(const QString& path, int reportFd, bool inPlace) {
    std::signal(SIGXFSZ, SIG_IGN);
    SettingsIniTesting::SetForceInPlace(inPlace);
    // What the parent sees after a kill does not depend on flushing to disk,
    // which would only make each save slower (PV_KILL_TEST_SYNC keeps it).
    SettingsIniTesting::SetSyncToDisk(qEnvironmentVariableIsSet("PV_KILL_TEST_SYNC"));
    CSettingsIni store;
    store.Load(FolderItem(path));
    qint64 generation = store.AsInteger_ByNames(QStringLiteral("stand"), QStringLiteral("generation"), 0);
    for (;;) {
        Fill(store, ++generation);
        if (store.Save() < 0)
            _exit(3);
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation)
            _exit(4);
    }
}

// Reads the reports that are there (waiting up to waitMs for the first);
// the last generation reported, or `last` when none came.
qint64 ReadReports(int fd, qint64 last, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
        qint64 generation = 0;
        if (::read(fd, &generation, sizeof generation) != sizeof generation)
            break;
        last = generation;
        waitMs = 0;
    }
    return last;
}

int Rounds() {
    const int asked = qEnvironmentVariableIntValue("PV_KILL_TEST_ROUNDS");
    return asked > 0 ? asked : 200;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Kills the saving child Rounds() times on one path and checks each outcome.
void KillSavesAtRandomMoments(bool inPlace) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pedavo_Service.ini";
    TestSupport::WriteFile(path, Image(0));

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    std::uniform_int_distribution<int> delayUs(0, 15000);

    int oldContent = 0, newContent = 0, copiesAfterKill = 0, completedByLoad = 0;
    qint64 committed = 0;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(path, fds[1], inPlace);
        }
        ::close(fds[1]);
        // Once the child saves, kill it at a random moment of its loop.
        qint64 reported = ReadReports(fds[0], committed, 10000);
        ASSERT_GT(reported, committed) << "the child saved nothing";
        ::usleep(useconds_t(delayUs(random)));
        reported = ReadReports(fds[0], reported, 0);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        reported = ReadReports(fds[0], reported, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        SCOPED_TRACE("round " + std::to_string(round) + ", reported " + std::to_string(reported));

        const QByteArray killed = TestSupport::ReadFile(path);
        const QStringList left = Entries(dir.path());
        copiesAfterKill += int(left.size()) - 1;
        CSettingsIni next;
        next.Load(FolderItem(path));
        ASSERT_EQ(Entries(dir.path()), QStringList{"Pedavo_Service.ini"});
        const qint64 found = next.AsInteger_ByNames("stand", "generation", -1);
        const QByteArray bytes = TestSupport::ReadFile(path);
        // The generation last reported, or the one the kill interrupted.
        ASSERT_TRUE(found == reported || found == reported + 1) << "found generation " << found;
        ASSERT_EQ(bytes, Image(found)) << "the file is not complete";
        if (killed != bytes) {
            // Only an in-place save's companion may complete the file.
            ASSERT_TRUE(inPlace) << "the rename left an incomplete file";
            ASSERT_TRUE(left.contains(".Pedavo_Service.ini.neu"));
            ++completedByLoad;
        }
        (found == reported ? oldContent : newContent)++;
        committed = found;
    }
    ::testing::Test::RecordProperty("kills", rounds);
    ::testing::Test::RecordProperty("old_content", oldContent);
    ::testing::Test::RecordProperty("new_content", newContent);
    ::testing::Test::RecordProperty("copies_after_kill", copiesAfterKill);
    ::testing::Test::RecordProperty("completed_by_load", completedByLoad);
    std::printf("%s: kills %d, old content %d, new content %d, torn 0, older than the last save 0, "
                "files left by a kill %d (none after the next load), completed by the next load %d\n",
                inPlace ? "in place" : "by rename", rounds, oldContent, newContent, copiesAfterKill,
                completedByLoad);
    EXPECT_EQ(oldContent + newContent, rounds);
}

TEST(SettingsIniKill, EveryKillByRenameLeavesTheOldOrTheNewCompleteFile) { KillSavesAtRandomMoments(false); }

// The in-place path as where the file belongs to another user (forced, since
// the tests may run as root, for whom the rename path always works).
TEST(SettingsIniKill, EveryKillInPlaceLeavesWhatTheNextLoadCompletes) { KillSavesAtRandomMoments(true); }

}  // namespace
