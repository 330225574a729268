// The settings file where it is copied, moved or kept on a file system that
// keeps less than a Linux one: a folder copied with its companion (the copy
// numbers its inodes anew), file systems without modes or owners (FAT), the
// temporary copies of other users' killed saves, and a load beside a live
// save that may still fail. Two-user set-up as in SharedSettingsFile.h.
#include "settings/SharedSettingsFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/mount.h>
#include <sys/vfs.h>

using namespace SharedSettings;

namespace {

class SettingsFileCopies : public SharedFileTest {};
PV_SHARED_FILE_LOCK_KINDS(SettingsFileCopies);

// The generation a store of these bytes holds (99 for a mix).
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

// Where fchmod and fchown answer that the file system keeps no modes or
// owners, every kind of save goes on and writes its bytes: a new file's, a
// save by rename that would give the file its owner back (root's over the
// owner's file), and a member's save in place with its companion.
TEST_P(SettingsFileCopies, ASaveGoesOnWhereTheFileSystemKeepsNoModes) {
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
            const ino_t before = InodeOf(file.path);
            const int saved = RunAs(c.saver, [&] {
                SettingsFileTesting::SetModeError(error);
                return SaveGeneration(file.path, 2);
            });
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(file.Bytes(), Image(2));
            if (c.kind == InPlace) {
                EXPECT_EQ(InodeOf(file.path), before);
            }
            EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        }
    }
}

namespace {

// A FAT image mounted through fusefat, unmounted whatever happens. Empty
// `skip` when mounted.
struct FatMount {
    QTemporaryDir dir;
    QString folder;
    QString skip;
    FatMount() {
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        QString mkfs = QStandardPaths::findExecutable("mkfs.fat");
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/sbin", "/usr/sbin"});
        if (!TestSupport::RunningAsRoot() || !QFile::exists("/dev/fuse") || fusefat.isEmpty() || mkfs.isEmpty()) {
            skip = "needs root, /dev/fuse, fusefat and mkfs.fat";
            return;
        }
        const QString image = dir.path() + "/fat.img";
        folder = dir.path() + "/mnt";
        QFile sized(image);
        if (!sized.open(QIODevice::WriteOnly) || !sized.resize(4 << 20) || !QDir().mkpath(folder)) {
            skip = "no image";
            return;
        }
        sized.close();
        if (QProcess::execute(mkfs, {image}) != 0) {
            skip = "mkfs.fat failed";
            return;
        }
        const int started = QProcess::execute(fusefat, {"-o", "rw+", image, folder});
        QElapsedTimer clock;
        clock.start();
        while (started == 0 && !IsFuse() && clock.elapsed() < 5000)
            QThread::msleep(20);
        if (started != 0 || !IsFuse())
            skip = "the image cannot be mounted here";
    }
    ~FatMount() {
        if (Mounted())
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    bool Mounted() const { return !folder.isEmpty() && IsFuse(); }
    bool IsFuse() const {
        struct statfs status {};
        return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && status.f_type == 0x65735546;
    }
};

}  // namespace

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
