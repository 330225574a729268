#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <ostream>
// Rendering widgets only where the test links Qt Gui (pv_test_support_gui).
#if __has_include(<QImage>)
#include <QImage>
#define PV_TEST_HAS_GUI 1
class QWidget;
#endif

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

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

}  // namespace TestSupport
