/*
 * Holds the undo list as a mutex-guarded vector of name and reset pairs. Remember skips a name
 * already listed, and ResetAll runs the taken list newest first, then also drops whatever those
 * resets remembered.
 */
#include "core/values/TestSeams.h"

#include <QMutex>
#include <cstring>
#include <utility>
#include <vector>

namespace TestSeams {
namespace {

struct Entry {
    const char* name;
    std::function<void()> reset;
};

QMutex gMutex;
std::vector<Entry> gEntries;

}  // namespace

void Remember(const char* name, std::function<void()> reset) {
    QMutexLocker lock(&gMutex);
    // strcmp compares the names' text, not their pointers, so equal names from different literals
    // count as one.
    for (const Entry& entry : gEntries)
        if (std::strcmp(entry.name, name) == 0)
            return;
    gEntries.push_back({name, std::move(reset)});
}

void ResetAll() {
    std::vector<Entry> entries;
    {
        QMutexLocker lock(&gMutex);
        entries.swap(gEntries);
    }
    // Outside the lock: a reset calls its setter, which may remember again.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) entry->reset();
    QMutexLocker lock(&gMutex);
    gEntries.clear();
}

}  // namespace TestSeams
