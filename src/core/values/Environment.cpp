/*
 * Keeps one process-wide State, built on first use, whose mutex guards a pinned instant, a pinned
 * locale and the generator; every function holds that mutex for its whole body. Now and Locale
 * return the pinned value while one is set, and the system's otherwise. The generator is seeded
 * from eight random_device draws on first use, unless SeedRandom has already replaced it.
 */
#include "Environment.h"

#include <QMutex>
#include <QMutexLocker>
#include <random>

namespace {

struct State {
    QMutex mutex;
    std::optional<QDateTime> pinnedNow;
    std::optional<QLocale> pinnedLocale;
    std::optional<std::mt19937_64> generator;
};

State& state() {
    static State s;
    return s;
}

// Callers hold s.mutex, so two threads drawing their first number cannot both seed the generator.
std::mt19937_64& generatorLocked(State& s) {
    if (!s.generator) {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        s.generator.emplace(seed);
    }
    return *s.generator;
}

}  // namespace

namespace Environment {

QDateTime Now() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.pinnedNow)
        return *s.pinnedNow;
    return QDateTime::currentDateTime();
}

void PinNow(const QDateTime& instant) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.pinnedNow = instant;
}

void UnpinNow() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.pinnedNow.reset();
}

QLocale Locale() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.pinnedLocale)
        return *s.pinnedLocale;
    return QLocale::system();
}

void PinLocale(const QLocale& locale) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.pinnedLocale = locale;
}

void UnpinLocale() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.pinnedLocale.reset();
}

quint64 RandomNumber() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return generatorLocked(s)();
}

qint64 RandomInRange(qint64 low, qint64 high) {
    // Reversed bounds are swapped because the distribution needs low <= high; for example, (5, 1)
    // draws from [1, 5].
    if (high < low)
        std::swap(low, high);
    State& s = state();
    QMutexLocker lock(&s.mutex);
    std::uniform_int_distribution<qint64> dist(low, high);
    return dist(generatorLocked(s));
}

void SeedRandom(quint64 seed) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.generator.emplace(seed);
}

}  // namespace Environment
