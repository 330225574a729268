#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/TestSupport.h"
#include "system/LinkRule.h"

namespace {

// Two users that are neither this process's user nor root.
constexpr uid_t kAnna = 4711;
constexpr uid_t kBernd = 4712;

struct stat Status(uid_t owner, mode_t mode) {
    struct stat status {};
    status.st_uid = owner;
    status.st_mode = mode;
    return status;
}

// Whose link is followed in which folder: the user's own and root's
// anywhere; another's only where the folder's owner vouches for it.
TEST(LinkRule, ALinkIsFollowedOnlyForItsUserRootOrTheOwnerOfAFolderPlacedByThem) {
    const uid_t self = ::geteuid();
    ASSERT_NE(self, kAnna);
    ASSERT_NE(self, kBernd);
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool vouches;  // no one else could have put the folder there
        bool followed;
    } cases[] = {
        {"group-writable, the link this user's", S_IFDIR | 02775, kAnna, self, true, true},
        {"group-writable, the link root's", S_IFDIR | 02775, kAnna, 0, true, true},
        {"group-writable, the link the folder owner's", S_IFDIR | 02775, kAnna, kAnna, true, true},
        {"group-writable, the link another member's", S_IFDIR | 02775, kAnna, kBernd, true, false},
        {"group-writable, root's folder, the link a member's", S_IFDIR | 0775, 0, kBernd, true, false},
        {"writable by others, the link another user's", S_IFDIR | 0757, kAnna, kBernd, true, false},
        {"sticky and writable by all, the link another user's", S_IFDIR | 01777, 0, kBernd, true, false},
        {"sticky and writable by all, the link the folder owner's", S_IFDIR | 01777, kAnna, kAnna, true, true},
        {"only its owner writes it, the link another user's", S_IFDIR | 0755, kAnna, kBernd, true, true},
        {"no one writes it, the link another user's", S_IFDIR | 0555, kAnna, kBernd, true, true},
        {"planted: only its owner writes it, the link the owner's", S_IFDIR | 0755, kAnna, kAnna, false, false},
        {"planted: group-writable, the link the folder owner's", S_IFDIR | 02775, kAnna, kAnna, false, false},
        {"planted: the link this user's", S_IFDIR | 0755, kAnna, self, false, true},
        {"planted: the link root's", S_IFDIR | 0755, kAnna, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinkRule::MayFollow(Status(c.linkOwner, S_IFLNK | 0777), Status(c.folderOwner, c.folderMode),
                                      c.vouches),
                  c.followed);
    }
}

class LinkWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoDir.isValid());
        // The temporary folder's own path may hold links: the walk names the
        // folders it reached.
        esRoot = QDir(eoDir.path()).canonicalPath();
        ASSERT_TRUE(QDir().mkpath(Path("a/b")));
        TestSupport::WriteFile(Path("a/b/datei.ini"), "x");
    }
    QString Path(const QString& name) const { return esRoot + '/' + name; }
    void Link(const QByteArray& target, const QString& at) const {
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(Path(at)).constData()), 0);
    }

    QTemporaryDir eoDir;
    QString esRoot;
};

// Where a walk ends, in one user's folders (every link followed): the links
// on the way are replaced by what they name, ".." is the parent of the folder
// reached, and a link at the end is followed only when asked to.
TEST_F(LinkWalk, EndsInTheFolderThePathNames) {
    Link("a/b", "zu-b");
    Link("b/datei.ini", "a/zur-datei");
    Link(QFile::encodeName(Path("a")), "absolut-a");
    Link("nirgends.ini", "a/b/ins-leere");
    Link("schleife-2", "schleife-1");
    Link("schleife-1", "schleife-2");
    const struct {
        const char* name;
        QString path;
        bool followLast;
        LinkRule::Walk::Outcome outcome;
        QString folder;  // Reached: the folder's path
        QByteArray entry;
        bool throughLink;
        int error;  // Failed
    } cases[] = {
        {"no link", Path("a/b/datei.ini"), true, LinkRule::Walk::Outcome::Reached, Path("a/b"), "datei.ini", false, 0},
        {"a missing file", Path("a/b/neu.ini"), true, LinkRule::Walk::Outcome::Reached, Path("a/b"), "neu.ini", false,
         0},
        {"a relative link on the way", Path("zu-b/datei.ini"), true, LinkRule::Walk::Outcome::Reached, Path("a/b"),
         "datei.ini", false, 0},
        {"an absolute link, then ..", Path("absolut-a/../a/b/datei.ini"), true, LinkRule::Walk::Outcome::Reached,
         Path("a/b"), "datei.ini", false, 0},
        {".. after a link: the parent of its target", Path("zu-b/../b/datei.ini"), true,
         LinkRule::Walk::Outcome::Reached, Path("a/b"), "datei.ini", false, 0},
        {"a link at the end, followed", Path("a/zur-datei"), true, LinkRule::Walk::Outcome::Reached, Path("a/b"),
         "datei.ini", true, 0},
        {"a link at the end, not followed", Path("a/zur-datei"), false, LinkRule::Walk::Outcome::Reached, Path("a"),
         "zur-datei", false, 0},
        {"a link at the end to nothing", Path("a/b/ins-leere"), true, LinkRule::Walk::Outcome::Failed, {}, {}, false,
         ENOENT},
        {"a loop of links", Path("schleife-1"), true, LinkRule::Walk::Outcome::Failed, {}, {}, false, ELOOP},
        {"a file on the way", Path("a/b/datei.ini/weiter"), true, LinkRule::Walk::Outcome::Failed, {}, {}, false,
         ENOTDIR},
        {"a missing folder on the way", Path("a/fehlt/datei.ini"), false, LinkRule::Walk::Outcome::Failed, {}, {},
         false, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkRule::Walk walk = LinkRule::Reach(c.path, c.followLast);
        EXPECT_EQ(walk.outcome, c.outcome);
        if (walk.outcome == LinkRule::Walk::Outcome::Reached) {
            EXPECT_EQ(walk.folderPath, c.folder);
            EXPECT_EQ(walk.name, c.entry);
            EXPECT_EQ(walk.throughLink, c.throughLink);
            // The descriptor stands for that folder.
            struct stat opened {};
            struct stat named {};
            ASSERT_EQ(::fstat(walk.folder.Get(), &opened), 0);
            ASSERT_EQ(::stat(QFile::encodeName(c.folder).constData(), &named), 0);
            EXPECT_EQ(opened.st_ino, named.st_ino);
        } else {
            EXPECT_EQ(walk.error, c.error);
        }
    }
}

// Whether a folder's owner vouches for it, by who may change the folders
// above it: anna's folder in a folder of root's or anna's own vouches, and
// in a sticky folder writable by all; in a group-writable folder, or in a
// folder of bernd's, it does not, nor does a folder below that one.
TEST_F(LinkWalk, AFolderVouchesOnlyWhereNoOneElseCouldHavePutIt) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "folders of other users are made by root";
    const struct {
        const char* name;
        uid_t aboveOwner;
        mode_t aboveMode;
        bool vouches;
    } cases[] = {
        {"in root's folder", 0, 0755, true},
        {"in anna's own folder", kAnna, 0755, true},
        {"in a sticky folder writable by all", 0, 01777, true},
        {"in a group-writable folder", 0, 02775, false},
        {"in a folder writable by others", kAnna, 0757, false},
        {"in bernd's folder", kBernd, 0755, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString above = Path(QStringLiteral("oben-%1").arg(++n));
        const QString folder = above + "/ordner";
        const QString below = folder + "/unten";
        ASSERT_TRUE(QDir().mkpath(below));
        for (const QString& own : {folder, below})
            ASSERT_EQ(::chown(QFile::encodeName(own).constData(), kAnna, kAnna), 0);
        ASSERT_EQ(::chown(QFile::encodeName(above).constData(), c.aboveOwner, c.aboveOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), c.aboveMode), 0);
        for (const QString& path : {folder, below}) {
            const Descriptor fd(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            ASSERT_GE(fd.Get(), 0);
            EXPECT_EQ(LinkRule::FolderVouches(fd.Get()), c.vouches) << path.toStdString();
        }
    }
}

// A chain of as many links as the walk follows is followed to its end; one
// more fails the walk as the system's lookup fails.
TEST_F(LinkWalk, FollowsAtMostTheBoundOfLinks) {
    for (int i = 1; i <= LinkRule::kMaxLinks; ++i)
        Link(i == 1 ? QByteArray("a/b/datei.ini") : "kette-" + QByteArray::number(i - 1),
             QStringLiteral("kette-%1").arg(i));
    const LinkRule::Walk longest = LinkRule::Reach(Path(QStringLiteral("kette-%1").arg(LinkRule::kMaxLinks)), true);
    EXPECT_TRUE(longest.Reached());
    EXPECT_EQ(longest.name, "datei.ini");
    Link("kette-" + QByteArray::number(LinkRule::kMaxLinks), QStringLiteral("kette-%1").arg(LinkRule::kMaxLinks + 1));
    const LinkRule::Walk tooLong = LinkRule::Reach(Path(QStringLiteral("kette-%1").arg(LinkRule::kMaxLinks + 1)), true);
    EXPECT_EQ(tooLong.outcome, LinkRule::Walk::Outcome::Failed);
    EXPECT_EQ(tooLong.error, ELOOP);
}

// Another user's link in a folder the group may change ends the walk at that
// link, wherever it lies on the path, naming it and its owner; the same link
// in a folder only its owner changes is followed.
TEST_F(LinkWalk, AnotherUsersLinkInAFolderOthersMayChangeEndsTheWalk) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "a link of another user is made by root";
    ASSERT_EQ(::chmod(QFile::encodeName(Path("a")).constData(), 02775), 0);
    Link("b", "a/zu-b");
    Link("b/datei.ini", "a/zur-datei");
    for (const char* link : {"a/zu-b", "a/zur-datei"})
        ASSERT_EQ(::lchown(QFile::encodeName(Path(link)).constData(), kAnna, kAnna), 0);
    for (const QString& path : {Path("a/zu-b/datei.ini"), Path("a/zur-datei")}) {
        SCOPED_TRACE(path.toStdString());
        const LinkRule::Walk walk = LinkRule::Reach(path, true);
        EXPECT_EQ(walk.outcome, LinkRule::Walk::Outcome::Refused);
        EXPECT_EQ(walk.link, path.endsWith("datei.ini") ? Path("a/zu-b") : Path("a/zur-datei"));
        EXPECT_EQ(walk.linkOwner, kAnna);
        EXPECT_EQ(walk.folder.Get(), -1);
    }
    // Not followed at the end, a link there is not judged.
    EXPECT_TRUE(LinkRule::Reach(Path("a/zur-datei"), false).Reached());
    ASSERT_EQ(::chmod(QFile::encodeName(Path("a")).constData(), 0755), 0);
    EXPECT_TRUE(LinkRule::Reach(Path("a/zu-b/datei.ini"), true).Reached());
    EXPECT_TRUE(LinkRule::Reach(Path("a/zur-datei"), true).Reached());
    EXPECT_EQ(LinkRule::OwnerText(kAnna), QStringLiteral("Benutzer Nr. 4711"));
}

}  // namespace
