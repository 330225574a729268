// Saves killed at random moments, on the rename and on the in-place path
// (forced, and as a member of the file's group with the owner loading next):
// a child process saves a 2,000-key settings file in a loop and is killed
// with SIGKILL. After every kill the next load finds the old or the new
// complete content, never an older one than the last save reported, and
// leaves nothing but the file in the folder; by rename the file itself is
// complete at every moment. On the in-place paths the overwrite of the file
// is slowed (it writes page by page with a pause between), so that a fair
// share of the kills meets it: the test counts those kills (the file torn
// when the child died) and fails when fewer than one in ten do. The counts
// measured are printed. PV_KILL_TEST_ROUNDS asks for more kills than the 200
// per path of a normal run; PV_KILL_TEST_SYNC=1 keeps the flushes to disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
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
[[noreturn]] void SaveForever(const QString& path, int reportFd, bool forceInPlace, bool inPlace) {
    std::signal(SIGXFSZ, SIG_IGN);
    SettingsFileTesting::SetForceInPlace(forceInPlace);
    // What the parent sees after a kill does not depend on flushing to disk,
    // which would only make each save slower (PV_KILL_TEST_SYNC keeps it).
    SettingsFileTesting::SetSyncToDisk(qEnvironmentVariableIsSet("PV_KILL_TEST_SYNC"));
    if (inPlace) {
        // The overwrite of the file itself (the in-place path keeps its inode)
        // page by page, 100 µs apart: it then takes about as long as the rest
        // of a save, and the kill moments meet it often.
        struct stat target {};
        ::stat(QFile::encodeName(path).constData(), &target);
        SettingsFileTesting::SetWriteFunction([target](QIODevice& device, QByteArrayView bytes) -> qint64 {
            struct stat written {};
            ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
            if (written.st_ino != target.st_ino)
                return device.write(bytes.data(), bytes.size());
            constexpr qsizetype kPage = 4096;
            for (qsizetype done = 0; done < bytes.size(); done += kPage) {
                const qsizetype n = std::min(kPage, bytes.size() - done);
                if (device.write(bytes.data() + done, n) != n)
                    return -1;
                ::usleep(100);
            }
            return bytes.size();
        });
    }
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

// How the child saves.
enum class Path {
    ByRename,          // as the owner
    InPlace,           // forced in place (root may create any file)
    InPlaceAsAMember,  // as a member of the file's group who does not own it
};

constexpr gid_t kGroup = 42100;
constexpr uid_t kOwner = 42101;
constexpr uid_t kMember = 42102;
// The owner's load counts the member's companion by the group database.
const bool kUsers = TestSupport::GroupDatabase({{kOwner, kGroup, "besitzer", {}}, {kMember, kGroup, "mitglied", {}}},
                                               {{kGroup, "verwaltung"}});

// Takes the user's ids (one group: the file's). False when refused.
bool BecomeUser(uid_t user) { return TestSupport::TakeUserIds(user, kGroup, {kGroup}); }

// The next load, as the file's owner in a child for the shared file: the
// generation it found (-1 for none, -2 when the child failed).
qint64 LoadGeneration(const QString& path, bool asOwner) {
    if (!asOwner) {
        CSettingsIni next;
        next.Load(FolderItem(path));
        return next.AsInteger_ByNames("stand", "generation", -1);
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return -2;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (!BecomeUser(kOwner))
            _exit(2);
        CSettingsIni next;
        next.Load(FolderItem(path));
        const qint64 found = next.AsInteger_ByNames("stand", "generation", -1);
        _exit(::write(fds[1], &found, sizeof found) == sizeof found ? 0 : 3);
    }
    ::close(fds[1]);
    qint64 found = -2;
    if (child < 0 || ::read(fds[0], &found, sizeof found) != sizeof found)
        found = -2;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return found;
}

// Kills the saving child Rounds() times on one path and counts the outcomes:
// after each kill, the next load must find the generation last reported
// (old) or the one the kill interrupted (new), with the file holding exactly
// that generation's bytes; anything else counts as torn, a generation before
// the last reported as older.
void KillSavesAtRandomMoments(Path path) {
    const bool inPlace = path != Path::ByRename;
    const bool shared = path == Path::InPlaceAsAMember;
    if (shared && !TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    if (shared)
        ASSERT_TRUE(kUsers && TestSupport::GroupDatabaseActive()) << "the group database needs nss_wrapper";
    QTemporaryDir dir;
    const QString file = dir.path() + "/Pedavo_Service.ini";
    TestSupport::WriteFile(file, Image(0));
    if (shared) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    }

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    std::uniform_int_distribution<int> delayUs(0, 15000);

    int oldContent = 0, newContent = 0, torn = 0, older = 0, copiesAfterKill = 0, leftAfterLoad = 0,
        completedByLoad = 0, metOverwrite = 0;
    qint64 committed = 0;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (shared && !BecomeUser(kMember))
                _exit(5);
            SaveForever(file, fds[1], path == Path::InPlace, inPlace);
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

        const QByteArray killed = TestSupport::ReadFile(file);
        if (killed != Image(reported) && killed != Image(reported + 1))
            ++metOverwrite;  // the child died overwriting the file
        const QStringList left = Entries(dir.path());
        copiesAfterKill += int(left.size()) - 1;
        const qint64 found = LoadGeneration(file, shared);
        if (const QStringList after = Entries(dir.path()); after != QStringList{"Pedavo_Service.ini"}) {
            ++leftAfterLoad;
            ADD_FAILURE() << "round " << round << ": left after the load: " << after.join(", ").toStdString();
        }
        const QByteArray bytes = TestSupport::ReadFile(file);
        // The generation last reported, or the one the kill interrupted.
        if (found < 0 || found > reported + 1 || bytes != Image(found)) {
            ++torn;
            ADD_FAILURE() << "round " << round << ": reported " << reported << ", found " << found
                          << (found >= 0 && bytes != Image(found) ? ", the file is not complete" : "");
        } else if (found < reported) {
            ++older;
            ADD_FAILURE() << "round " << round << ": reported " << reported << ", found the older " << found;
        } else {
            (found == reported ? oldContent : newContent)++;
        }
        if (killed != bytes) {
            // Only an in-place save's companion may complete the file.
            EXPECT_TRUE(inPlace) << "the rename left an incomplete file";
            EXPECT_TRUE(left.contains(".Pedavo_Service.ini.neu"));
            ++completedByLoad;
        }
        committed = std::max(found, reported);
    }
    ::testing::Test::RecordProperty("kills", rounds);
    ::testing::Test::RecordProperty("old_content", oldContent);
    ::testing::Test::RecordProperty("new_content", newContent);
    ::testing::Test::RecordProperty("torn", torn);
    ::testing::Test::RecordProperty("older", older);
    ::testing::Test::RecordProperty("copies_after_kill", copiesAfterKill);
    ::testing::Test::RecordProperty("completed_by_load", completedByLoad);
    ::testing::Test::RecordProperty("met_the_overwrite", metOverwrite);
    const char* const names[] = {"by rename", "in place", "in place, as a member of the group"};
    std::printf("%s: kills %d, old content %d, new content %d, torn %d, older than the last save %d, "
                "files left by a kill %d (left after the next load: %d), completed by the next load %d, "
                "killed while overwriting the file %d\n",
                names[int(path)], rounds, oldContent, newContent, torn, older, copiesAfterKill, leftAfterLoad,
                completedByLoad, metOverwrite);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(leftAfterLoad, 0);
    EXPECT_EQ(oldContent + newContent, rounds);
    if (inPlace)
        EXPECT_GE(metOverwrite, rounds / 10) << "too few kills met the overwrite to show anything";
    else
        EXPECT_EQ(metOverwrite, 0) << "a save by rename left a torn file";
}

TEST(SettingsIniKill, EveryKillByRenameLeavesTheOldOrTheNewCompleteFile) { KillSavesAtRandomMoments(Path::ByRename); }

// The in-place path as where the folder takes no new file (forced, since the
// tests may run as root, for whom the rename path always works).
TEST(SettingsIniKill, EveryKillInPlaceLeavesWhatTheNextLoadCompletes) { KillSavesAtRandomMoments(Path::InPlace); }

// The in-place path as it is taken: a member of the file's group who does
// not own it saves, and the owner loads next.
TEST(SettingsIniKill, EveryKillInPlaceAsAMemberLeavesWhatTheOwnersLoadCompletes) {
    KillSavesAtRandomMoments(Path::InPlaceAsAMember);
}

}  // namespace
