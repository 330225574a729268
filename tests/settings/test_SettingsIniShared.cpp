// The settings file as it is shared: it belongs to one user, the service and
// the other administrators reach it through its group, and two instances may
// run at once. The tests run as root and fork children that take other
// numeric user and group ids: the owner, two other members of the group and a
// third user outside it. The folder is group-writable with the set-group-ID
// bit; the file is 0660. A save by a member who does not own the file is
// rewritten in place; the write seam makes such a save slow, stall or die at
// a chosen moment. Whatever happens, every load finds the old or the new
// content of a save, and nothing written after a killed save is replaced.
#include "settings/CSettingsIni.h"

#include "settings/store/modSettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

constexpr gid_t kGroup = 42000;
struct Ids {
    uid_t uid;
    gid_t gid;
};
const Ids kOwner{42001, kGroup};
const Ids kMember{42002, kGroup};    // saves in place: not the owner
const Ids kMember2{42004, kGroup};   // another administrator
const Ids kThird{42003, 42003};      // outside the group

constexpr int kSections = 21;
constexpr int kKeys = 12;

// Generation n: every value of every section names n (about 12 KB, several
// pages, so that a write cut half-way leaves two generations in the file).
void Fill(CSettingsIni& store, int generation) {
    for (int s = 0; s < kSections; ++s) {
        for (int k = 0; k < kKeys; ++k) {
            store.SetAsString_ByNames(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("k%1").arg(k),
                                      QStringLiteral("%1 ").arg(generation) + QString(36, u'w'));
        }
    }
}

QByteArray Image(int generation) {
    CSettingsIni store;
    Fill(store, generation);
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    return bytes;
}

// The generation all values of the store name; -1 for a mix of generations
// or a value missing, 0 for an empty store.
int GenerationOf(CSettingsIni& store) {
    int found = 0;
    for (int s = 0; s < kSections; ++s) {
        for (int k = 0; k < kKeys; ++k) {
            const QString value = store.AsString_ByNames(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')),
                                                         QStringLiteral("k%1").arg(k), QString());
            const int generation = value.section(u' ', 0, 0).toInt();
            if (generation <= 0 || (found != 0 && generation != found))
                return -1;
            found = generation;
        }
    }
    return found;
}

// The generation the file's bytes hold, by the same rule.
int GenerationOfBytes(const QByteArray& bytes) {
    CSettingsIni store;
    store.Load_FromBytes(bytes);
    return bytes == Image(GenerationOf(store)) ? GenerationOf(store) : -1;
}

// Runs `body` in a child with the ids (supplementary groups: only its own);
// the child's exit status is the body's answer.
pid_t Spawn(const Ids& ids, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!TestSupport::TakeUserIds(ids.uid, ids.gid, {ids.gid}))
            _exit(120);
        _exit(body());
    }
    return child;
}

// The child's exit status, or 200 + the signal that ended it.
int Wait(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

int RunAs(const Ids& ids, const std::function<int()>& body) { return Wait(Spawn(ids, body)); }

// A load by that user: the generation it read (99 for a mix).
int LoadAs(const Ids& ids, const QString& path) {
    return RunAs(ids, [&] {
        CSettingsIni store;
        store.Load(FolderItem(path));
        const int generation = GenerationOf(store);
        return generation < 0 ? 99 : generation;
    });
}

bool IsTarget(QIODevice& device, ino_t target) {
    struct stat written {};
    ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
    return written.st_ino == target;
}

ino_t InodeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

void Send(int fd, char c) { (void)!::write(fd, &c, 1); }
char Receive(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

// The shared folder (kOwner, the group, 02770) with the settings file of
// generation 1 (kOwner, the group, 0660).
struct SharedFile {
    QTemporaryDir dir;
    QString path;
    QString companion;
    SharedFile() {
        path = dir.path() + "/Pedavo_Service.ini";
        companion = dir.path() + "/.Pedavo_Service.ini.neu";
        ::chown(QFile::encodeName(dir.path()).constData(), kOwner.uid, kGroup);
        ::chmod(QFile::encodeName(dir.path()).constData(), 02770);
        Put(Image(1));
    }
    // The file rewritten in place, as the service program does.
    void Put(const QByteArray& bytes) const {
        const bool exists = QFile::exists(path);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0660);
        (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
        ::close(fd);
        if (!exists) {
            ::chown(QFile::encodeName(path).constData(), kOwner.uid, kGroup);
            ::chmod(QFile::encodeName(path).constData(), 0660);
        }
    }
    QByteArray Bytes() const { return ReadFile(path); }
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

// kMember saves generation `generation` and dies half-way through
// overwriting the file: the file is torn, its companion left behind.
void KillMidOverwrite(const SharedFile& file, int generation) {
    const ino_t target = InodeOf(file.path);
    const int status = RunAs(kMember, [&] {
        SettingsFileTesting::SetSyncToDisk(false);
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (IsTarget(device, target)) {
                device.write(bytes.data(), bytes.size() / 2);
                _exit(0);
            }
            return device.write(bytes.data(), bytes.size());
        });
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        Fill(store, generation);
        (void)store.Save();
        return 1;
    });
    ASSERT_EQ(status, 0) << "the save was not cut in the overwrite";
    ASSERT_EQ(GenerationOfBytes(file.Bytes()), -1) << "the file is not torn";
    ASSERT_TRUE(QFile::exists(file.companion));
}

}  // namespace

class SettingsIniShared : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestSupport::RunningAsRoot())
            GTEST_SKIP() << "other users are taken by a process running as root";
    }
};

// Every user who may write the file completes a save another user was killed
// in: the owner, another member of the group, and the saver itself.
TEST_F(SettingsIniShared, ASaveKilledInPlaceIsCompletedByWhoeverLoadsNext) {
    struct Case {
        const char* name;
        Ids loader;
    };
    const Case cases[] = {{"the owner", kOwner}, {"another member", kMember2}, {"the saver", kMember}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        KillMidOverwrite(file, 2);
        struct stat companion {};
        ASSERT_EQ(::stat(QFile::encodeName(file.companion).constData(), &companion), 0);
        EXPECT_EQ(companion.st_gid, kGroup);
        EXPECT_EQ(companion.st_mode & 0777, 0660u);

        EXPECT_EQ(LoadAs(c.loader, file.path), 2);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &status), 0);
        EXPECT_EQ(status.st_uid, kOwner.uid);
        EXPECT_EQ(status.st_gid, kGroup);
        EXPECT_EQ(status.st_mode & 07777, 0660u);
    }
}

// A companion applies only to the states its save can leave: the old bytes,
// the new ones, the new bytes' start followed by the rest of the old ones
// (an overwrite cut short, or the old bytes put back from the end after a
// failed one), or the new bytes' start alone where the file had grown past
// the old ones. Any other file was written since and keeps its bytes.
TEST_F(SettingsIniShared, ACompanionAppliesOnlyToTheStatesItsSaveCanLeave) {
    const QByteArray old = Image(1), next = Image(10);  // the new bytes are longer
    ASSERT_GT(next.size(), old.size() + 100);
    const qsizetype past = old.size() + 50;
    QByteArray changed = old, changedLate = old;
    changed[100] = 'X';
    changedLate[9000] = 'X';
    struct Case {
        const char* name;
        QByteArray file;
        bool applies;
    };
    const Case cases[] = {
        {"old", old, true},
        {"cut after 5000 bytes", next.first(5000) + old.sliced(5000), true},
        {"put back down to the page at 4096", next.first(4096) + old.sliced(4096), true},
        {"put back down to the page at 8192", next.first(8192) + old.sliced(8192), true},
        {"grown past the old bytes", next.first(past), true},
        {"cut back to the old size", next.first(old.size()), true},
        {"new, complete", next, true},
        {"old with one byte changed", changed, false},
        {"cut, then the old rest changed", next.first(5000) + changedLate.sliced(5000), false},
        {"old with a section appended", old + "\n[neu]\nk=1\n", false},
        {"empty", QByteArray(), false},
        {"the new start, then less than the old rest", next.first(5000) + old.sliced(5000).chopped(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        KillMidOverwrite(file, 10);
        file.Put(c.file);
        CSettingsIni kept;
        kept.Load_FromBytes(c.file);
        const int expected = c.applies ? 10 : GenerationOf(kept);
        EXPECT_EQ(LoadAs(kOwner, file.path), expected < 0 ? 99 : expected);
        EXPECT_EQ(file.Bytes(), c.applies ? next : c.file);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// A user who may read the file but not write it (here through the others'
// bits) reads the new content from the companion without completing the
// file; the owner's load completes it afterwards.
TEST_F(SettingsIniShared, AReaderWhoMayNotWriteReadsTheNewContentAndLeavesTheCompletion) {
    SharedFile file;
    ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02775), 0);
    KillMidOverwrite(file, 2);
    const QByteArray torn = file.Bytes();
    EXPECT_EQ(LoadAs(kThird, file.path), 2);
    EXPECT_EQ(file.Bytes(), torn);
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(LoadAs(kOwner, file.path), 2);
    EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// A second instance starts loading while a save is slow at writing its
// companion; the save is then killed half-way through the overwrite. The
// load reads the old or the new content, never a mix, and so does the file
// that its own save writes afterwards.
TEST_F(SettingsIniShared, ALoadDuringASaveThatIsKilledReadsOldOrNew) {
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        SharedFile file;
        const ino_t target = InodeOf(file.path);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t saver = Spawn(kMember, [&] {
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (!IsTarget(device, target)) {
                    Send(report[1], 'c');  // writing the companion
                    QThread::msleep(100);
                    return device.write(bytes.data(), bytes.size());
                }
                device.write(bytes.data(), bytes.size() / 2);
                Send(report[1], 'h');  // half-way through the file
                for (;;)
                    ::pause();
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            (void)store.Save();
            return 1;
        });
        ASSERT_EQ(Receive(report[0]), 'c');
        const pid_t loader = Spawn(kOwner, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            const int generation = GenerationOf(store);
            Fill(store, 3);
            store.SetAsString_ByNames("s00", "k0", QString::number(generation) + QStringLiteral(" gelesen"));
            return store.Save() >= 0 && generation > 0 ? generation : 99;
        });
        char c = 0;
        while ((c = Receive(report[0])) == 'c') {
        }
        ASSERT_EQ(c, 'h');
        ::kill(saver, SIGKILL);
        EXPECT_EQ(Wait(saver), 200 + SIGKILL);
        const int read = Wait(loader);
        EXPECT_TRUE(read == 1 || read == 2) << "the load read " << read;
        CSettingsIni after;
        after.Load_FromBytes(file.Bytes());
        EXPECT_EQ(after.AsString_ByNames("s00", "k0", ""), QString::number(read) + " gelesen");
        EXPECT_EQ(after.AsString_ByNames("s20", "k11", ""), "3 " + QString(36, u'w'));
        ::close(report[0]);
        ::close(report[1]);
    }
}

// A save that stalls longer than a load waits for the lock, before its
// companion is in place or in the middle of the overwrite: the load reads the
// old content or the companion's new one, never the half-written file.
TEST_F(SettingsIniShared, ALoadBesideASaveThatStallsPastItsWaitReadsOldOrNew) {
    struct Case {
        const char* name;
        bool inOverwrite;
        int expected;
    };
    const Case cases[] = {{"stalled writing the companion", false, 1}, {"stalled in the overwrite", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const ino_t target = InodeOf(file.path);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t saver = Spawn(kMember, [&] {
            bool stalled = false;
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (stalled || IsTarget(device, target) != c.inOverwrite)
                    return device.write(bytes.data(), bytes.size());
                stalled = true;
                const qsizetype half = bytes.size() / 2;
                device.write(bytes.data(), half);
                Send(report[1], 's');
                QThread::msleep(3000);
                return half + device.write(bytes.data() + half, bytes.size() - half);
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            return store.Save() >= 0 ? 0 : 1;
        });
        ASSERT_EQ(Receive(report[0]), 's');
        EXPECT_EQ(LoadAs(kMember2, file.path), c.expected);
        EXPECT_EQ(Wait(saver), 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        ::close(report[0]);
        ::close(report[1]);
    }
}

// After a killed save, another writer (the service program) rewrites the file
// in place, same inode: the next load keeps that content and drops the
// companion, whoever loads.
TEST_F(SettingsIniShared, AFileRewrittenInPlaceAfterAKilledSaveKeepsItsNewContent) {
    for (const Ids& loader : {kOwner, kMember}) {
        SharedFile file;
        KillMidOverwrite(file, 2);
        file.Put(Image(7));
        EXPECT_EQ(LoadAs(loader, file.path), 7);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 7);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// Entries at the companion's name that no user who may write the file made:
// a load leaves the file and the entry alone, and a save in place that the
// entry blocks fails with a German message naming it. An empty companion of
// the owner's changes nothing and is removed.
TEST_F(SettingsIniShared, ACompanionNotFromAWriterChangesNothing) {
    enum Kind { Complete, CompleteOfAnEmptySave, Empty, Folder, Link };
    struct Case {
        const char* name;
        Kind kind;
        Ids owner;
        bool left;  // the entry stays
    };
    const Case cases[] = {
        {"complete, planted by a third user", Complete, kThird, true},
        {"of an empty save, planted by a third user", CompleteOfAnEmptySave, kThird, true},
        {"of length 0, by a third user", Empty, kThird, true},
        {"of length 0, by the owner", Empty, kOwner, false},
        {"a folder", Folder, kThird, true},
        {"a symbolic link to a file", Link, kOwner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray native = QFile::encodeName(file.companion);
        if (c.kind == Complete || c.kind == CompleteOfAnEmptySave) {
            // A real companion, with the right inode and checksums.
            const ino_t target = InodeOf(file.path);
            ASSERT_EQ(RunAs(kMember,
                            [&] {
                                SettingsFileTesting::SetWriteFunction(
                                    [&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                                        if (IsTarget(device, target))
                                            _exit(0);
                                        return device.write(bytes.data(), bytes.size());
                                    });
                                CSettingsIni store;
                                store.Load(FolderItem(file.path));
                                if (c.kind == Complete)
                                    Fill(store, 2);
                                else
                                    for (int s = 0; s < kSections; ++s)
                                        store.Section_Delete(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')));
                                (void)store.Save();
                                return 1;
                            }),
                      0);
            ASSERT_EQ(GenerationOfBytes(file.Bytes()), 1);
        } else if (c.kind == Empty) {
            WriteFile(file.companion, QByteArray());
        } else if (c.kind == Folder) {
            ASSERT_EQ(::mkdir(native.constData(), 0770), 0);
        } else {
            WriteFile(file.dir.path() + "/target", QByteArray("x"));
            ASSERT_EQ(::symlink("target", native.constData()), 0);
        }
        ::lchown(native.constData(), c.owner.uid, c.owner.gid);
        if (c.kind != Link && c.kind != Folder)
            ::chmod(native.constData(), 0644);  // readable: nothing hides it

        EXPECT_EQ(LoadAs(kOwner, file.path), 1);
        EXPECT_EQ(LoadAs(kMember, file.path), 1);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 1);
        struct stat entry {};
        EXPECT_EQ(::lstat(native.constData(), &entry) == 0, c.left);

        // A save in place next to it: refused while the entry is there.
        QString error;
        const int saved = RunAs(kMember, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            const qint64 written = store.Save();
            if (written >= 0)
                return 0;
            return store.SaveErrorText().contains(file.companion) ? 2 : 3;
        });
        EXPECT_EQ(saved, c.left ? 2 : 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), c.left ? 1 : 3);
    }
}
