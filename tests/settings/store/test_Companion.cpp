// The companion record of an in-place save on bytes: its form and what reading
// it refuses, the fit of a file's bytes to it, the trust in an entry from
// given status facts, the identity of open files, and the group database
// (users and groups given through nss_wrapper).
#include "settings/store/modCompanion.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace modCompanion;

namespace {

// The group database of this program.
constexpr unsigned kTeam = 43100;  // anna's supplementary group, bert's primary one
// anna's primary group; the database names it after her and lists no other member, so bert is
// refused there although he shares kTeam with her.
constexpr unsigned kOwnGroup = 43101;
// carl's primary group and his only one, which keeps him out of kTeam.
constexpr unsigned kOutside = 43102;
// kUnknown has no entry in the database, neither as a user nor as a group, so every lookup with it
// must answer false.
constexpr unsigned kAnna = 43001, kBert = 43002, kCarl = 43003, kUnknown = 43999;
// Set up at namespace scope so the entries exist before any test runs; each user is given as id,
// primary group, name and listed groups, each group as id and name.
const bool kUsers = TestSupport::GroupDatabase(
    {{kAnna, kOwnGroup, "anna", {kTeam}}, {kBert, kTeam, "bert", {}}, {kCarl, kOutside, "carl", {}}},
    {{kTeam, "team"}, {kOwnGroup, "anna"}, {kOutside, "outside"}});

// One record field as eight little-endian bytes, whatever the host's byte order: Field(1) gives 01
// followed by seven zero bytes.
QByteArray Field(quint64 value) {
    const quint64 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), sizeof little);
}

// A record with the given content and fields, its checksum right: what a
// writer of that form (or a forger who knows it) puts down.
QByteArray Sealed(const QByteArray& contentAndFields, const char* mark) {
    // Layout: content, then fields, then the 32-byte SHA-256 of both, then the mark, which the
    // hash does not cover.
    return contentAndFields + QCryptographicHash::hash(contentAndFields, QCryptographicHash::Sha256) + mark;
}

// Fields laid end to end in the order given, so six values give 48 bytes.
QByteArray Fields(std::initializer_list<quint64> values) {
    QByteArray bytes;
    for (const quint64 value : values) bytes += Field(value);
    return bytes;
}

// Without a birth time, only the inode is left for SameFile to compare.
FileIdentity Identity(quint64 inode, bool hasBirth = false, qint64 seconds = 0, quint32 nanoseconds = 0) {
    FileIdentity identity;
    identity.inode = inode;
    identity.hasBirth = hasBirth;
    identity.birthSeconds = seconds;
    identity.birthNanoseconds = nanoseconds;
    return identity;
}

// The four members are checked one by one, so a failure names the one that differs.
void ExpectIdentity(const FileIdentity& actual, const FileIdentity& expected) {
    EXPECT_EQ(actual.inode, expected.inode);
    EXPECT_EQ(actual.hasBirth, expected.hasBirth);
    EXPECT_EQ(actual.birthSeconds, expected.birthSeconds);
    EXPECT_EQ(actual.birthNanoseconds, expected.birthNanoseconds);
}

// The cases cover empty parts, NUL bytes, a mark inside the content (a parser that searched for
// the mark would cut there), and parts larger than 64 KB.
TEST(CompanionRecord, EncodedRecordsParseBackToTheirParts) {
    const struct {
        const char* name;
        QByteArray next, old;
        FileIdentity file;
    } cases[] = {
        {"both empty", "", "", Identity(1)},
        {"no new bytes", "", "[a]\nk=1\n", Identity(77, true, 1'700'000'000, 5)},
        {"no old bytes", "[a]\nk=1\n", "", Identity(78)},
        {"binary, NUL bytes, a mark inside",
         QByteArray("\0\xff"
                    "PVSAVE04",
                    10),
         QByteArray("\0\0\x01", 3), Identity(std::numeric_limits<quint64>::max(), true, -86'400, 999'999'999)},
        {"large", QByteArray(70'000, 'n'), QByteArray(50'000, 'o'), Identity(1u << 31, true, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray encoded = Encode(c.next, c.old, c.file);
        const std::optional<Record> record = Parse(encoded);
        ASSERT_TRUE(record);
        // Encode writes the current form, version 4; Parse reports the form it read.
        EXPECT_EQ(record->version, 4);
        EXPECT_EQ(record->New(), c.next);
        EXPECT_EQ(record->Old(), c.old);
        // The parsed record keeps the whole encoded bytes, not only the parts.
        EXPECT_EQ(record->bytes, encoded);
        ExpectIdentity(record->file, c.file);
    }
}

// The form on disk, byte for byte: records written by one version are read by
// the next one.
TEST(CompanionRecord, FormIsNewOldFieldsChecksumMark) {
    // Fields in order: new length 3, old length 3, inode, birth flag 1, birth seconds -2 as its
    // two's complement, birth nanoseconds.
    const QByteArray expected =
        Sealed(QByteArray("NEWold") + Fields({3, 3, 0x0102030405060708, 1, quint64(-2), 123'456'789}), "PVSAVE04");
    EXPECT_EQ(Encode("NEW", "old", Identity(0x0102030405060708, true, -2, 123'456'789)), expected);
    // Without a birth time its fields are 0, whatever the identity held.
    EXPECT_EQ(Encode("N", "", Identity(9, false, 55, 66)),
              Sealed(QByteArray("N") + Fields({1, 0, 9, 0, 0, 0}), "PVSAVE04"));
}

TEST(CompanionRecord, EarlierFormIsReadByItsInodeAlone) {
    // The third field of the earlier form does not go into the identity: both values must give
    // inode 4711 and no birth time.
    for (const quint64 device : {quint64(0x801), quint64(0xdeadbeef)}) {
        SCOPED_TRACE(device);
        // Lengths 8 and 4 match "[n]\nx=2\n" and "[o]\n"; the earlier form has four fields, not
        // six.
        const std::optional<Record> record =
            Parse(Sealed(QByteArray("[n]\nx=2\n") + "[o]\n" + Fields({8, 4, device, 4711}), "PVSAVE03"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->version, 3);
        EXPECT_EQ(record->New(), "[n]\nx=2\n");
        EXPECT_EQ(record->Old(), "[o]\n");
        ExpectIdentity(record->file, Identity(4711));
    }
}

// Both forms are checked, so that the checks of the earlier one are not weaker.
TEST(CompanionRecord, DamagedShortAndForeignRecordsGiveNothing) {
    const QByteArray good = Encode("new bytes", "old", Identity(42, true, 1'000, 2));
    const QByteArray earlier = Sealed(QByteArray("nnoo") + Fields({2, 2, 7, 8}), "PVSAVE03");
    for (const QByteArray& record : {good, earlier}) {
        SCOPED_TRACE(record.right(8).toStdString());
        ASSERT_TRUE(Parse(record));
        // Every proper prefix and suffix, down to zero bytes, must be refused.
        for (qsizetype size = 0; size < record.size(); ++size) {
            EXPECT_FALSE(Parse(record.first(size))) << "first " << size << " bytes";
            EXPECT_FALSE(Parse(record.last(size))) << "last " << size << " bytes";
        }
        // Flipping the lowest or the highest bit of any byte, whether in content, fields, checksum
        // or mark, must break the record.
        for (qsizetype at = 0; at < record.size(); ++at) {
            for (const char flip : {'\x01', '\x80'}) {
                QByteArray damaged = record;
                damaged[at] = char(damaged[at] ^ flip);
                EXPECT_FALSE(Parse(damaged)) << "byte " << at << " ^ " << int(uchar(flip));
            }
        }
        // A stray byte at either end is refused as well.
        EXPECT_FALSE(Parse(record + 'x'));
        EXPECT_FALSE(Parse('x' + record));
    }

    // Sealed right, but the fields say what cannot be: only the parser's own
    // checks stand between them and a read past the end.
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    // Each has a correct checksum over "abc" and its fields, so only the parser's checks of the
    // fields refuse it. For example, lengths kMax and 4 add up to 3 modulo 2^64, the content's
    // exact length, so a sum left unchecked would let them through.
    const struct {
        const char* name;
        QByteArray record;
    } forged[] = {
        {"new length past the end", Sealed("abc" + Fields({4, 0, 1, 0, 0, 0}), "PVSAVE04")},
        {"old length past the end", Sealed("abc" + Fields({1, 3, 1, 0, 0, 0}), "PVSAVE04")},
        {"lengths short of the content", Sealed("abc" + Fields({1, 1, 1, 0, 0, 0}), "PVSAVE04")},
        {"a new length that wraps round", Sealed("abc" + Fields({kMax, 4, 1, 0, 0, 0}), "PVSAVE04")},
        {"an old length that wraps round", Sealed("abc" + Fields({4, kMax, 1, 0, 0, 0}), "PVSAVE04")},
        {"largest lengths", Sealed("abc" + Fields({kMax, kMax, 1, 0, 0, 0}), "PVSAVE04")},
        {"birth flag neither 0 nor 1", Sealed("abc" + Fields({1, 2, 1, 2, 0, 0}), "PVSAVE04")},
        {"birth time without its flag", Sealed("abc" + Fields({1, 2, 1, 0, 5, 0}), "PVSAVE04")},
        {"birth nanoseconds without the flag", Sealed("abc" + Fields({1, 2, 1, 0, 0, 5}), "PVSAVE04")},
        {"a second's worth of nanoseconds", Sealed("abc" + Fields({1, 2, 1, 1, 5, 1'000'000'000}), "PVSAVE04")},
        {"earlier form, lengths that wrap", Sealed("abc" + Fields({kMax, 4, 1, 1}), "PVSAVE03")},
        {"earlier form, new length past the end", Sealed("abc" + Fields({4, 0, 1, 1}), "PVSAVE03")},
        {"earlier form's fields under the new mark", Sealed("abc" + Fields({1, 2, 1, 1}), "PVSAVE04")},
        {"the form before: no old bytes", Sealed("abc" + Fields({3, 1, 1}), "PVSAVE02")},
        {"an unknown mark", Sealed("abc" + Fields({1, 2, 1, 0, 0, 0}), "PVSAVE05")},
        {"the mark alone", "PVSAVE04"},
        {"nothing", ""},
    };
    // Every forged record must give no record at all.
    for (const auto& c : forged) EXPECT_FALSE(Parse(c.record)) << c.name;
}

// Old or New when the file equals those bytes, Mix when it can be a cut-off overwrite, and Other
// otherwise. With new "AB" and old "abcd", "ABcd" is the new bytes written but not yet cut (Mix),
// "AB" is complete (New), and "ABc" matches no cut (Other). The rows also show that New and Old
// win over Mix: new "ab" over old "abcd" with the file "abcd" gives Old.
TEST(CompanionRecord, FitOfAFileToTheRecord) {
    const struct {
        QByteArray next, old, file;
        Fit fit;
    } cases[] = {
        // No old bytes: the file grows from empty towards the new bytes.
        {"abc", "", "", Fit::Old},
        {"abc", "", "ab", Fit::Mix},
        {"abc", "", "abc", Fit::New},
        {"abc", "", "abd", Fit::Other},
        {"abc", "", "abcd", Fit::Other},
        // No new bytes: only the cut to empty is left to do.
        {"", "abc", "", Fit::New},
        {"", "abc", "abc", Fit::Old},
        {"", "abc", "ab", Fit::Other},
        {"", "abc", "bc", Fit::Other},
        // New shorter than old: all new bytes over the old start before the cut.
        {"AB", "abcd", "Abcd", Fit::Mix},
        {"AB", "abcd", "ABcd", Fit::Mix},
        {"AB", "abcd", "AB", Fit::New},
        {"AB", "abcd", "ABc", Fit::Other},
        {"AB", "abcd", "Ab", Fit::Other},
        {"AB", "abcd", "aBcd", Fit::Other},
        // New longer than old: past the old end the file is a start of the new bytes.
        {"ABCDEF", "abc", "Abc", Fit::Mix},
        {"ABCDEF", "abc", "ABC", Fit::Mix},
        {"ABCDEF", "abc", "ABCDE", Fit::Mix},
        {"ABCDEF", "abc", "AB", Fit::Other},
        {"ABCDEF", "abc", "ABc", Fit::Mix},
        {"ABCDEF", "abc", "ABCc", Fit::Other},
        {"ABCDEF", "abc", "ABCDEFG", Fit::Other},
        // New a start of old, and the reverse.
        {"ab", "abcd", "abcd", Fit::Old},
        {"ab", "abcd", "ab", Fit::New},
        {"ab", "abcd", "abc", Fit::Other},
        {"abcd", "ab", "ab", Fit::Old},
        {"abcd", "ab", "abc", Fit::Mix},
        {"abcd", "ab", "abd", Fit::Other},
        // The file equal to both: the save is complete.
        {"same", "same", "same", Fit::New},
        {"", "", "", Fit::New},
        {"", "", "x", Fit::Other},
        // A new byte that equals the old one there: the cut may be before or after it.
        {"xbz", "abc", "xbc", Fit::Mix},
        {"abXY", "abcd", "abXd", Fit::Mix},
        {"abXY", "abcd", "abYd", Fit::Other},
        {"abXY", "abcd", "xbcd", Fit::Other},
    };
    for (const auto& c : cases) {
        // Each case goes through Encode and Parse first, so FitOf sees a record as a load would;
        // the identity plays no part here.
        const std::optional<Record> record = Parse(Encode(c.next, c.old, Identity(1)));
        ASSERT_TRUE(record);
        EXPECT_EQ(FitOf(*record, c.file), c.fit) << "new \"" << c.next.toStdString() << "\", old \""
                                                 << c.old.toStdString() << "\", file \"" << c.file.toStdString() << '"';
    }
}

// The inodes must agree; birth times decide only when both sides have one.
TEST(CompanionRecord, SameFileByInodeAndBirthWhereBothKnowIt) {
    const struct {
        const char* name;
        FileIdentity recorded, file;
        bool same;
    } cases[] = {
        {"inode alone", Identity(5), Identity(5), true},
        {"birth on the record's side only", Identity(5, true, 10, 1), Identity(5), true},
        {"birth on the file's side only", Identity(5), Identity(5, true, 10, 1), true},
        {"same birth", Identity(5, true, 10, 1), Identity(5, true, 10, 1), true},
        {"other seconds", Identity(5, true, 10, 1), Identity(5, true, 11, 1), false},
        {"other nanoseconds", Identity(5, true, 10, 1), Identity(5, true, 10, 2), false},
        {"other inode", Identity(5, true, 10, 1), Identity(6, true, 10, 1), false},
        {"other inode, no birth", Identity(5), Identity(6), false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameFile(c.recorded, c.file), c.same) << c.name;
}

// Each row fails when one guard of the rule goes.
TEST(CompanionTrust, CountsOnlyEntriesOfWritersThatNoOneElseMayChange) {
    // kLoader is the user doing the load, kMember belongs to the file's group only through
    // isMember, and kStranger has no claim at all.
    constexpr uid_t kOwner = 1000, kLoader = 1001, kMember = 1002, kStranger = 1003;
    constexpr gid_t kFileGroup = 100, kOtherGroup = 200;
    // Only the group database makes kMember a member of the file's group.
    int lookups = 0;
    // Answers yes for kMember in kFileGroup alone; the counter shows that TrustOf really asks.
    const MemberLookup isMember = [&](uid_t user, gid_t group) {
        ++lookups;
        return user == kMember && group == kFileGroup;
    };
    // Owner, group and mode of the entry, then the mode of the file. The rows show an entry
    // counting only when everyone who may change it may also write the file. Group-writable in
    // kOtherGroup gives OthersMayChange, because that group cannot write the 0660 file of
    // kFileGroup; an others-writable file lets any such entry count.
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t fileMode;
        Trust trust;
    } cases[] = {
        {"a folder", kOwner, kFileGroup, S_IFDIR | 0700, 0600, Trust::NotAFile},
        {"a link", kOwner, kFileGroup, S_IFLNK | 0777, 0666, Trust::NotAFile},
        {"a FIFO", kOwner, kFileGroup, S_IFIFO | 0600, 0600, Trust::NotAFile},
        {"the file's owner", kOwner, kOtherGroup, S_IFREG | 0600, 0600, Trust::Counts},
        {"root", 0, kOtherGroup, S_IFREG | 0600, 0600, Trust::Counts},
        {"the loader", kLoader, kOtherGroup, S_IFREG | 0600, 0600, Trust::Counts},
        {"a stranger", kStranger, kOtherGroup, S_IFREG | 0600, 0600, Trust::NotAWriter},
        {"anyone, the file writable by others", kStranger, kOtherGroup, S_IFREG | 0600, 0666, Trust::Counts},
        {"a member in another group", kMember, kOtherGroup, S_IFREG | 0600, 0660, Trust::Counts},
        {"a member, the file not group-writable", kMember, kFileGroup, S_IFREG | 0600, 0640, Trust::NotAWriter},
        {"a stranger in the file's group", kStranger, kFileGroup, S_IFREG | 0600, 0660, Trust::NotAWriter},
        {"group-writable in the file's group", kMember, kFileGroup, S_IFREG | 0660, 0660, Trust::Counts},
        {"group-writable in another group", kOwner, kOtherGroup, S_IFREG | 0660, 0660, Trust::OthersMayChange},
        {"group-writable, the file not", kOwner, kFileGroup, S_IFREG | 0660, 0640, Trust::OthersMayChange},
        {"group-writable, the file others-writable", kOwner, kOtherGroup, S_IFREG | 0620, 0666, Trust::Counts},
        {"others-writable", kOwner, kFileGroup, S_IFREG | 0602, 0660, Trust::OthersMayChange},
        {"others-writable, the file too", kStranger, kOtherGroup, S_IFREG | 0666, 0666, Trust::Counts},
    };
    for (const auto& c : cases) {
        const Facts entry{c.owner, c.group, c.mode};
        // The file in every row belongs to kOwner and kFileGroup; only its mode changes.
        const Facts file{kOwner, kFileGroup, mode_t(S_IFREG | c.fileMode)};
        EXPECT_EQ(TrustOf(entry, file, kLoader, isMember), c.trust) << c.name;
    }
    // At least one row must get to the group lookup, for example the rows of kMember.
    EXPECT_GT(lookups, 0);
}

// A fresh temporary folder for each test; Create opens read-write, making the file with 0600 if
// needed.
class CompanionIdentity : public ::testing::Test {
protected:
    QTemporaryDir eoDir;
    QByteArray Path(const char* name) const { return QFile::encodeName(eoDir.filePath(QString::fromLatin1(name))); }
    static int Create(const QByteArray& path) { return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }
};

TEST_F(CompanionIdentity, NamesTheOpenFileNotItsPath) {
    ASSERT_TRUE(eoDir.isValid());
    // One second of slack on each side absorbs the truncation of the creation time to whole
    // seconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch() - 1;
    const int first = Create(Path("settings.ini"));
    const qint64 after = QDateTime::currentSecsSinceEpoch() + 1;
    // A second, separate open by path must name the same file.
    const int second = ::open(Path("settings.ini").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    FileIdentity one, two;
    ASSERT_TRUE(IdentityOf(first, one));
    ASSERT_TRUE(IdentityOf(second, two));
    struct stat status {};
    ASSERT_EQ(::fstat(first, &status), 0);
    EXPECT_EQ(one.inode, quint64(status.st_ino));
    EXPECT_TRUE(SameFile(one, two));
    EXPECT_TRUE(SameFile(two, one));
    EXPECT_EQ(one.hasBirth, two.hasBirth);
    // Birth times are compared only where the file system reports one; otherwise the inode alone
    // stands.
    if (one.hasBirth) {
        // The birth time, not the time of the last change.
        EXPECT_GE(one.birthSeconds, before);
        EXPECT_LE(one.birthSeconds, after);
        // The write and futimens change the content and set the access and modification times to a
        // fixed moment in the past, but the birth time must not move.
        ASSERT_EQ(::write(first, "x", 1), 1);
        const struct timespec past[2] = {{946'684'800, 0}, {946'684'800, 0}};
        ASSERT_EQ(::futimens(first, past), 0);
        FileIdentity changed;
        ASSERT_TRUE(IdentityOf(first, changed));
        EXPECT_EQ(changed.birthSeconds, one.birthSeconds);
        EXPECT_EQ(changed.birthNanoseconds, one.birthNanoseconds);
    }

    // Another file renamed over the name while the first is open.
    const int replacement = Create(Path("replacement"));
    ASSERT_GE(replacement, 0);
    // The rename gives the name to another inode, while the first descriptors still name the old
    // one.
    ASSERT_EQ(::rename(Path("replacement").constData(), Path("settings.ini").constData()), 0);
    const int third = ::open(Path("settings.ini").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(third, 0);
    FileIdentity now;
    ASSERT_TRUE(IdentityOf(third, now));
    // Opened through the same path, the replacement is another file.
    EXPECT_FALSE(SameFile(one, now));
    for (const int fd : {first, second, replacement, third}) ::close(fd);

    // errno is cleared so that an EBADF seen afterwards comes from this call.
    errno = 0;
    EXPECT_FALSE(IdentityOf(-1, now));
    EXPECT_EQ(errno, EBADF);
}

// The group database through nss_wrapper: the entries the test declared.
TEST(GroupDatabase, MembersAreLookedUpByPrimaryAndListedGroups) {
    // Without nss_wrapper the ids declared above are unknown to the system, and every row would
    // fail.
    ASSERT_TRUE(TestSupport::GroupDatabaseActive()) << "nss_wrapper (libnss-wrapper) is needed";
    const struct {
        const char* name;
        uid_t user;
        gid_t group;
        bool member;
    } cases[] = {
        {"primary group", kBert, kTeam, true},
        {"own primary group", kAnna, kOwnGroup, true},
        {"listed member", kAnna, kTeam, true},
        {"not a member", kCarl, kTeam, false},
        {"primary group of another", kBert, kOwnGroup, false},
        {"unknown user", kUnknown, kTeam, false},
        {"unknown user, a group of its number", kUnknown, kUnknown, false},
    };
    // A membership comes either from the user's primary group or from the group's own member list;
    // kUnknown has no entry, so even a group with its own number gives false.
    for (const auto& c : cases) EXPECT_EQ(IsGroupMember(c.user, c.group), c.member) << c.name;
}

// A child that takes a user's numeric ids sees the same entries.
TEST(GroupDatabase, ChildrenOfOtherUsersSeeTheSameEntries) {
    ASSERT_TRUE(TestSupport::GroupDatabaseActive()) << "nss_wrapper (libnss-wrapper) is needed";
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "taking other user ids needs root";
    // The lookup runs in a child, since taking other ids cannot be undone in the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit status 2 marks ids that could not be taken, so it is not mistaken for a wrong
        // answer (1).
        if (!TestSupport::TakeUserIds(kCarl, kOutside, {kOutside}))
            _exit(2);
        // Now running as carl, the child must get all three answers the way the root process gets
        // them.
        _exit(IsGroupMember(kAnna, kTeam) && IsGroupMember(kBert, kTeam) && !IsGroupMember(kCarl, kTeam) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal fails here rather than passing on a status it never set.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
