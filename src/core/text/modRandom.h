#pragma once

#include <QtGlobal>

// The one pseudo-random generator of the program.
//
// Keys made with it are sent to peers (a fresh key is the nonce of a login
// request), so the generator is seeded from the system's entropy source, never
// from the clock. It draws from Environment::RandomNumber(), which tests can
// seed to make a sequence repeatable. Safe to use from any thread.
namespace modRandom {

class Generator final {
public:
    // A uniformly distributed whole number in [low, high] (both inclusive).
    // low > high gives low.
    qint64 InRange(qint64 low, qint64 high) const;
    // 64 uniformly distributed bits.
    quint64 Number() const;

private:
    friend Generator& Randomizer();
    Generator() = default;
};

// The shared generator: created on the first call, the same object on every
// later call, alive until the program ends.
Generator& Randomizer();

}  // namespace modRandom
