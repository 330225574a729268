#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <ostream>
#include <vector>
// Rendering widgets only where the test links Qt Gui (pv_test_support_gui).
#if __has_include(<QImage>)
#include <QImage>
#define PV_TEST_HAS_GUI 1
class QWidget;
#endif

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

// Helpers shared by the tests: pin the clock, the locale and the time zone for
// the lifetime of a guard, and find the source and bundle folders.
namespace TestSupport {

// Pins Environment::Now() to the given instant until destroyed.
class ScopedNow {
public:
    explicit ScopedNow(const QDateTime& instant);
    ~ScopedNow();
};

// Pins Environment::Locale() and QLocale's default to the locale until destroyed.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale);
    explicit ScopedLocale(const QString& name) : ScopedLocale(QLocale(name)) {}
    ~ScopedLocale();

private:
    QLocale eoPrevious;
};

// Sets the process time zone (TZ) until destroyed, e.g. "Europe/Berlin".
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone);
    ~ScopedTimeZone();

private:
    QByteArray esPrevious;
    bool ebHadPrevious;
};

// Resets every test seam (core/values/TestSeams.h) when destroyed. The test
// main runs one around every test, so a replacement never outlives its test;
// a test may hold its own to reset earlier.
class ScopedSeams {
public:
    ScopedSeams() = default;
    ~ScopedSeams();
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;
};

// Sets the permission bits (e.g. 0555) of a file or folder and restores the
// old ones when destroyed, so that a failing test never leaves an item the
// temporary folder cannot remove.
class ScopedPermissions {
public:
    ScopedPermissions(const QString& path, unsigned mode);
    ~ScopedPermissions();
    ScopedPermissions(const ScopedPermissions&) = delete;
    ScopedPermissions& operator=(const ScopedPermissions&) = delete;

private:
    QByteArray esPath;
    unsigned eiOld = 0;
    bool ebKnown = false;
};

// How many rounds a test that repeats a trial (a kill, a race) runs: at
// least `minimum`, at most `maximum`, and no new round once its share of the
// program's time is spent, so that a loaded machine makes it run fewer rounds
// rather than fail by its time limit. The program's time is what CTest gives
// it (PV_TEST_TIMEOUT seconds, set for every test program); three quarters
// of it, counted from the program's start, are shared out: when it starts,
// such a test takes an equal part of what is left for the program's tests
// still to run (itself included), so that a test that ends early leaves its
// time to those after it. Without PV_TEST_TIMEOUT (a program run by hand)
// every test runs `maximum` rounds.
//     for (RoundBudget rounds(50, 200); rounds.More();) { ... }
class RoundBudget {
public:
    RoundBudget(int minimum, int maximum);
    // Whether to start another round (counting it).
    bool More();
    // The rounds started.
    int Done() const { return eiDone; }

private:
    int eiMinimum;
    int eiMaximum;
    int eiDone = 0;
    qint64 eiShareMs = -1;  // -1: no limit
    QElapsedTimer eoClock;
};

// The source folder (for fixture files) and the bundle's Contents folder.
QString SourceDir();
QString BundleDir();

// Reads and writes whole files as bytes.
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

#ifdef PV_TEST_HAS_GUI
// The widget painted into a transparent image of its size, at the given
// device pixel ratio.
QImage Render(QWidget& widget, qreal scale = 1);
#endif

// True when running as root, where permission tests cannot provoke failures.
bool RunningAsRoot();

// Makes this process (a forked child of a test running as root) another user:
// the numeric ids, no account needed, with `groups` as its only supplementary
// groups. False when the system refused one of them.
bool TakeUserIds(unsigned uid, unsigned gid, std::initializer_list<unsigned> groups);

// Users and groups for one test program, given through nss_wrapper (package
// libnss-wrapper), never by editing the machine's own files. A test file
// declares them at namespace scope:
//     const bool kUsers = TestSupport::GroupDatabase({{2001, 2000, "anna", {2002}}}, {{2000, "team"}});
// The test main then writes passwd and group files into a temporary folder
// and starts the program once more, same arguments, with the library
// preloaded; the folder goes when that program ends. Every lookup there
// (getpwuid_r, getgrouplist, ...), in the children TakeUserIds turns into
// these users and in the programs they start sees these entries and root
// (uid 0, gid 0), nothing of the machine's. A user's `groups` list it as a
// member of them; a group no entry names is called "group<gid>". Several
// declarations in one program add up.
struct DatabaseUser {
    unsigned uid = 0;
    unsigned gid = 0;
    QByteArray name;
    std::vector<unsigned> groups;  // supplementary groups
};
struct DatabaseGroup {
    unsigned gid = 0;
    QByteArray name;
};
bool GroupDatabase(std::vector<DatabaseUser> users, std::vector<DatabaseGroup> groups = {});
// Whether this program runs with the declared entries (false where the
// library is missing: a test that needs them asserts this first).
bool GroupDatabaseActive();

namespace Internal {
// Called by the test main first of all: starts the program again under
// nss_wrapper when it declared entries and does not run under it yet.
void EnterGroupDatabase(char** argv);
}  // namespace Internal

}  // namespace TestSupport
