// The settings file where it is copied, moved or kept on a file system that
// keeps less than a Linux one: a folder copied with its companion (the copy
// numbers its inodes anew), file systems without modes or owners (FAT), the
// temporary copies of other users' killed saves, and a load beside a live
// save that may still fail. Two-user set-up as in SharedSettingsFile.h.
#include "settings/FatMount.h"
#include "settings/SharedSettingsFile.h"
#include "settings/modFilesAuth.h"
#include "system/BundleScripts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace SharedSettings;

namespace {

class SettingsFileCopies : public SharedFileTest {};
PV_SHARED_FILE_LOCK_KINDS(SettingsFileCopies);

// The owner's own group, which no one else is in.
constexpr gid_t kOwnGroup = 42006;
const bool kOwnGroupEntry = TestSupport::GroupDatabase({}, {{kOwnGroup, "besitzer"}});

// The generation a load of the file reads (99 for a mix).
int LoadedGeneration(const QString& path) {
    CSettingsIni store;
    store.Load(FolderItem(path));
    const int generation = GenerationOf(store);
    return generation < 0 ? 99 : generation;
}

// Saves generation `generation` over what the store loaded: 0 when it
// answered success, else 1.
int SaveGeneration(const QString& path, int generation) {
    CSettingsIni store;
    store.Load(FolderItem(path));
    Fill(store, generation);
    return store.Save() >= 0 ? 0 : 1;
}

}  // namespace

// Where fchmod and fchown answer that they are not supported (as a file
// system without modes or owners does) on a file system that does keep them,
// no save takes that for "no modes": none reports success with a file that
// lacks its mode or owner. A new file's save, a save by rename that would
// give the file its owner back (root's over the owner's file), and a
// member's save in place (whose companion would lack the group's bits) all
// fail, the file as it was and nothing left beside it. (FAT through FUSE,
// which keeps none, is SettingsFileOnFat.)
TEST_P(SettingsFileCopies, NoModesIsBelievedOnlyWhereTheFileSystemShowsIt) {
    enum Kind { NewFile, ByRename, InPlace };
    struct Case {
        const char* name;
        Kind kind;
        Ids saver;
    };
    const Ids root{0, 0};
    const Case cases[] = {
        {"a new file", NewFile, kOwner},
        {"by rename, owner and group given back", ByRename, root},
        {"in place, with a companion", InPlace, kMember},
    };
    for (const int error : {ENOSYS, EOPNOTSUPP}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(error));
            SharedFile file;
            if (c.kind == NewFile) {
                ASSERT_TRUE(QFile::remove(file.path));
            }
            const int saved = RunAs(c.saver, [&] {
                SettingsFileTesting::SetModeError(error);
                return SaveGeneration(file.path, 2);
            });
            EXPECT_EQ(saved, 1);
            if (c.kind == NewFile) {
                EXPECT_EQ(file.Entries(), QStringList());
                continue;
            }
            EXPECT_EQ(file.Bytes(), Image(1));
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0660u);
            EXPECT_EQ(status.st_uid, kOwner.uid);
            EXPECT_EQ(status.st_gid, kGroup);
            EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        }
    }
}

// A save by rename keeps the file's owner, group and mode, judged on what
// the new copy got: in the set-group-ID folder the copy has the folder's
// group, so a file of the owner's own group (0640, the folder's group may not
// read it) gets that group back, while one of the folder's group needs
// nothing the owner could not give. A group the saver cannot give is kept by
// a save in place. Root gives the owner back too.
TEST_P(SettingsFileCopies, ASaveKeepsOwnerGroupAndModeInASetGroupIdFolder) {
    ASSERT_TRUE(kOwnGroupEntry);
    const Ids owner{kOwner.uid, kOwnGroup};  // in its own group only
    struct Case {
        const char* name;
        Ids saver;
        gid_t group;
        mode_t mode;
        bool byRename;
    };
    const Case cases[] = {
        {"the owner's own group", owner, kOwnGroup, 0640, true},
        {"the folder's group", owner, kGroup, 0660, true},
        {"a group the owner is not in", owner, kOtherGroup, 0640, false},
        {"root saves the owner's file", Ids{0, 0}, kOwnGroup, 0640, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray native = QFile::encodeName(file.path);
        ASSERT_EQ(::chown(native.constData(), kOwner.uid, c.group), 0);
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        const ino_t before = InodeOf(file.path);
        EXPECT_EQ(RunAs(c.saver, [&] { return SaveGeneration(file.path, 2); }), 0);
        EXPECT_EQ(file.Bytes(), Image(2));
        EXPECT_EQ(InodeOf(file.path) != before, c.byRename);
        struct stat status {};
        ASSERT_EQ(::stat(native.constData(), &status), 0);
        EXPECT_EQ(status.st_uid, kOwner.uid);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

namespace {

// Generation `generation` of the settings, saved by `saver` in place (as a
// member's save is) on a file system whose ftruncate refuses to grow a file
// or keep its size, as FAT through FUSE does: 0 when the save answered
// success.
int SaveWhereTruncateRefusesGrowth(const SharedFile& file, int generation, const Ids& saver = kMember) {
    return RunAs(saver, [&] {
        SettingsFileTesting::SetTruncateRefusesGrowth(true);
        return SaveGeneration(file.path, generation);
    });
}

}  // namespace

// Where ftruncate refuses anything but shrinking, an in-place save cuts
// only a file that is longer than its bytes: one that grows the file, one of
// the same length and one that shrinks it all put their bytes in place and
// answer success; so does a load that completes a killed save's file.
TEST_P(SettingsFileCopies, AnInPlaceSaveCutsOnlyToShrink) {
    struct Case {
        const char* name;
        int from;
        int to;
    };
    const Case cases[] = {{"growing", 1, 10}, {"of the same length", 1, 2}, {"shrinking", 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        file.Put(Image(c.from));
        const ino_t before = InodeOf(file.path);
        EXPECT_EQ(SaveWhereTruncateRefusesGrowth(file, c.to), 0);
        EXPECT_EQ(file.Bytes(), Image(c.to));
        EXPECT_EQ(InodeOf(file.path), before);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
    SCOPED_TRACE("a load completes a killed save that grows the file");
    SharedFile file;
    KillMidOverwrite(file, 10);
    const int loaded = RunAs(kOwner, [&] {
        SettingsFileTesting::SetTruncateRefusesGrowth(true);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        return GenerationOf(store) == 10 && store.LoadProblemText().isEmpty() ? 0 : 1;
    });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(file.Bytes(), Image(10));
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// A member's save in place whose writes all answer success while the bytes
// go elsewhere (appended at the file's end, as fusefat does with a write
// through a descriptor that read a file of one cluster): read
// back, the file is not what was written, so the save puts the old bytes
// back, says so and removes its companion; the owner's load reads the old
// content.
TEST_P(SettingsFileCopies, ASaveWhoseBytesWentElsewhereSaysSo) {
    SharedFile file;
    const ino_t target = InodeOf(file.path);
    const int saved = RunAs(kMember, [&] {
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target))
                return device.write(bytes.data(), bytes.size());
            const int fd = static_cast<QFileDevice&>(device).handle();
            struct stat status {};
            if (::fstat(fd, &status) != 0 ||
                ::pwrite(fd, bytes.data(), size_t(bytes.size()), status.st_size) != ssize_t(bytes.size()))
                return -1;
            return bytes.size();
        });
        const std::optional<QString> text = SaveFailure(file.path, 2);
        return text && text->contains(file.path) && text->contains(QStringLiteral("als gelungen gemeldet")) ? 0 : 1;
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(file.Bytes(), Image(1));
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    EXPECT_EQ(LoadAs(kOwner, file.path), 1);
}

// A member's save in place fails half-way through its overwrite, and the old
// bytes it puts back are reported written but the file holds others (a byte
// changed, as a file system that loses writes leaves it): read back, the
// file is neither old nor new, so the companion stays with both and the save
// says so; so does the owner's next load, which reads the file as it is and
// leaves both. The owner's next save replaces the file and the companion.
TEST_P(SettingsFileCopies, ARestoreCountsOnlyOnceReadBack) {
    SharedFile file;
    const ino_t target = InodeOf(file.path);
    const int saved = RunAs(kMember, [&] {
        SettingsFileTesting::SetAfterRestore([](int fd) { (void)!::pwrite(fd, "X", 1, 0); });
        SettingsFileTesting::SetWriteFunction(FullDiskHalfWayThrough(target));
        const std::optional<QString> text = SaveFailure(file.path, 2);
        if (!text)
            return 1;
        return text->contains(file.companion) && text->contains(QStringLiteral("weder die alten noch die neuen"))
                   ? 0
                   : 2;
    });
    EXPECT_EQ(saved, 0);
    QByteArray torn = Image(1);
    torn[0] = 'X';
    EXPECT_EQ(file.Bytes(), torn);
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(LoadAndNoticeAs(kOwner, file.path, file.companion) % 10, 1);
    EXPECT_EQ(file.Bytes(), torn);
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(RunAs(kOwner, [&] { return SaveGeneration(file.path, 3); }), 0);
    EXPECT_EQ(LoadAs(kOwner, file.path), 3);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// The save that left the file neither old nor new is done again, as its text
// asks, by the store that made it (or one that loaded the file before): its
// changes go onto the old bytes the companion kept, not onto what the file
// holds, so the file becomes exactly the store's content and nothing of the
// damaged bytes stays: done again in place (a member's) and by rename (the
// owner's, whose failed save was made to go in place).
TEST_P(SettingsFileCopies, ASaveDoneAgainAfterARestoreNotReadBackWritesOntoTheOldBytes) {
    for (const Ids& saver : {kMember, kOwner}) {
        SCOPED_TRACE(saver.uid == kMember.uid ? "in place" : "by rename");
        SharedFile file;
        const ino_t target = InodeOf(file.path);
        const int saved = RunAs(saver, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            SettingsFileTesting::SetForceInPlace(true);
            SettingsFileTesting::SetAfterRestore([](int fd) { (void)!::pwrite(fd, "X", 1, 0); });
            SettingsFileTesting::SetWriteFunction(FullDiskHalfWayThrough(target));
            if (store.Save() >= 0 || !QFile::exists(file.companion))
                return 1;
            SettingsFileTesting::SetForceInPlace(false);
            SettingsFileTesting::SetAfterRestore({});
            SettingsFileTesting::SetWriteFunction({});
            return store.Save() >= 0 ? 0 : 2;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(file.Bytes(), Image(2));
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// On a real FAT file system through FUSE (no modes, no owners, no unnamed
// temporary files, no hard links, no exclusive rename) a new file is saved,
// then saved again by rename, and each load reads what was saved.
TEST(SettingsFileOnFat, SavesAndLoads) {
    FatMount fat;
    if (!fat.skip.isEmpty())
        GTEST_SKIP() << fat.skip.toStdString();
    const QString path = fat.folder + "/Pedavo_Service.ini";
    for (const int generation : {1, 2}) {
        SCOPED_TRACE(generation == 1 ? "a new file" : "by rename");
        EXPECT_EQ(SaveGeneration(path, generation), 0);
        EXPECT_EQ(ReadFile(path), Image(generation));
        EXPECT_EQ(LoadedGeneration(path), generation);
    }
    const QStringList entries =
        QDir(fat.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    EXPECT_EQ(entries.filter(QStringLiteral("pv-kopie")), QStringList());
}

// On FAT through FUSE, whose ftruncate refuses anything but shrinking and
// which may report writes after a shrink that it does not keep: saves in
// place (root's, forced) that grow the file, keep its length or shrink it
// put their bytes in place and answer success; a load completes a killed
// save that grew the file; and a save whose overwrite fails after growing
// the file never leaves a mix that a load reads without a word.
TEST(SettingsFileOnFat, SavesInPlace) {
    FatMount fat;
    if (!fat.skip.isEmpty())
        GTEST_SKIP() << fat.skip.toStdString();
    const QString path = fat.folder + "/Pedavo_Service.ini";
    const QString companion = fat.folder + "/.Pedavo_Service.ini.neu";
    const Ids root{0, 0};
    auto entries = [&] {
        return QDir(fat.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    struct Case {
        const char* name;
        int from;
        int to;
    };
    for (const Case& c : {Case{"growing", 1, 10}, Case{"of the same length", 1, 2}, Case{"shrinking", 10, 2}}) {
        SCOPED_TRACE(c.name);
        // A new file each time (fusefat mangles a file emptied by O_TRUNC).
        QFile::remove(path);
        WriteFile(path, Image(c.from));
        const int saved = RunAs(root, [&] {
            SettingsFileTesting::SetForceInPlace(true);
            return SaveGeneration(path, c.to);
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(ReadFile(path), Image(c.to));
        EXPECT_EQ(entries(), QStringList{"Pedavo_Service.ini"});
    }
    // Root's save in place of generation 10 over generation 1, its overwrite
    // cut: killed half-way, or failing with a full disk once it wrote past
    // the old bytes. The save's exit status.
    auto cutSave = [&](bool killed) {
        QFile::remove(path);
        WriteFile(path, Image(1));
        const ino_t target = InodeOf(path);
        return RunAs(root, [&] {
            SettingsFileTesting::SetForceInPlace(true);
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (!IsTarget(device, target))
                    return device.write(bytes.data(), bytes.size());
                device.write(bytes.data(), killed ? bytes.size() / 2 : bytes.size() - 10);
                if (killed)
                    _exit(0);
                errno = ENOSPC;
                return -1;
            });
            return SaveGeneration(path, 10) + (killed ? 1 : 0);
        });
    };
    {
        SCOPED_TRACE("killed while it grows the file");
        ASSERT_EQ(cutSave(true), 0);
        ASSERT_TRUE(QFile::exists(companion));
        EXPECT_EQ(LoadedGeneration(path), 10);
        EXPECT_EQ(ReadFile(path), Image(10));
        EXPECT_EQ(entries(), QStringList{"Pedavo_Service.ini"});
    }
    SCOPED_TRACE("failing after it grew the file");
    const int failed = cutSave(false);
    EXPECT_EQ(failed, 1);
    const int loaded = RunAs(root, [&] {
        CSettingsIni store;
        store.Load(FolderItem(path));
        const int generation = GenerationOf(store);
        if (generation == 1 || generation == 10)
            return 0;
        return store.LoadProblemText().contains(companion) ? 0 : 1;
    });
    EXPECT_EQ(loaded, 0);
}

namespace {

// The temporary copies in the folder.
QStringList CopiesIn(const SharedFile& file) { return file.Entries().filter(QStringLiteral(".pv-kopie-")); }

// kMember saves generation 2 in place on a file system without unnamed
// temporary files and dies half-way through writing its companion: the
// companion's copy stays under its temporary name.
void KillMidCompanion(const SharedFile& file) {
    const ino_t target = InodeOf(file.path);
    const int status = RunAs(kMember, [&] {
        SettingsFileTesting::SetUnnamedTemporaries(false);
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target)) {
                device.write(bytes.data(), bytes.size() / 2);
                _exit(0);
            }
            return device.write(bytes.data(), bytes.size());
        });
        return SaveGeneration(file.path, 2) + 1;
    });
    ASSERT_EQ(status, 0) << "the save was not cut in its companion";
    ASSERT_EQ(CopiesIn(file).size(), 1);
}

}  // namespace

// A member's save killed while it writes its companion leaves a named copy
// (mode 0640: the group reads the file anyway). Whoever may write the file
// removes it at the next load, having tested its lock through a read-only
// descriptor; a copy the loader cannot open goes where its name tells that
// its saver on this machine is gone, and one of a save elsewhere only once
// it is ten minutes old; a reader who may not write the file leaves it.
TEST_P(SettingsFileCopies, AKilledSavesCopyIsRemovedByEveryWritersLoad) {
    struct Case {
        const char* name;
        Ids loader;
        bool closed;  // 0600, as where the file's group does not read it
        bool elsewhere;  // named as by a save on another machine
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {"the owner", kOwner, false, false, false, true},
        {"another member", kMember2, false, false, false, true},
        {"the owner, a copy it cannot open", kOwner, true, false, false, true},
        {"the owner, a copy from elsewhere it cannot open", kOwner, true, true, false, false},
        {"the owner, a copy from elsewhere it cannot open, ten minutes old", kOwner, true, true, true, true},
        {"a reader who may not write the file", kThird, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        if (c.loader.uid == kThird.uid) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0664), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02775), 0);
        }
        KillMidCompanion(file);
        QString copy = file.dir.path() + u'/' + CopiesIn(file).value(0);
        if (c.elsewhere) {
            const QString moved = file.dir.path() + u'/' +
                                  QString::fromLatin1(SettingsFileTesting::CopyNameOf("Pedavo_Service.ini", 1, true));
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(moved).constData()), 0);
            copy = moved;
        }
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &status), 0);
        EXPECT_EQ(status.st_uid, kMember.uid);
        EXPECT_EQ(status.st_mode & 0777, c.loader.uid == kThird.uid ? 0644u : 0640u);
        if (c.closed) {
            ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0600), 0);
        }
        if (c.old)
            Age(copy);
        EXPECT_EQ(LoadAs(c.loader, file.path), 1);
        EXPECT_EQ(QFile::exists(copy), !c.removed);
        EXPECT_EQ(file.Bytes(), Image(1));
    }
}

// The copy of a live save (stopped while it writes its companion) is left by
// the owner's load, which reads the old content; once the saver is killed,
// the owner's next load removes it.
TEST_P(SettingsFileCopies, ALiveSavesCopyStays) {
    SharedFile file;
    const ino_t target = InodeOf(file.path);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t saver = Spawn(kMember, [&] {
        SettingsFileTesting::SetUnnamedTemporaries(false);
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target)) {
                device.write(bytes.data(), bytes.size() / 2);
                Send(report[1], 'c');
                for (;;)
                    ::pause();
            }
            return device.write(bytes.data(), bytes.size());
        });
        return SaveGeneration(file.path, 2);
    });
    ASSERT_EQ(Receive(report[0]), 'c');
    ASSERT_EQ(CopiesIn(file).size(), 1);
    const int loaded = RunAs(kOwner, [&] {
        SettingsFileTesting::SetLoadLockWaitMs(100);
        return LoadedGeneration(file.path);
    });
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(CopiesIn(file).size(), 1);
    ::kill(saver, SIGKILL);
    EXPECT_EQ(Wait(saver), 200 + SIGKILL);
    EXPECT_EQ(LoadAs(kOwner, file.path), 1);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    ::close(report[0]);
    ::close(report[1]);
}

namespace {

// The folder of `file` copied with `cp -a` (as root) into a new shared
// folder, which numbers the file and its companion anew.
void CopyFolder(const SharedFile& file, SharedFile& copy) {
    ASSERT_TRUE(QFile::remove(copy.path));
    ASSERT_EQ(QProcess::execute("cp", {"-a", file.dir.path() + "/.", copy.dir.path()}), 0);
    ASSERT_EQ(copy.Bytes(), file.Bytes());
    ASSERT_NE(InodeOf(copy.path), InodeOf(file.path));
}

// kMember saves generation 2 in place and dies once its companion is in
// place: before the file's first byte changes, or (`written`) right after
// all new bytes are in the file, before it removes the companion.
void KillAtOverwrite(const SharedFile& file, bool written) {
    const ino_t target = InodeOf(file.path);
    const int status = RunAs(kMember, [&] {
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target))
                return device.write(bytes.data(), bytes.size());
            if (written)
                device.write(bytes.data(), bytes.size());
            _exit(0);
        });
        return SaveGeneration(file.path, 2) + 1;
    });
    ASSERT_EQ(status, 0) << "the save was not stopped at its overwrite";
    ASSERT_EQ(file.Bytes(), Image(written ? 2 : 1));
    ASSERT_TRUE(QFile::exists(file.companion));
}

}  // namespace

// A member's in-place save is killed; the folder is then copied (a backup
// put back, a move to another disk), so that the companion names an inode
// the copy does not have. The bytes decide: a file torn by the save is
// completed by the owner's load, also once the companion is ten minutes old;
// a reader who may not write the copy reads the new content and is told that
// the file is not completed; a file that is the new bytes keeps them, and the
// companion goes. A file that is still the save's old bytes may be
// another file: it is read as it is, the load names the companion, which is
// not removed, however old, and a save in place beside it is refused with a
// text naming it.
TEST_P(SettingsFileCopies, ACompanionCopiedWithItsFolderDecidesByTheBytes) {
    enum Cut { MidOverwrite, AfterOverwrite, BeforeOverwrite };
    struct Case {
        const char* name;
        Cut cut;
        Ids loader;
        bool old;      // the companion aged past ten minutes
        int loaded;    // the generation the load reads
        bool completed;
        bool named;    // the load names the companion
    };
    const Case cases[] = {
        {"torn, the owner loads", MidOverwrite, kOwner, false, 2, true, false},
        {"torn, ten minutes later", MidOverwrite, kOwner, true, 2, true, false},
        {"torn, a reader who may not write", MidOverwrite, kThird, false, 2, false, true},
        {"new bytes, the owner loads", AfterOverwrite, kOwner, false, 2, true, false},
        {"old bytes, the owner loads", BeforeOverwrite, kOwner, false, 1, false, true},
        {"old bytes, ten minutes later", BeforeOverwrite, kOwner, true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        if (c.loader.uid == kThird.uid) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0664), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02775), 0);
        }
        if (c.cut == MidOverwrite) {
            KillMidOverwrite(file, 2);
        } else {
            KillAtOverwrite(file, c.cut == AfterOverwrite);
        }
        SharedFile copy;
        CopyFolder(file, copy);
        const QByteArray before = copy.Bytes();
        // Time passes for the file as for its companion.
        if (c.old) {
            Age(copy.companion);
            Age(copy.path);
        }

        EXPECT_EQ(LoadAndNoticeAs(c.loader, copy.path, copy.companion), c.loaded * 10 + (c.named ? 1 : 0));
        EXPECT_EQ(copy.Bytes(), c.completed ? Image(2) : before);
        EXPECT_EQ(QFile::exists(copy.companion), !c.completed);
        if (c.cut == BeforeOverwrite) {
            const int saved = RunAs(kMember, [&] {
                CSettingsIni store;
                store.Load(FolderItem(copy.path));
                Fill(store, 3);
                if (store.Save() >= 0)
                    return 1;
                return store.SaveErrorText().contains(copy.companion) ? 0 : 2;
            });
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(copy.Bytes(), Image(1));
            EXPECT_TRUE(QFile::exists(copy.companion));
        }
    }
}

// An entry at the companion's name that blocks a member's save in place is
// named with what is true of it: from a user who may not write the file,
// changeable by such users, no regular file, or one the saver cannot look at
// (the owner's companion that only the owner may read).
TEST_P(SettingsFileCopies, AnEntryInTheWayIsNamedWithWhatIsTrueOfIt) {
    enum Kind { File, Folder };
    struct Case {
        const char* name;
        Kind kind;
        Ids owner;
        mode_t mode;
        const char* reason;
    };
    const Case cases[] = {
        {"a third user's", File, kThird, 0644, "stammt nicht von einem Benutzer, der die Einstellungsdatei schreiben"},
        {"changeable by others", File, kMember2, 0666, "kann auch von Benutzern geändert werden"},
        {"a folder", Folder, kOwner, 0770, "ist keine gewöhnliche Datei"},
        {"the owner's, unreadable", File, kOwner, 0600, "kann nicht geprüft werden (Keine Berechtigung)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray native = QFile::encodeName(file.companion);
        if (c.kind == Folder) {
            ASSERT_EQ(::mkdir(native.constData(), c.mode), 0);
        } else {
            WriteFile(file.companion, modCompanion::Encode(Image(2), Image(1), IdentityOf(file.path)));
        }
        ASSERT_EQ(::chown(native.constData(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        const int saved = RunAs(kMember, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            if (store.Save() >= 0)
                return 1;
            const QString error = store.SaveErrorText();
            return error.contains(file.companion) && error.contains(QString::fromUtf8(c.reason)) ? 0 : 2;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(file.Bytes(), Image(1));
    }
}

// A load beside a live save in place (another member's, past the load's wait
// for the lock) that then fails gives the old content, never the new one the
// save takes back: while the save overwrites the file, and while it waits for
// a reader that holds the file's bytes (and then gives up).
TEST_P(SettingsFileCopies, ALoadBesideASaveThatThenFailsReadsTheOldContent) {
    enum Moment { Overwriting, WaitingForTheBytes };
    for (const Moment moment : {Overwriting, WaitingForTheBytes}) {
        SCOPED_TRACE(moment == Overwriting ? "while it overwrites" : "while it waits for a reader");
        SharedFile file;
        const ino_t target = InodeOf(file.path);
        int report[2], go[2];
        ASSERT_EQ(::pipe(report), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t reader = -1;
        if (moment == WaitingForTheBytes) {
            reader = Spawn(kMember2, [&] {
                const int fd = ::open(QFile::encodeName(file.path).constData(), O_RDONLY);
                if (!SettingsFileTesting::HoldBytesReadLock(fd))
                    return 1;
                Send(report[1], 'r');
                ::raise(SIGSTOP);
                for (;;)
                    ::pause();
            });
            ASSERT_EQ(Receive(report[0]), 'r');
        }
        // The saver fails its overwrite half-way with a full disk once it is
        // told to go on; waiting for the reader, it gives up after 2.5 s.
        const pid_t saver = Spawn(kMember, [&] {
            SettingsFileTesting::SetLoadDeadlineMs(2500);
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (!IsTarget(device, target))
                    return device.write(bytes.data(), bytes.size());
                device.write(bytes.data(), bytes.size() / 2);
                Send(report[1], 'h');
                Receive(go[0]);
                errno = ENOSPC;
                return -1;
            });
            return SaveGeneration(file.path, 2) == 1 ? 0 : 1;
        });
        if (moment == Overwriting) {
            ASSERT_EQ(Receive(report[0]), 'h');
        } else {
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(file.companion) && clock.elapsed() < 5000)
                QThread::msleep(5);
            ASSERT_TRUE(QFile::exists(file.companion));
        }
        const int loaded = RunAs(kOwner, [&] {
            SettingsFileTesting::SetLoadLockWaitMs(50);
            return LoadedGeneration(file.path);
        });
        EXPECT_EQ(loaded, 1);
        Send(go[1], 'g');
        EXPECT_EQ(Wait(saver), 0) << "the save did not fail";
        if (reader > 0) {
            ::kill(reader, SIGKILL);
            EXPECT_EQ(Wait(reader), 200 + SIGKILL);
        }
        EXPECT_EQ(file.Bytes(), Image(1));
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        for (const int fd : {report[0], report[1], go[0], go[1]})
            ::close(fd);
    }
}

// A member's in-place save is killed (in its overwrite, before it, or right
// after it), and the file's time then lies more than 30 seconds past its
// companion's, as a copy that does not keep times, a sync client or a clock
// step leaves it: the bytes show what the killed save left, the time that
// the file may have been written since. Where the file is torn or still the
// old bytes, nothing proves either: every load (the owner's and another
// member's) reads the file as it is, says so naming the companion, and leaves
// both; the next save (the owner's by rename, a member's in place) writes its
// change onto the old content and removes the companion. A file that is the
// new bytes is complete: its companion goes without a word. The same holds
// for a copy of the folder, whose companion names another inode.
TEST_P(SettingsFileCopies, ACompanionPastItsReachThatShowsTheFileTornStaysAndIsNamed) {
    enum Cut { MidOverwrite, BeforeOverwrite, AfterOverwrite };
    struct Case {
        const char* name;
        Cut cut;
        bool copied;
        Ids saver;
    };
    const Case cases[] = {
        {"torn, saved by rename", MidOverwrite, false, kOwner},
        {"torn, saved in place", MidOverwrite, false, kMember},
        {"torn, in a copy of the folder, saved by rename", MidOverwrite, true, kOwner},
        {"old bytes, saved in place", BeforeOverwrite, false, kMember},
        {"new bytes", AfterOverwrite, false, kOwner},
    };
    const QString changed = QStringLiteral("5 ") + QString(36, u'w');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile original;
        if (c.cut == MidOverwrite)
            KillMidOverwrite(original, 2);
        else
            KillAtOverwrite(original, c.cut == AfterOverwrite);
        SharedFile copy;
        if (c.copied)
            CopyFolder(original, copy);
        const SharedFile& file = c.copied ? copy : original;
        Age(file.companion);
        const QByteArray before = file.Bytes();
        const bool complete = c.cut == AfterOverwrite;

        // The generation read (9 for a mix) times ten, plus one where the
        // load names the companion and why it is not applied.
        for (const Ids& loader : {kOwner, kMember2}) {
            const int loaded = RunAs(loader, [&] {
                CSettingsIni store;
                store.Load(FolderItem(file.path));
                const QString problem = store.LoadProblemText();
                const int generation = GenerationOf(store);
                return (generation < 0 ? 9 : generation) * 10 +
                       (problem.contains(file.companion) && problem.contains(QStringLiteral("mehr als 30 Sekunden"))
                            ? 1
                            : 0);
            });
            EXPECT_EQ(loaded, complete ? 20 : c.cut == MidOverwrite ? 91 : 11);
            EXPECT_EQ(file.Bytes(), before);
            EXPECT_EQ(QFile::exists(file.companion), !complete);
        }

        CSettingsIni image;
        Fill(image, complete ? 2 : 1);
        image.SetAsString_ByNames("s00", "k0", changed);
        QByteArray expected;
        image.SaveAll_ToBytes(expected);
        const int saved = RunAs(c.saver, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            store.SetAsString_ByNames("s00", "k0", changed);
            return store.Save() >= 0 ? 0 : 1;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(file.Bytes(), expected);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        // Read as saved (the changed key makes it a mix of generations), and
        // nothing more to tell.
        EXPECT_EQ(LoadAndNoticeAs(kOwner, file.path, file.companion), 90);
    }
}

// Where a load keeps the companion with the file (a failed save left it
// neither old nor new and marked it, or a killed save tore it and it was
// modified past the companion's reach), a store whose own save cannot write
// the file saves through the privileged copy: the copy holds its change
// written onto the old content that companion kept, as the store's own save
// would write it, not onto the damaged bytes. The stand-in for the
// privileged step copies it over the file.
TEST_P(SettingsFileCopies, APrivilegedSaveBesideAKeptCompanionWritesOntoTheOldBytes) {
    enum State { NeitherOldNorNew, TornPastReach };
    const struct {
        const char* name;
        State state;
    } cases[] = {{"neither old nor new, marked", NeitherOldNorNew}, {"torn, past the reach", TornPastReach}};
    const QString changed = QStringLiteral("5 ") + QString(36, u'w');
    CSettingsIni image;
    Fill(image, 1);
    image.SetAsString_ByNames("s00", "k0", changed);
    QByteArray expected;
    image.SaveAll_ToBytes(expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        if (c.state == NeitherOldNorNew) {
            const ino_t target = InodeOf(file.path);
            ASSERT_EQ(RunAs(kMember, [&] {
                          SettingsFileTesting::SetAfterRestore([](int fd) { (void)!::pwrite(fd, "X", 1, 0); });
                          SettingsFileTesting::SetWriteFunction(FullDiskHalfWayThrough(target));
                          return SaveFailure(file.path, 2) ? 0 : 1;
                      }),
                      0);
        } else {
            KillMidOverwrite(file, 2);
            Age(file.companion);
        }
        ASSERT_NE(file.Bytes(), Image(1));
        ASSERT_TRUE(QFile::exists(file.companion));
        // The owner's own save fails at every write into the shared folder;
        // the private copy lies elsewhere.
        const int saved = RunAs(kOwner, [&] {
            const QString shared = file.dir.path() + "/";
            SettingsFileTesting::SetWriteFunction([shared](QIODevice& device, QByteArrayView bytes) -> qint64 {
                const QString written = QFile::symLinkTarget(
                    QStringLiteral("/proc/self/fd/%1").arg(static_cast<QFileDevice&>(device).handle()));
                if (written.startsWith(shared)) {
                    errno = EACCES;
                    return -1;
                }
                return device.write(bytes.data(), bytes.size());
            });
            DesktopServices::SetScriptRunnerForTests([](const QString&, const VariantList& arguments) {
                WriteFile(arguments.at(1).StringValue(), ReadFile(arguments.at(0).StringValue()));
                return QStringLiteral("0");
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            store.SetAsString_ByNames("s00", "k0", changed);
            if (store.Save() >= 0)
                return 1;
            return modFilesAuth::SaveWithAuth(store) >= 0 ? 0 : 2;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(file.Bytes(), expected);
    }
}

// A member's in-place save of two changes (the first key and the last) is
// killed before it changes a byte; the folder is then copied with its times
// (cp -a: other inodes), so that the owner's load reads the file as it is
// and names the companion. The owner then redoes the first change, which
// leaves the file its new bytes' start followed by the old ones' rest: saved
// by rename, or as an editor rewrites the file in place a minute after the
// kill. No later load puts the member's second change over it: the save
// removes the companion, and a file changed after its companion never takes
// it. The same holds for the file itself, not copied.
TEST_P(SettingsFileCopies, NoCompanionAppliesToWhatWasSavedAfterIt) {
    const QString first = QStringLiteral("9 ") + QString(36, u'w');
    const QString last = QStringLiteral("8 ") + QString(36, u'w');
    struct Case {
        const char* name;
        bool copied;
        bool byHand;
    };
    const Case cases[] = {
        {"copied, the redo saved", true, false},
        {"copied, the redo by hand", true, true},
        {"not copied, the redo by hand", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile original;
        const ino_t target = InodeOf(original.path);
        const int status = RunAs(kMember, [&] {
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (IsTarget(device, target))
                    _exit(0);
                return device.write(bytes.data(), bytes.size());
            });
            CSettingsIni store;
            store.Load(FolderItem(original.path));
            store.SetAsString_ByNames("s00", "k0", first);
            store.SetAsString_ByNames("s20", "k11", last);
            (void)store.Save();
            return 1;
        });
        ASSERT_EQ(status, 0) << "the save was not stopped at its overwrite";
        SharedFile copy;
        if (c.copied)
            CopyFolder(original, copy);
        const SharedFile& file = c.copied ? copy : original;
        ASSERT_TRUE(QFile::exists(file.companion));

        CSettingsIni redone;
        Fill(redone, 1);
        redone.SetAsString_ByNames("s00", "k0", first);
        QByteArray expected;
        redone.SaveAll_ToBytes(expected);
        if (c.byHand) {
            // The kill lies a minute back when the file is edited.
            for (const QString& entry : {file.companion, file.path}) {
                QFile aged(entry);
                ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
                ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                             QFileDevice::FileModificationTime));
            }
            file.Put(expected);
        } else {
            EXPECT_EQ(RunAs(kOwner, [&] {
                          CSettingsIni store;
                          store.Load(FolderItem(file.path));
                          if (!store.LoadProblemText().contains(file.companion))
                              return 2;
                          store.SetAsString_ByNames("s00", "k0", first);
                          return store.Save() >= 0 ? 0 : 1;
                      }),
                      0);
            EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        }
        EXPECT_EQ(file.Bytes(), expected);
        for (const Ids& loader : {kOwner, kMember}) {
            EXPECT_EQ(RunAs(loader, [&] {
                          CSettingsIni store;
                          store.Load(FolderItem(file.path));
                          return store.AsString_ByNames("s20", "k11", QString()) == last ? 1 : 0;
                      }),
                      0);
            EXPECT_EQ(file.Bytes(), expected);
        }
    }
}

namespace {

// Whether a fusefat process that serves the image in `folder` still runs
// (a zombie no longer does).
bool ServerRuns(const QString& folder) {
    const QString image = QFileInfo(folder).path() + "/fat.img";
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile commandLine("/proc/" + pid + "/cmdline");
        QFile status("/proc/" + pid + "/stat");
        if (!commandLine.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = commandLine.readAll().split('\0');
        const QByteArray state = status.readAll();
        const qsizetype end = state.lastIndexOf(')');
        if (words.contains(QFile::encodeName(image)) && end > 0 && state.mid(end + 2, 1) != "Z")
            return true;
    }
    return false;
}

}  // namespace

// Stands in for a test program that its time limit kills while a FAT image
// is mounted: run alone by AMountGoesWithItsKilledTestProgram, it mounts,
// names the folder on its output and waits to be killed.
TEST(SettingsFileOnFat, MountsAndWaitsToBeKilled) {
    if (!qEnvironmentVariableIsSet("PV_FAT_MOUNT_AND_WAIT"))
        GTEST_SKIP() << "run by AMountGoesWithItsKilledTestProgram";
    FatMount fat;
    std::printf("\nfolder=%s\n", qPrintable(fat.skip.isEmpty() ? fat.folder : QString()));
    std::fflush(stdout);
    QThread::sleep(60);
}

// A test program killed (SIGKILL, as a time limit ends it) while its FAT
// image is mounted leaves no mount behind and no fusefat running.
TEST(SettingsFileOnFat, AMountGoesWithItsKilledTestProgram) {
    if (!FatMount().skip.isEmpty())
        GTEST_SKIP() << "no FAT image can be mounted here";
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PV_FAT_MOUNT_AND_WAIT", "1");
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=SettingsFileOnFat.MountsAndWaitsToBeKilled"});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("folder=") || !output.endsWith('\n')) {
        ASSERT_LT(clock.elapsed(), 20000) << "the program did not mount: " << output.toStdString();
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
    }
    const QString folder = QString::fromLocal8Bit(output.mid(output.indexOf("folder=") + 7).trimmed());
    ASSERT_FALSE(folder.isEmpty()) << output.toStdString();
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished();
    struct statfs status {};
    auto mounted = [&] {
        return ::statfs(QFile::encodeName(folder).constData(), &status) != 0 || status.f_type == 0x65735546;
    };
    clock.restart();
    while ((mounted() || ServerRuns(folder)) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(mounted()) << "the mount stayed";
    EXPECT_FALSE(ServerRuns(folder)) << "fusefat still runs";
    if (mounted())
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    else
        QDir(QFileInfo(folder).path()).removeRecursively();  // the killed program's image
}

namespace {

// A settings file of `lines` lines: one section and its keys, 15 bytes a line
// (100 lines fit in one cluster of the FAT image, 512 do not).
void FillLines(CSettingsIni& store, int lines) {
    for (int k = 1; k < lines; ++k)
        store.SetAsString_ByNames(QStringLiteral("abschnitt"), QStringLiteral("schl%1").arg(k, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("w%1").arg(k, 4, 10, QLatin1Char('0')));
}

QByteArray LinesImage(int lines) {
    CSettingsIni store;
    FillLines(store, lines);
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    return bytes;
}

}  // namespace

// On FAT through FUSE a user's save in place (root's, forced) that grows the
// file puts its bytes where they belong: the file holds exactly the new
// bytes after the save, a fresh load reads them and leaves them so, and
// nothing lies beside the file; so does a load that completes a save killed
// early in such an overwrite. fusefat puts the bytes of a write through a
// descriptor that has read a file of one cluster (100 lines) at the file's
// end, answering success.
TEST(SettingsFileOnFat, AGrowingSaveInPlaceHoldsExactlyItsBytes) {
    FatMount fat;
    if (!fat.skip.isEmpty())
        GTEST_SKIP() << fat.skip.toStdString();
    const QString path = fat.folder + "/Pedavo_Service.ini";
    struct Case {
        int from;
        int to;
    };
    for (const Case& c : {Case{100, 3000}, Case{512, 2560}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " lines");
        QFile::remove(path);
        WriteFile(path, LinesImage(c.from));
        const int saved = RunAs(Ids{0, 0}, [&] {
            SettingsFileTesting::SetForceInPlace(true);
            CSettingsIni store;
            store.Load(FolderItem(path));
            FillLines(store, c.to);
            return store.Save() >= 0 ? 0 : 1;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_TRUE(ReadFile(path) == LinesImage(c.to)) << "the file holds " << ReadFile(path).size() << " bytes";
        CSettingsIni loaded;
        loaded.Load(FolderItem(path));
        QByteArray reread;
        loaded.SaveAll_ToBytes(reread);
        EXPECT_TRUE(reread == LinesImage(c.to));
        EXPECT_TRUE(ReadFile(path) == LinesImage(c.to));
        EXPECT_EQ(QDir(fat.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{"Pedavo_Service.ini"});
    }
    SCOPED_TRACE("a save killed early in its overwrite, completed by the next load");
    QFile::remove(path);
    WriteFile(path, LinesImage(100));
    const ino_t target = InodeOf(path);
    const int killed = RunAs(Ids{0, 0}, [&] {
        SettingsFileTesting::SetForceInPlace(true);
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            if (!IsTarget(device, target))
                return device.write(bytes.data(), bytes.size());
            device.write(bytes.data(), 1000);  // the file stays one cluster
            _exit(0);
        });
        CSettingsIni store;
        store.Load(FolderItem(path));
        FillLines(store, 3000);
        return store.Save() >= 0 ? 2 : 1;
    });
    ASSERT_EQ(killed, 0);
    ASSERT_TRUE(QFile::exists(fat.folder + "/.Pedavo_Service.ini.neu"));
    CSettingsIni completing;
    completing.Load(FolderItem(path));
    EXPECT_TRUE(ReadFile(path) == LinesImage(3000)) << "the file holds " << ReadFile(path).size() << " bytes";
    EXPECT_EQ(QDir(fat.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"Pedavo_Service.ini"});
}
