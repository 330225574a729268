// The way to the settings file as the system's own lookup takes it: a share
// mounted on the way is mounted by the load; a load that cannot reach the
// file's folder fails naming it, and the store then saves nothing there (a
// share that is mounted later keeps its file); a folder the group may search
// but not list serves the group's loads and saves; and a link a member puts
// at the file's name after the way was checked is not followed, and named.
#include "SharedSettingsFile.h"

#include <QFileInfo>

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>

namespace {

using namespace SharedSettings;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

constexpr int kCannotMount = 77;

class SettingsFileWalk : public UsersTest {};

// An automount point on the way: debugfs's "tracing" is mounted by the kernel
// (tracefs) when a lookup goes through it as the system's own lookups do. In
// a mount namespace of its own, so that nothing outlives the child. The load
// reads the file behind it, and its problem text stays empty.
TEST_F(SettingsFileWalk, AnAutomountPointOnTheWayIsMountedByTheLoad) {
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QString path = mountPoint.path() + "/tracing/README";
    const int status = RunAs({0, 0}, [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("debugfs", Native(mountPoint.path()).constData(), "debugfs", 0, nullptr) != 0)
            return kCannotMount;
        // Not mounted before the load: only the load's walk mounts it.
        struct stat below {};
        struct stat point {};
        if (::stat(Native(mountPoint.path()).constData(), &below) != 0 ||
            ::fstatat(AT_FDCWD, Native(mountPoint.path() + "/tracing").constData(), &point, AT_NO_AUTOMOUNT) != 0 ||
            point.st_dev != below.st_dev)
            return kCannotMount;
        QByteArray bytes;
        modSettingsFile::ReadReport report;
        const bool read = modSettingsFile::File_Read(path, bytes, &report);
        if (!read || !report.problem.isEmpty())
            std::fprintf(stderr, "load: %s\n", qPrintable(report.problem));
        return read && report.problem.isEmpty() && bytes.contains("tracing") ? 0 : 1;
    });
    if (status == kCannotMount)
        GTEST_SKIP() << "debugfs with its tracing automount cannot be mounted here";
    EXPECT_EQ(status, 0);
}

// A load that cannot reach the file's folder (a share not mounted yet: the
// folder on it missing) fails, naming the file and the folder; the store's
// save after it writes nothing, also once the folder is there with a file.
TEST_F(SettingsFileWalk, ALoadThatCannotReachTheFolderFailsAndTheSaveAfterItWritesNothing) {
    SharedFile shared;
    const QString folder = shared.dir.path() + "/freigabe";
    const QString path = folder + "/Pedavo_Service.ini";
    const int status = RunAs(kOwner, [&] {
        CSettingsIni store;
        store.Load(FolderItem(path));
        const QString problem = store.LoadProblemText();
        if (!problem.contains("„" + path + "“") || !problem.contains("„" + folder + "“")) {
            std::fprintf(stderr, "load: %s\n", qPrintable(problem));
            return 1;
        }
        // The share comes up with the file on it.
        if (::mkdir(Native(folder).constData(), 0770) != 0)
            return 2;
        WriteFile(path, Image(1));
        Fill(store, 2);
        return store.Save() < 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GenerationOfBytes(ReadFile(path)), 1);
}

// The settings folder 02710: the group may pass it, not list it, and the
// file is the group's to write (0660). A member's load reads it and a
// member's save (in place, the file not being theirs) writes it; the owner
// then loads what the member saved and saves by rename.
TEST_F(SettingsFileWalk, AFolderTheGroupMaySearchButNotListServesItsLoadsAndSaves) {
    SharedFile shared;
    ASSERT_EQ(::chmod(Native(shared.dir.path()).constData(), 02710), 0);
    for (const auto& [user, generation] : {std::pair{kMember, 1}, std::pair{kOwner, 2}}) {
        SCOPED_TRACE(user.uid == kOwner.uid ? "the owner" : "a member");
        EXPECT_EQ(RunAs(user,
                        [&, generation = generation] {
                            CSettingsIni store;
                            store.Load(FolderItem(shared.path));
                            if (!store.LoadProblemText().isEmpty())
                                std::fprintf(stderr, "load: %s\n", qPrintable(store.LoadProblemText()));
                            if (GenerationOf(store) != generation)
                                return 1;
                            Fill(store, generation + 1);
                            if (store.Save() < 0) {
                                std::fprintf(stderr, "save: %s\n", qPrintable(store.SaveErrorText()));
                                return 2;
                            }
                            return 0;
                        }),
                  0);
        EXPECT_EQ(GenerationOfBytes(shared.Bytes()), generation + 1);
    }
    EXPECT_EQ(shared.Entries(), QStringList{"Pedavo_Service.ini"});
}

// Between the walk that checked the way and the open of the file, a link of
// a member's takes the file's name (the owner's rename in the test stands for
// the member's swap at that moment), pointing at a file of the owner's: the
// load and the save fail naming the file, the link and its owner, and the
// owner's file keeps its bytes.
TEST_F(SettingsFileWalk, ALinkPutAtTheNameAfterTheWalkIsNamedAndNotFollowed) {
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "the save" : "the load");
        SharedFile shared;
        QTemporaryDir own;
        const QString target = own.path() + "/Pedavo_Service.ini";
        WriteFile(target, Image(7));
        ASSERT_EQ(::chown(Native(own.path()).constData(), kOwner.uid, kOwner.gid), 0);
        ASSERT_EQ(::chown(Native(target).constData(), kOwner.uid, kOwner.gid), 0);
        ASSERT_EQ(::chmod(Native(own.path()).constData(), 0700), 0);
        const QString aside = shared.dir.path() + "/verweis";
        ASSERT_EQ(RunAs(kMember, [&] { return ::symlink(Native(target).constData(), Native(aside).constData()); }), 0);

        const int status = RunAs(kOwner, [&] {
            bool swapped = false;
            SettingsFileTesting::SetAfterWalk([&] {
                if (!swapped)
                    swapped = ::rename(Native(shared.path), Native(shared.path + ".alt")) == 0 &&
                              ::rename(Native(aside), Native(shared.path)) == 0;
            });
            QString text;
            bool done = false;
            if (saving) {
                done = modSettingsFile::File_Write(shared.path, Image(2), text);
            } else {
                QByteArray bytes;
                modSettingsFile::ReadReport report;
                done = modSettingsFile::File_Read(shared.path, bytes, &report);
                text = report.problem;
            }
            std::fprintf(stderr, "%s\n", qPrintable(text));
            const bool named = text.contains("„" + shared.path + "“") &&
                               text.contains(QStringLiteral("Benutzer „mitglied“")) &&
                               text.contains(saving ? "nicht gespeichert" : "nicht gelesen");
            return !swapped ? 3 : done ? 2 : named ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(GenerationOfBytes(ReadFile(target)), 7);
        EXPECT_TRUE(QFileInfo(shared.path).isSymLink());
    }
}

}  // namespace
