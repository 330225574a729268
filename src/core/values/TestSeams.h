#pragma once

#include <QMutex>
#include <functional>

// The undo list of the test seams. Every setter of a test seam that installs
// a replacement remembers here how to return to the real behaviour; the test
// support runs ResetAll at the end of every test, so that no replacement
// outlives the test that made it. Thread-safe.
namespace TestSeams {

// Remembers the reset of the seam of that name (once per name until ResetAll).
void Remember(const char* name, std::function<void()> reset);
// Runs every remembered reset, the latest first, and forgets them.
void ResetAll();

// A copy of the seam taken under its mutex, to be called outside the lock
// (a replacement may block or set seams itself).
template <class Seam>
Seam Current(QMutex& mutex, const Seam& seam) {
    QMutexLocker lock(&mutex);
    return seam;
}

}  // namespace TestSeams
