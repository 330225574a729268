#include "modRandom.h"

#include "core/values/Environment.h"

namespace modRandom {

qint64 Generator::InRange(qint64 low, qint64 high) const {
    if (high <= low)
        return low;
    return Environment::RandomInRange(low, high);
}

quint64 Generator::Number() const {
    return Environment::RandomNumber();
}

Generator& Randomizer() {
    // Created on first use; function-local statics are initialised thread-safely.
    static Generator generator;
    return generator;
}

}  // namespace modRandom
