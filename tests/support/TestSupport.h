#pragma once

#include <QByteArray>

class QWidget;
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QImage>
#include <QTemporaryDir>
#include <ostream>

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

// The source folder (for fixture files) and the bundle's Contents folder.
QString SourceDir();
QString BundleDir();

// Reads and writes whole files as bytes.
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// The widget painted into a transparent image of its size, at the given
// device pixel ratio.
QImage Render(QWidget& widget, qreal scale = 1);

// True when running as root, where permission tests cannot provoke failures.
bool RunningAsRoot();

}  // namespace TestSupport
