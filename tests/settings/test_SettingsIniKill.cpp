// Saves killed at random moments, on the rename path (also where the file
// system gives no locks and no unnamed files) and on the in-place path
// (forced, also on FAT through FUSE where /dev/fuse works, and as a member of
// the file's group with the owner loading next):
// a child process saves a 2,000-key settings file in a loop and is killed
// with SIGKILL. After every kill the next load finds the old or the new
// complete content, never an older one than the last save reported, and
// leaves nothing but the file in the folder; by rename the file itself is
// complete at every moment. The child's first save runs unslowed and
// measures how long a save takes in this build; the kill comes at a random
// moment of the next save, spread over its measured length. On the in-place
// paths the overwrite of the file in the later saves is slowed (page by page,
// the pauses adding up to the first save's length), so that about half of
// each save is the overwrite and a fair share of the kills meets it in a fast
// build and a slow (sanitized) one alike: the test counts those kills (the
// file torn when the child died) and fails when fewer than one in ten do. The
// counts measured are printed. A path runs up to 200 kills, fewer where its
// share of the program's time runs out first (a loaded machine), but never
// fewer than 40 (TestSupport::RoundBudget); PV_KILL_TEST_ROUNDS asks for more
// (with a PV_TEST_TIMEOUT to match, or none when run by hand).
// PV_KILL_TEST_SYNC=1 keeps the flushes to disk. The children die with the
// test, also when its time limit kills it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "settings/CSettingsIni.h"
#include "settings/FatMount.h"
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

// The overwrite of the file itself (the in-place path keeps its inode) page
// by page, with pauses that add up to `overwrite`: given the length of an
// unslowed save, a save then takes twice as long, half of it in the
// overwrite, however fast this build saves.
void SlowTheOverwrite(const QString& path, std::chrono::nanoseconds overwrite) {
    struct stat target {};
    ::stat(QFile::encodeName(path).constData(), &target);
    SettingsFileTesting::SetWriteFunction([target, overwrite](QIODevice& device, QByteArrayView bytes) -> qint64 {
        struct stat written {};
        ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
        if (written.st_ino != target.st_ino)
            return device.write(bytes.data(), bytes.size());
        constexpr qsizetype kPage = 4096;
        for (qsizetype done = 0; done < bytes.size(); done += kPage) {
            const qsizetype n = std::min(kPage, bytes.size() - done);
            if (device.write(bytes.data() + done, n) != n)
                return -1;
            std::this_thread::sleep_for(overwrite * n / bytes.size());
        }
        return bytes.size();
    });
}

// What the child reports after each save: the generation saved, and how long
// its first save took, which ran unslowed.
struct Report {
    qint64 Generation = 0;
    qint64 FirstSaveNs = 0;
};

// The child: loads the file and saves the next generation, again and again,
// reporting each finished save through the pipe. On the in-place paths the
// first save runs at full speed and sets how long the overwrite of the later
// ones lasts. Never returns.
[[noreturn]] void SaveForever(const QString& path, int reportFd, bool forceInPlace, bool inPlace) {
    std::signal(SIGXFSZ, SIG_IGN);
    SettingsFileTesting::SetForceInPlace(forceInPlace);
    // What the parent sees after a kill does not depend on flushing to disk,
    // which would only make each save slower (PV_KILL_TEST_SYNC keeps it).
    SettingsFileTesting::SetSyncToDisk(qEnvironmentVariableIsSet("PV_KILL_TEST_SYNC"));
    CSettingsIni store;
    store.Load(FolderItem(path));
    qint64 generation = store.AsInteger_ByNames(QStringLiteral("stand"), QStringLiteral("generation"), 0);
    Report report;
    for (;;) {
        QElapsedTimer clock;
        clock.start();
        Fill(store, ++generation);
        if (store.Save() < 0)
            _exit(3);
        if (report.FirstSaveNs == 0) {
            report.FirstSaveNs = std::max<qint64>(clock.nsecsElapsed(), 1);
            if (inPlace)
                SlowTheOverwrite(path, std::chrono::nanoseconds(report.FirstSaveNs));
        }
        report.Generation = generation;
        if (::write(reportFd, &report, sizeof report) != sizeof report)
            _exit(4);
    }
}

// Reads the reports that are there (waiting up to waitMs for the first);
// the last one, or `last` when none came.
Report ReadReports(int fd, Report last, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
        Report report;
        if (::read(fd, &report, sizeof report) != sizeof report)
            break;
        last = report;
        waitMs = 0;
    }
    return last;
}

// The kills a path runs at most, and at least.
int Rounds() {
    const int asked = qEnvironmentVariableIntValue("PV_KILL_TEST_ROUNDS");
    return asked > 0 ? asked : 200;
}
constexpr int kMinimumRounds = 40;

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The entries once the FUSE layer has let go of what it hid: a file removed
// while a descriptor of the killed child is still being released there is
// kept as ".fuse_hidden…" until the release arrives (shortly after). Any
// other entry, and one that stays hidden, is returned as it is.
QStringList EntriesSettled(const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    QStringList entries = Entries(folder);
    auto hidden = [&] {
        return std::any_of(entries.begin(), entries.end(),
                           [](const QString& name) { return name.startsWith(".fuse_hidden"); });
    };
    while (hidden() && clock.elapsed() < 2000) {
        QThread::msleep(10);
        entries = Entries(folder);
    }
    return entries;
}

// How the child saves.
enum class Path {
    ByRename,          // as the owner
    InPlace,           // forced in place (root may create any file)
    InPlaceAsAMember,  // as a member of the file's group who does not own it
    ByRenameWithoutLocks,  // where the file system gives no locks and no unnamed files (FUSE)
    InPlaceOnFat,          // forced in place on a FAT image through FUSE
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
    const bool inPlace = path == Path::InPlace || path == Path::InPlaceAsAMember || path == Path::InPlaceOnFat;
    const bool shared = path == Path::InPlaceAsAMember;
    if (shared && !TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    if (shared) {
        ASSERT_TRUE(kUsers && TestSupport::GroupDatabaseActive()) << "the group database needs nss_wrapper";
    }
    QTemporaryDir dir;
    std::optional<FatMount> fat;
    QString folder = dir.path();
    if (path == Path::InPlaceOnFat) {
        fat.emplace();
        if (!fat->skip.isEmpty())
            GTEST_SKIP() << fat->skip.toStdString();
        folder = fat->folder;
    }
    const QString file = folder + "/Pedavo_Service.ini";
    TestSupport::WriteFile(file, Image(0));
    if (shared) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    }

    if (path == Path::ByRenameWithoutLocks) {
        // The children inherit both; the loads here see the same file system.
        SettingsFileTesting::SetLockError(ENOLCK);
        SettingsFileTesting::SetUnnamedTemporaries(false);
    }

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));

    int oldContent = 0, newContent = 0, torn = 0, older = 0, copiesAfterKill = 0, leftAfterLoad = 0,
        completedByLoad = 0, metOverwrite = 0;
    qint64 committed = 0, saveUsTotal = 0;
    // The images of the generations still in question (a slow build takes
    // long to make one).
    std::map<qint64, QByteArray> images;
    auto image = [&images](qint64 generation) -> const QByteArray& {
        auto found = images.find(generation);
        if (found == images.end())
            found = images.emplace(generation, Image(generation)).first;
        return found->second;
    };
    const pid_t test = ::getpid();
    TestSupport::RoundBudget budget(kMinimumRounds, Rounds());
    for (int round = 0; budget.More(); ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)
                _exit(6);
            if (shared && !BecomeUser(kMember))
                _exit(5);
            SaveForever(file, fds[1], path == Path::InPlace || path == Path::InPlaceOnFat, inPlace);
        }
        ::close(fds[1]);
        // Once the child saves, kill it at a random moment of its next save,
        // as long as its first one took (twice that in place, where the
        // overwrite is slowed).
        const Report first = ReadReports(fds[0], Report{committed, 0}, 10000);
        ASSERT_GT(first.Generation, committed) << "the child saved nothing";
        const qint64 saveUs = first.FirstSaveNs / 1000 * (inPlace ? 2 : 1);
        saveUsTotal += saveUs;
        ::usleep(useconds_t(std::uniform_int_distribution<qint64>(0, saveUs)(random)));
        qint64 reported = ReadReports(fds[0], first, 0).Generation;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        reported = ReadReports(fds[0], Report{reported, 0}, 0).Generation;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

        const QByteArray killed = TestSupport::ReadFile(file);
        if (killed != image(reported) && killed != image(reported + 1))
            ++metOverwrite;  // the child died overwriting the file
        const QStringList left = Entries(folder);
        copiesAfterKill += int(left.size()) - 1;
        const qint64 found = LoadGeneration(file, shared);
        if (const QStringList after = EntriesSettled(folder); after != QStringList{"Pedavo_Service.ini"}) {
            ++leftAfterLoad;
            ADD_FAILURE() << "round " << round << ": left after the load: " << after.join(", ").toStdString();
        }
        const QByteArray bytes = TestSupport::ReadFile(file);
        // The generation last reported, or the one the kill interrupted.
        if (found < 0 || found > reported + 1 || bytes != image(found)) {
            ++torn;
            ADD_FAILURE() << "round " << round << ": reported " << reported << ", found " << found
                          << (found >= 0 && bytes != image(found) ? ", the file is not complete" : "");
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
        images.erase(images.begin(), images.lower_bound(committed));
    }
    const int rounds = budget.Done();
    ::testing::Test::RecordProperty("kills", rounds);
    ::testing::Test::RecordProperty("old_content", oldContent);
    ::testing::Test::RecordProperty("new_content", newContent);
    ::testing::Test::RecordProperty("torn", torn);
    ::testing::Test::RecordProperty("older", older);
    ::testing::Test::RecordProperty("copies_after_kill", copiesAfterKill);
    ::testing::Test::RecordProperty("completed_by_load", completedByLoad);
    ::testing::Test::RecordProperty("met_the_overwrite", metOverwrite);
    ::testing::Test::RecordProperty("mean_save_us", std::to_string(saveUsTotal / rounds));
    const char* const names[] = {"by rename", "in place", "in place, as a member of the group",
                                 "by rename without locks or unnamed files", "in place on FAT through FUSE"};
    std::printf("%s: kills %d, old content %d, new content %d, torn %d, older than the last save %d, "
                "files left by a kill %d (left after the next load: %d), completed by the next load %d, "
                "killed while overwriting the file %d; a save took %.1f ms on average\n",
                names[int(path)], rounds, oldContent, newContent, torn, older, copiesAfterKill, leftAfterLoad,
                completedByLoad, metOverwrite, double(saveUsTotal) / rounds / 1000);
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

// By rename where the file system refuses locks and gives no unnamed files:
// a killed save's named copy is told from a live one by its saver's mark,
// and the next load removes it at once.
TEST(SettingsIniKill, EveryKillByRenameWithoutLocksLeavesACopyTheNextLoadRemoves) {
    KillSavesAtRandomMoments(Path::ByRenameWithoutLocks);
}

// The in-place path as where the folder takes no new file (forced, since the
// tests may run as root, for whom the rename path always works).
TEST(SettingsIniKill, EveryKillInPlaceLeavesWhatTheNextLoadCompletes) { KillSavesAtRandomMoments(Path::InPlace); }

// The in-place path (forced) on FAT through FUSE, whose ftruncate refuses to
// grow a file or keep its size: every save that grows the file must still
// leave what the next load completes.
TEST(SettingsIniKill, EveryKillInPlaceOnFatLeavesWhatTheNextLoadCompletes) {
    KillSavesAtRandomMoments(Path::InPlaceOnFat);
}

// The in-place path as it is taken: a member of the file's group who does
// not own it saves, and the owner loads next.
TEST(SettingsIniKill, EveryKillInPlaceAsAMemberLeavesWhatTheOwnersLoadCompletes) {
    KillSavesAtRandomMoments(Path::InPlaceAsAMember);
}

}  // namespace
