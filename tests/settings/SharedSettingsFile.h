// The settings file as it is shared, for the tests of its protocol: it
// belongs to one user, the service and the other administrators reach it
// through its group, and two instances may run at once. The tests run as
// root and fork children that take other numeric user and group ids: the
// owner, two other members of the group and a third user outside it, all of
// them in the group database the test program runs with. The folder is
// group-writable with the set-group-ID bit; the file is 0660. A save by a
// member who does not own the file is rewritten in place; the write seam
// makes such a save slow, stall or die at a chosen moment. Each test runs
// with the system's open file description locks and with the answers NFS
// gives (one lock owner, no exclusive lock on a descriptor open for reading):
//     class MyTest : public SharedSettings::SharedFileTest {};
//     PV_SHARED_FILE_LOCK_KINDS(MyTest);
// One test program includes this header once.
#pragma once

#include "settings/CSettingsIni.h"

#include "settings/store/modCompanion.h"
#include "settings/store/modSettingsFile.h"
#include "system/FileHelpers.h"
#include "system/FolderItem.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SharedSettings {

using TestSupport::ReadFile;
using TestSupport::WriteFile;


constexpr gid_t kGroup = 42000;
struct Ids {
    uid_t uid;
    gid_t gid;
};
inline const Ids kOwner{42001, kGroup};
inline const Ids kMember{42002, kGroup};    // saves in place: not the owner
inline const Ids kMember2{42004, kGroup};   // another administrator
inline const Ids kThird{42003, 42003};      // outside the group
constexpr gid_t kOtherGroup = 42005;  // a group none of them belongs to

inline const bool kUsers = TestSupport::GroupDatabase({{kOwner.uid, kGroup, "besitzer", {}},
                                                {kMember.uid, kGroup, "mitglied", {}},
                                                {kMember2.uid, kGroup, "mitglied2", {}},
                                                {kThird.uid, kThird.gid, "dritter", {}}},
                                               {{kGroup, "verwaltung"}, {kThird.gid, "dritte"}, {kOtherGroup, "andere"}});

constexpr int kSections = 21;
constexpr int kKeys = 12;

// Generation n: every value of every section names n (about 12 KB, several
// pages, so that a write cut half-way leaves two generations in the file).
inline void Fill(CSettingsIni& store, int generation) {
    for (int s = 0; s < kSections; ++s) {
        for (int k = 0; k < kKeys; ++k) {
            store.SetAsString_ByNames(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("k%1").arg(k),
                                      QStringLiteral("%1 ").arg(generation) + QString(36, u'w'));
        }
    }
}

inline QByteArray Image(int generation) {
    CSettingsIni store;
    Fill(store, generation);
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    return bytes;
}

// The generation all values of the store name; -1 for a mix of generations
// or a value missing, 0 for an empty store.
inline int GenerationOf(CSettingsIni& store) {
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
inline int GenerationOfBytes(const QByteArray& bytes) {
    CSettingsIni store;
    store.Load_FromBytes(bytes);
    return bytes == Image(GenerationOf(store)) ? GenerationOf(store) : -1;
}

// Runs `body` in a child with the ids (supplementary groups: only its own);
// the child's exit status is the body's answer.
inline pid_t Spawn(const Ids& ids, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!TestSupport::TakeUserIds(ids.uid, ids.gid, {ids.gid}))
            _exit(120);
        _exit(body());
    }
    return child;
}

// The child's exit status, or 200 + the signal that ended it.
inline int Wait(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

inline int RunAs(const Ids& ids, const std::function<int()>& body) { return Wait(Spawn(ids, body)); }

// A load by that user: the generation it read (99 for a mix).
inline int LoadAs(const Ids& ids, const QString& path) {
    return RunAs(ids, [&] {
        CSettingsIni store;
        store.Load(FolderItem(path));
        const int generation = GenerationOf(store);
        return generation < 0 ? 99 : generation;
    });
}

inline bool IsTarget(QIODevice& device, ino_t target) {
    struct stat written {};
    ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
    return written.st_ino == target;
}

inline ino_t InodeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

inline void Send(int fd, char c) { (void)!::write(fd, &c, 1); }
inline char Receive(int fd) {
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

// Saves generation `generation` over what a load of the file gave: the
// save's error text, or nothing when it answered success.
inline std::optional<QString> SaveFailure(const QString& path, int generation) {
    CSettingsIni store;
    store.Load(FolderItem(path));
    Fill(store, generation);
    if (store.Save() >= 0)
        return std::nullopt;
    return store.SaveErrorText();
}

// A write seam for a saver: its overwrite of the file `target` stops
// half-way with a full disk; every other write goes through.
inline SettingsFileTesting::WriteFunction FullDiskHalfWayThrough(ino_t target) {
    return [target](QIODevice& device, QByteArrayView bytes) -> qint64 {
        if (!IsTarget(device, target))
            return device.write(bytes.data(), bytes.size());
        device.write(bytes.data(), bytes.size() / 2);
        errno = ENOSPC;
        return -1;
    };
}

// The saver (kMember unless given) saves generation `generation` and dies
// half-way through overwriting the file: the file is torn, its companion
// left behind.
inline void KillMidOverwrite(const SharedFile& file, int generation, const Ids& saver = kMember) {
    const ino_t target = InodeOf(file.path);
    const int status = RunAs(saver, [&] {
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


// A child of that user that saves generation 2 and stops for good half-way
// through overwriting the file, once it has sent 'h' through `report`. With
// `slowCompanion`, every write of its companion first sends 'c' and then
// takes 100 ms.
inline pid_t SpawnSaverStoppingInTheOverwrite(const Ids& ids, const SharedFile& file, int report,
                                       bool slowCompanion = false) {
    const ino_t target = InodeOf(file.path);
    return Spawn(ids, [&file, report, target, slowCompanion] {
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target)) {
                if (slowCompanion) {
                    Send(report, 'c');
                    QThread::msleep(100);
                }
                return device.write(bytes.data(), bytes.size());
            }
            device.write(bytes.data(), bytes.size() / 2);
            Send(report, 'h');
            for (;;)
                ::pause();
        });
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        Fill(store, 2);
        (void)store.Save();
        return 1;
    });
}

// A load that saves generation `next` on what it read, noting in s00/k0
// which generation that was: the generation read (99 for a mix, or when the
// save failed).
inline int LoadAndSaveOnIt(const QString& path, int next) {
    CSettingsIni store;
    store.Load(FolderItem(path));
    const int generation = GenerationOf(store);
    Fill(store, next);
    store.SetAsString_ByNames("s00", "k0", QString::number(generation) + QStringLiteral(" gelesen"));
    return store.Save() >= 0 && generation > 0 ? generation : 99;
}

// The content the file's identity names, as a load reads it (statx).
inline modCompanion::FileIdentity IdentityOf(const QString& path) {
    modCompanion::FileIdentity identity;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    modCompanion::IdentityOf(fd, identity);
    ::close(fd);
    return identity;
}

// Sets the modification time of an entry back by eleven minutes.
inline void Age(const QString& path) {
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
    ASSERT_TRUE(entry.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60), QFileDevice::FileModificationTime));
}

// A load by that user that also tells whether the load named `entry` in its
// report: the generation read (9 for a mix) times ten, plus one when named.
inline int LoadAndNoticeAs(const Ids& ids, const QString& path, const QString& entry) {
    return RunAs(ids, [&] {
        CSettingsIni store;
        store.Load(FolderItem(path));
        const int generation = GenerationOf(store);
        return (generation < 0 ? 9 : generation) * 10 + (store.LoadProblemText().contains(entry) ? 1 : 0);
    });
}

struct LockKind {
    bool nfs;
    const char* name;
};

// The users of the set-up, with the save's tries not waiting between them.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestSupport::RunningAsRoot())
            GTEST_SKIP() << "other users are taken by a process running as root";
        ASSERT_TRUE(kUsers && TestSupport::GroupDatabaseActive()) << "the group database needs nss_wrapper";
        SettingsFileTesting::SetRetryWaitMs(0);
    }
    void TearDown() override { SettingsFileTesting::SetRetryWaitMs(200); }
};

class SharedFileTest : public ::testing::TestWithParam<LockKind> {
protected:
    void SetUp() override {
        if (!TestSupport::RunningAsRoot())
            GTEST_SKIP() << "other users are taken by a process running as root";
        ASSERT_TRUE(kUsers && TestSupport::GroupDatabaseActive()) << "the group database needs nss_wrapper";
        // The children inherit the lock kind.
        SettingsFileTesting::SetNfsLocks(GetParam().nfs);
    }
};

}  // namespace SharedSettings

#define PV_SHARED_FILE_LOCK_KINDS(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                                   \
        Locks, Suite,                                                                                           \
        ::testing::Values(SharedSettings::LockKind{false, "OpenFileDescription"},                              \
                          SharedSettings::LockKind{true, "Nfs"}),                                               \
        [](const ::testing::TestParamInfo<SharedSettings::LockKind>& info) { return std::string(info.param.name); })
