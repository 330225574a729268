/*
 * Scoped guards pin the clock, locale, time zone and file modes for one test and restore them in
 * their destructors. Alongside them are path and file helpers and a budget for repeated test
 * rounds. Users and groups declared through GroupDatabase collect in one static list. Before the
 * application object exists, EnterGroupDatabase writes that list as passwd and group files and
 * re-executes the program with nss_wrapper preloaded, so lookups in the new image see those
 * entries. RoundBudget splits what remains of PV_TEST_TIMEOUT evenly among the tests still to run.
 */
#include "TestSupport.h"

#include "core/values/Environment.h"
#include "core/values/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

ScopedNow::ScopedNow(const QDateTime& instant) { Environment::PinNow(instant); }
ScopedNow::~ScopedNow() { Environment::UnpinNow(); }

// The previous default is captured before setDefault replaces it, and the destructor restores it
// along with unpinning Environment's locale.
ScopedLocale::ScopedLocale(const QLocale& locale) : eoPrevious(QLocale()) {
    QLocale::setDefault(locale);
    Environment::PinLocale(locale);
}

ScopedLocale::~ScopedLocale() {
    QLocale::setDefault(eoPrevious);
    Environment::UnpinLocale();
}

// tzset follows each change so the C library's local-time conversions use the new TZ. The
// destructor restores a TZ that was unset as unset rather than as empty.
ScopedTimeZone::ScopedTimeZone(const QByteArray& zone) : ebHadPrevious(qEnvironmentVariableIsSet("TZ")) {
    esPrevious = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (ebHadPrevious)
        qputenv("TZ", esPrevious);
    else
        qunsetenv("TZ");
    tzset();
}

// An empty variable counts as unset and falls back to the path compiled in.
QString SourceDir() {
    const QString dir = qEnvironmentVariable("PV_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(PV_TEST_SOURCE_DIR) : dir;
}

QString BundleDir() {
    const QString dir = qEnvironmentVariable("PV_BUNDLE_DIR");
    return dir.isEmpty() ? QStringLiteral(PV_TEST_BUNDLE_DIR) : dir;
}

// An unreadable file returns empty, the same as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool RunningAsRoot() { return geteuid() == 0; }

// Supplementary groups come first and the gid before the uid, because once the uid leaves root,
// setgroups and setresgid are no longer permitted. A failed call stops the chain.
bool TakeUserIds(unsigned uid, unsigned gid, std::initializer_list<unsigned> groups) {
    std::vector<gid_t> list(groups.begin(), groups.end());
    return ::setgroups(list.size(), list.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

namespace {

constexpr char kNssWrapper[] = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so";
// Set for the program started again: the folder of its passwd and group
// files, and the process that removes it at its end.
constexpr char kDatabaseFolder[] = "PV_TEST_GROUP_DATABASE";
constexpr char kDatabaseOwner[] = "PV_TEST_GROUP_DATABASE_PID";

struct Database {
    std::vector<DatabaseUser> users;
    std::vector<DatabaseGroup> groups;
};

Database& Declared() {
    static Database database;
    return database;
}

// root is always the first line. Each declared user follows with its primary gid, its name as
// GECOS, no home and a non-login shell.
QByteArray PasswdText(const Database& database) {
    QByteArray text = "root:x:0:0:root:/root:/bin/sh\n";
    for (const DatabaseUser& user : database.users)
        text += user.name + ":x:" + QByteArray::number(user.uid) + ':' + QByteArray::number(user.gid) + ':' +
                user.name + ":/nonexistent:/bin/false\n";
    return text;
}

// Every gid named anywhere gets a line. Declared group names win, because try_emplace never
// overwrites them. A gid used only by a user becomes "group<gid>", so a user whose only group is
// gid 1500 yields "group1500:x:1500:<user>". Lines come out sorted by gid.
QByteArray GroupText(const Database& database) {
    std::map<unsigned, QByteArray> names{{0, "root"}};
    std::map<unsigned, QList<QByteArray>> members;
    for (const DatabaseGroup& group : database.groups)
        names[group.gid] = group.name;
    for (const DatabaseUser& user : database.users) {
        names.try_emplace(user.gid, "group" + QByteArray::number(user.gid));
        for (const unsigned gid : user.groups) {
            names.try_emplace(gid, "group" + QByteArray::number(gid));
            members[gid].append(user.name);
        }
    }
    QByteArray text;
    for (const auto& [gid, name] : names)
        text += name + ":x:" + QByteArray::number(gid) + ':' + members[gid].join(',') + '\n';
    return text;
}

// Readable by every user a child may become.
bool WriteDatabaseFile(const QByteArray& path, const QByteArray& text) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
}

QByteArray gsDatabaseFolder;

void RemoveDatabase() { QDir(QFile::decodeName(gsDatabaseFolder)).removeRecursively(); }

}  // namespace

// This only appends to the static list. main calls EnterGroupDatabase first, so only entries
// declared before that point reach the files.
bool GroupDatabase(std::vector<DatabaseUser> users, std::vector<DatabaseGroup> groups) {
    Database& database = Declared();
    database.users.insert(database.users.end(), users.begin(), users.end());
    database.groups.insert(database.groups.end(), groups.begin(), groups.end());
    return true;
}

// The folder variable alone is not enough: each declared user must also resolve through getpwnam_r
// to its declared uid, which checks that lookups read the written files.
bool GroupDatabaseActive() {
    const Database& database = Declared();
    if (!qEnvironmentVariableIsSet(kDatabaseFolder))
        return false;
    for (const DatabaseUser& user : database.users) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwnam_r(user.name.constData(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
            found->pw_uid != user.uid)
            return false;
    }
    return true;
}

namespace Internal {

void EnterGroupDatabase(char** argv) {
    const Database& database = Declared();
    // With nothing declared, the program runs unchanged and never re-executes.
    if (database.users.empty() && database.groups.empty())
        return;
    if (qEnvironmentVariableIsSet(kDatabaseFolder)) {
        // Started again. Only this process removes the files at its end: not
        // a child forked from it, nor a program it starts.
        if (qEnvironmentVariableIntValue(kDatabaseOwner) == int(::getpid())) {
            gsDatabaseFolder = qgetenv(kDatabaseFolder);
            std::atexit(RemoveDatabase);
        }
        return;
    }
    // Without the wrapper library, the tests run without the users, and GroupDatabaseActive
    // reports false.
    if (::access(kNssWrapper, R_OK) != 0) {
        std::fprintf(stderr, "%s is missing (package libnss-wrapper): the test users are not there\n", kNssWrapper);
        return;
    }
    // mkdtemp replaces the trailing XXXXXX in place, so folder holds the created path afterwards.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/pv-users-XXXXXX"));
    if (!::mkdtemp(folder.data())) {
        std::perror("the folder of the test users");
        return;
    }
    gsDatabaseFolder = folder;
    // Mode 0755 on the folder and read-for-all on the files let a child that has switched users
    // read the database.
    if (::chmod(folder.constData(), 0755) != 0 || !WriteDatabaseFile(folder + "/passwd", PasswdText(database)) ||
        !WriteDatabaseFile(folder + "/group", GroupText(database))) {
        std::perror("the files of the test users");
        RemoveDatabase();
        return;
    }
    const bool hadPreload = qEnvironmentVariableIsSet("LD_PRELOAD");
    const QByteArray preload = qgetenv("LD_PRELOAD");
    // The wrapper goes in front of any earlier preload, joined by ':'.
    qputenv("LD_PRELOAD", preload.isEmpty() ? QByteArray(kNssWrapper) : kNssWrapper + (':' + preload));
    qputenv("NSS_WRAPPER_PASSWD", folder + "/passwd");
    qputenv("NSS_WRAPPER_GROUP", folder + "/group");
    qputenv(kDatabaseFolder, folder);
    // execv keeps the pid, so the re-executed image finds its own pid here and becomes the one
    // that removes the folder.
    qputenv(kDatabaseOwner, QByteArray::number(::getpid()));
    ::execv("/proc/self/exe", argv);

    // execv returns only on failure. The folder is removed and the environment restored, so the
    // run goes on as if nothing had been declared.
    std::perror("starting the test program under nss_wrapper");
    RemoveDatabase();
    for (const char* name : {"NSS_WRAPPER_PASSWD", "NSS_WRAPPER_GROUP", kDatabaseFolder, kDatabaseOwner})
        qunsetenv(name);
    if (hadPreload)
        qputenv("LD_PRELOAD", preload);
    else
        qunsetenv("LD_PRELOAD");
}

}  // namespace Internal

namespace {

// The program's start, as near as a static object gets.
const QElapsedTimer kProgramClock = [] {
    // This static initializes during program start-up, so elapsed() approximates the time since
    // the program began.
    QElapsedTimer clock;
    clock.start();
    return clock;
}();

}  // namespace

// A maximum below the minimum is raised to the minimum. Without a positive PV_TEST_TIMEOUT, no
// share is computed here.
RoundBudget::RoundBudget(int minimum, int maximum) : eiMinimum(minimum), eiMaximum(std::max(minimum, maximum)) {
    eoClock.start();
    const int timeoutSeconds = qEnvironmentVariableIntValue("PV_TEST_TIMEOUT");
    if (timeoutSeconds <= 0)
        return;
    // The tests still to run: this one and those not started yet.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // left starts at 1 for the current test. A selected test with a zero start timestamp has not
    // begun yet.
    int left = 1;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            if (test.should_run() && test.result()->start_timestamp() == 0 && &test != unit.current_test_info())
                ++left;
        }
    }
    // Three quarters of the timeout, less the time already spent, is split evenly. For example, a
    // 600 s timeout with 90 s elapsed and 9 tests left gives (450000 − 90000) / 9 = 40000 ms. A
    // negative result clamps to 0.
    const qint64 remaining = qint64(timeoutSeconds) * 1000 * 3 / 4 - kProgramClock.elapsed();
    eiShareMs = std::max<qint64>(0, remaining / left);
}

bool RoundBudget::More() {
    if (eiDone >= eiMaximum)
        return false;
    // A round is expected to last as long as the mean of those done.
    const qint64 elapsed = eoClock.elapsed();
    // After the minimum number of rounds, it stops when one more round at the mean pace would pass
    // the share. For example, 4 rounds done in 30000 ms predict 30000 + 7500 = 37500 ms, which
    // exceeds a 36000 ms share.
    if (eiDone >= eiMinimum && eiShareMs >= 0 && elapsed + elapsed / std::max(1, eiDone) > eiShareMs)
        return false;
    ++eiDone;
    return true;
}

ScopedSeams::~ScopedSeams() { TestSeams::ResetAll(); }

// The permission and special bits are saved, but only a path whose stat succeeded gets its old
// mode back in the destructor.
ScopedPermissions::ScopedPermissions(const QString& path, unsigned mode) : esPath(QFile::encodeName(path)) {
    struct stat st {};
    ebKnown = ::stat(esPath.constData(), &st) == 0;
    eiOld = st.st_mode & 07777;
    ::chmod(esPath.constData(), mode_t(mode));
}

ScopedPermissions::~ScopedPermissions() {
    if (ebKnown)
        ::chmod(esPath.constData(), mode_t(eiOld));
}

}  // namespace TestSupport
