#pragma once

#include <QDateTime>
#include <QLocale>
#include <QtGlobal>
#include <optional>

// Seams between the core and the machine it runs on: the current instant, the
// user's locale and the random source. Tests pin them; the program never does.
// Every function is safe to call from any thread.
namespace Environment {

// The current instant. A pinned instant is returned unchanged until unpinned.
QDateTime Now();
void PinNow(const QDateTime& instant);
void UnpinNow();

// The user's locale for display texts (separators, month names, date formats).
// Unpinned it follows QLocale::system().
QLocale Locale();
void PinLocale(const QLocale& locale);
void UnpinLocale();

// A process-wide pseudo-random generator, seeded from the system's entropy
// source on first use. Seeding it makes the sequence repeatable (tests only).
quint64 RandomNumber();
// A whole number in [low, high].
qint64 RandomInRange(qint64 low, qint64 high);
void SeedRandom(quint64 seed);

}  // namespace Environment
