// Symbolic links on the way to the settings file, in the group's folders: a
// link that a member of the group put where the owner or root loads and saves
// the file, also in a folder of the member's own put on the way, is never
// followed, so that neither reads another file of theirs as the settings, nor
// writes the settings over it; links of the loading user's own and of root
// are followed as before, and so are those of a folder's owner where no one
// else could have put that folder there; a save writes through them to the
// file they name. A settings folder that others could have put at its name
// (no link on the way) is named with its owner by the load, which goes on,
// and so does the save.
#include "SharedSettingsFile.h"

#include <QFileInfo>

#include <cstdio>

namespace {

using namespace SharedSettings;

const Ids kRoot{0, 0};

constexpr const char* kName = "/Pedavo_Service.ini";

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The folders of one case (`base` may be passed by everyone):
//   gruppe         kOwner, the group, 02775: the group's folder that holds
//   gruppe/einstellungen   kOwner, the group, 02775: the settings folder, with
//                  Pedavo_Service.ini (kOwner, the group, 0640, generation 1):
//                  members may read it, not write it
//   privat         kOwner, 0700, with the owner's Pedavo_Service.ini (0600,
//                  generation 7)
//   nur-root       root, 0700, with root's Pedavo_Service.ini (0600,
//                  generation 9)
//   fremd          kMember, 0755, with the member's Pedavo_Service.ini (0644,
//                  generation 5)
struct Folders {
    QTemporaryDir base;
    bool ok = base.isValid() && ::chmod(Native(base.path()), 0755) == 0;
    Folders() {
        Folder(Group(), kOwner.uid, kGroup, 02775);
        Folder(SettingsFolder(), kOwner.uid, kGroup, 02775);
        Put(Settings(), Image(1), kOwner.uid, kGroup, 0640);
        Folder(Private(), kOwner.uid, kGroup, 0700);
        Put(Private() + kName, Image(7), kOwner.uid, kGroup, 0600);
        Folder(RootOnly(), 0, 0, 0700);
        Put(RootOnly() + kName, Image(9), 0, 0, 0600);
        Folder(Foreign(), kMember.uid, kGroup, 0755);
        Put(Foreign() + kName, Image(5), kMember.uid, kGroup, 0644);
    }
    QString Group() const { return base.path() + "/gruppe"; }
    QString SettingsFolder() const { return Group() + "/einstellungen"; }
    QString Settings() const { return SettingsFolder() + kName; }
    QString Private() const { return base.path() + "/privat"; }
    QString RootOnly() const { return base.path() + "/nur-root"; }
    QString Foreign() const { return base.path() + "/fremd"; }

    void Folder(const QString& path, uid_t owner, gid_t group, mode_t mode) {
        ok = ok && ::mkdir(Native(path), 0700) == 0 && ::chown(Native(path), owner, group) == 0 &&
             ::chmod(Native(path), mode) == 0;
    }
    void Put(const QString& path, const QByteArray& bytes, uid_t owner, gid_t group, mode_t mode) {
        if (ok)
            WriteFile(path, bytes);
        ok = ok && ::chown(Native(path), owner, group) == 0 && ::chmod(Native(path), mode) == 0;
    }
};

// That user puts a link to `target` at `at`, moving what stands there aside
// to `at` + ".alt": true when done.
bool SwapForLink(const Ids& who, const QString& at, const QString& target) {
    return RunAs(who, [&] {
               return ::rename(Native(at), Native(at + ".alt")) == 0 && ::symlink(Native(target), Native(at)) == 0
                          ? 0
                          : 1;
           }) == 0;
}

struct stat StatusOf(const QString& path) {
    struct stat status {};
    ::lstat(Native(path), &status);
    return status;
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class SettingsFileLinks : public UsersTest {};

// The loader's load and saves of the settings file behind a link the rule
// refuses: 1 for a load that fails naming the link, its owner (`owner`'s
// name) and the folder it lies in (and records no folder), 2 for a save of
// the file that fails naming the link, 4 for the store's save after its load
// failing. The texts go to the log of the test.
int RefusedAs(const Ids& loader, const QString& path, const QString& link, const QString& owner = "mitglied") {
    return RunAs(loader, [&] {
        int result = 0;
        QByteArray bytes;
        modSettingsFile::ReadReport report;
        if (!modSettingsFile::File_Read(path, bytes, &report) && report.problem.contains("„" + link + "“") &&
            report.problem.contains(QStringLiteral("Benutzer „%1“").arg(owner)) &&
            report.problem.contains("„" + QFileInfo(link).path() + "“") && !report.folder)
            result |= 1;
        else
            std::fprintf(stderr, "load: %s\n", qPrintable(report.problem));
        QString error;
        if (!modSettingsFile::File_Write(path, Image(2), error) && error.contains("„" + link + "“") &&
            error.contains(QStringLiteral("wird nicht gespeichert")))
            result |= 2;
        else
            std::fprintf(stderr, "save: %s\n", qPrintable(error));
        CSettingsIni store;
        store.Load(FolderItem(path));
        Fill(store, 3);
        if (store.Save() < 0)
            result |= 4;
        return result;
    });
}

// A member who may not write the file puts a link to a file of the owner's,
// or to one of root's, in its place; or renames the settings folder away and
// puts a folder of their own (0755) at its name, with that link in it at the
// file's name: neither the owner nor root reads that file as the settings,
// and no save writes to it.
TEST_F(SettingsFileLinks, AMembersLinkInThePlaceOfTheFileIsNotFollowed) {
    const struct {
        const char* name;
        bool rootsFile;
        Ids loader;
        bool planted;  // in a folder of the member's put at the settings folder's name
    } cases[] = {
        {"to the owner's file, loaded by the owner", false, kOwner, false},
        {"to the owner's file, loaded by root", false, kRoot, false},
        {"to root's file, loaded by root", true, kRoot, false},
        {"to root's file, loaded by the owner", true, kOwner, false},
        {"planted folder, to the owner's file, loaded by the owner", false, kOwner, true},
        {"planted folder, to the owner's file, loaded by root", false, kRoot, true},
        {"planted folder, to root's file, loaded by root", true, kRoot, true},
        {"planted folder, to root's file, loaded by the owner", true, kOwner, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders at;
        ASSERT_TRUE(at.ok);
        const QString target = (c.rootsFile ? at.RootOnly() : at.Private()) + kName;
        const QByteArray bytes = ReadFile(target);
        const struct stat before = StatusOf(target);
        if (c.planted) {
            const QString folder = at.SettingsFolder();
            ASSERT_EQ(RunAs(kMember, [&] {
                          return ::rename(Native(folder), Native(folder + ".alt")) == 0 &&
                                         ::mkdir(Native(folder), 0755) == 0 && ::chmod(Native(folder), 0755) == 0 &&
                                         ::symlink(Native(target), Native(at.Settings())) == 0
                                     ? 0
                                     : 1;
                      }),
                      0);
            EXPECT_EQ(RefusedAs(c.loader, at.Settings(), at.Settings()), 1 | 2 | 4);
            EXPECT_EQ(ReadFile(target), bytes);
            EXPECT_EQ(StatusOf(target).st_mode, before.st_mode);
            EXPECT_EQ(StatusOf(target).st_ino, before.st_ino);
            EXPECT_EQ(EntriesOf(folder), QStringList{"Pedavo_Service.ini"});
            EXPECT_EQ(GenerationOfBytes(ReadFile(folder + ".alt" + kName)), 1);
            continue;
        }
        ASSERT_TRUE(SwapForLink(kMember, at.Settings(), target));

        EXPECT_EQ(RefusedAs(c.loader, at.Settings(), at.Settings()), 1 | 2 | 4);
        EXPECT_EQ(ReadFile(target), bytes);
        const struct stat after = StatusOf(target);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(EntriesOf(QFileInfo(target).path()), QStringList{"Pedavo_Service.ini"});
        EXPECT_TRUE(QFileInfo(at.Settings()).isSymLink());
        EXPECT_EQ(GenerationOfBytes(ReadFile(at.Settings() + ".alt")), 1);
    }
}

// A member puts a link to a folder of their own in the place of the settings
// folder (its parent is the group's): the next run of the owner or of root
// neither loads the member's file nor saves there.
TEST_F(SettingsFileLinks, AMembersLinkInThePlaceOfTheFolderIsNotFollowed) {
    for (const Ids& loader : {kOwner, kRoot}) {
        SCOPED_TRACE(loader.uid == 0 ? "root" : "the owner");
        const Folders at;
        ASSERT_TRUE(at.ok);
        ASSERT_TRUE(SwapForLink(kMember, at.SettingsFolder(), at.Foreign()));

        EXPECT_EQ(RefusedAs(loader, at.Settings(), at.SettingsFolder()), 1 | 2 | 4);
        EXPECT_EQ(GenerationOfBytes(ReadFile(at.Foreign() + kName)), 5);
        EXPECT_EQ(EntriesOf(at.Foreign()), QStringList{"Pedavo_Service.ini"});
        EXPECT_EQ(GenerationOfBytes(ReadFile(at.SettingsFolder() + ".alt" + kName)), 1);
        EXPECT_TRUE(QFileInfo(at.SettingsFolder()).isSymLink());
    }
}

// Links of the loading user's own and of root's are followed, in the group's
// folders too: the load reads the file they name, the save writes the new
// content into it, and the link stays.
TEST_F(SettingsFileLinks, LinksOfTheLoaderAndOfRootAreFollowed) {
    enum Place { File, Folder };
    const struct {
        const char* name;
        Place place;
        Ids maker;
        Ids loader;
        int generation;  // the target's
    } cases[] = {
        {"the owner's link for the file", File, kOwner, kOwner, 7},
        {"the owner's link for the folder", Folder, kOwner, kOwner, 7},
        {"root's link for the file", File, kRoot, kRoot, 9},
        {"root's link for the folder", Folder, kRoot, kRoot, 9},
        {"the member's own link for the file", File, kMember, kMember, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders at;
        ASSERT_TRUE(at.ok);
        const QString folder = c.generation == 7 ? at.Private() : c.generation == 9 ? at.RootOnly() : at.Foreign();
        const QString link = c.place == File ? at.Settings() : at.SettingsFolder();
        const QString target = c.place == File ? folder + kName : folder;
        ASSERT_TRUE(SwapForLink(c.maker, link, target));

        const int status = RunAs(c.loader, [&] {
            CSettingsIni store;
            store.Load(FolderItem(at.Settings()));
            const int generation = GenerationOf(store);
            if (!store.LoadProblemText().isEmpty())
                std::fprintf(stderr, "load: %s\n", qPrintable(store.LoadProblemText()));
            Fill(store, generation + 1);
            const bool saved = store.Save() >= 0;
            if (!saved)
                std::fprintf(stderr, "save: %s\n", qPrintable(store.SaveErrorText()));
            return generation * 10 + (saved ? 1 : 0);
        });
        EXPECT_EQ(status, c.generation * 10 + 1);
        EXPECT_EQ(GenerationOfBytes(ReadFile(folder + kName)), c.generation + 1);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_EQ(EntriesOf(folder), QStringList{"Pedavo_Service.ini"});
    }
}

}  // namespace

namespace {

// The settings folder's owner puts a link at the file's name to a member's
// file, and the member loads: where the group may change the folder that
// holds the settings folder, another member could have put a folder of the
// owner's there, so the owner's link is not followed for the member (named
// with its owner and folder); where only the owner changes that folder, it is
// followed, read and saved through.
TEST_F(SettingsFileLinks, AFoldersOwnerVouchesForItsLinksOnlyWhereNoOneElseCouldHavePutTheFolder) {
    for (const mode_t groupFolder : {mode_t(02775), mode_t(0755)}) {
        const bool vouches = groupFolder == 0755;
        SCOPED_TRACE(vouches ? "only the owner changes the folder above" : "the group changes the folder above");
        const Folders at;
        ASSERT_TRUE(at.ok);
        ASSERT_EQ(::chmod(Native(at.Group()), groupFolder), 0);
        ASSERT_TRUE(SwapForLink(kOwner, at.Settings(), at.Foreign() + kName));
        if (!vouches) {
            EXPECT_EQ(RefusedAs(kMember, at.Settings(), at.Settings(), "besitzer"), 1 | 2 | 4);
            EXPECT_EQ(GenerationOfBytes(ReadFile(at.Foreign() + kName)), 5);
            continue;
        }
        EXPECT_EQ(RunAs(kMember, [&] {
                      CSettingsIni store;
                      store.Load(FolderItem(at.Settings()));
                      const int generation = GenerationOf(store);
                      Fill(store, 6);
                      return store.Save() >= 0 ? generation : 99;
                  }),
                  5);
        EXPECT_EQ(GenerationOfBytes(ReadFile(at.Foreign() + kName)), 6);
        EXPECT_TRUE(QFileInfo(at.Settings()).isSymLink());
    }
}

}  // namespace

namespace {

// A member renames the owner's settings folder away and puts a plain folder
// of their own at its name, with their own file in it (no link, so none is
// refused): where the group may rename entries of the folder above (02775),
// the owner's load reads the member's file, as the system gives it, but
// names the folder and its owner, and the owner's save goes on into it. With
// the sticky bit (03775) the member cannot rename the owner's folder, and
// neither the owner's load nor a member's names it. In the 02775 folder the
// owner's own folder is named too: no one can tell it from one a member put
// there.
TEST_F(SettingsFileLinks, ASettingsFolderOthersCouldHavePutThereIsNamedWithItsOwner) {
    const struct {
        const char* name;
        mode_t groupFolder;
        bool tries;  // the member tries to replace the folder
        Ids loader;
        const char* named;  // the owner the load names, or none
    } cases[] = {
        {"replaced in a 02775 folder, loaded by the owner", 02775, true, kOwner, "mitglied"},
        {"replaced in a 02775 folder, loaded by root", 02775, true, kRoot, "mitglied"},
        {"the owner's own in a 02775 folder", 02775, false, kOwner, "besitzer"},
        {"the member's try in a 03775 folder, loaded by the owner", 03775, true, kOwner, nullptr},
        {"the member's try in a 03775 folder, loaded by a member", 03775, true, kMember, nullptr},
        {"the member's try in a 0755 folder, loaded by a member", 0755, true, kMember, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders at;
        ASSERT_TRUE(at.ok);
        ASSERT_EQ(::chmod(Native(at.Group()), c.groupFolder), 0);
        ASSERT_EQ(::chmod(Native(at.Settings()), 0660), 0);  // every member saves
        const QString folder = at.SettingsFolder();
        // The member's try: the owner's folder aside, a folder and file of
        // their own (the owner may write it, as a shared file) at its name.
        const bool replaces = c.tries && c.groupFolder == 02775;
        if (c.tries) {
            const int replaced = RunAs(kMember, [&] {
                if (::rename(Native(folder), Native(folder + ".alt")) != 0)
                    return errno == EPERM || errno == EACCES ? 2 : 1;
                if (::mkdir(Native(folder), 0700) != 0 || ::chmod(Native(folder), 02775) != 0)
                    return 1;
                WriteFile(at.Settings(), Image(5));
                return ::chmod(Native(at.Settings()), 0660) == 0 ? 0 : 1;
            });
            ASSERT_EQ(replaced, replaces ? 0 : 2) << "the member's rename";
        }
        const int generation = replaces ? 5 : 1;

        const int status = RunAs(c.loader, [&] {
            CSettingsIni store;
            store.Load(FolderItem(at.Settings()));
            const QString text = store.LoadFolderText();
            if (!text.isEmpty())
                std::fprintf(stderr, "folder: %s\n", qPrintable(text));
            const bool named = c.named && text.contains("„" + folder + "“") &&
                               text.contains("„" + at.Settings() + "“") &&
                               text.contains(QStringLiteral("Benutzer „%1“").arg(c.named));
            if (c.named ? !named : !text.isEmpty())
                return 1;
            const int read = GenerationOf(store);
            // The load only tells: what it read may be saved.
            Fill(store, read + 1);
            if (store.Save() < 0) {
                std::fprintf(stderr, "save: %s\n", qPrintable(store.SaveErrorText()));
                return 2;
            }
            return 10 * read;
        });
        EXPECT_EQ(status, 10 * generation);
        EXPECT_EQ(GenerationOfBytes(ReadFile(at.Settings())), generation + 1);
        if (replaces)
            EXPECT_EQ(GenerationOfBytes(ReadFile(folder + ".alt" + kName)), 1);
    }
}

}  // namespace
