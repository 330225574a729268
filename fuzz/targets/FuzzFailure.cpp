/*
 * Keeps one process-wide failure handler; Fail passes each failed-property message to it, or, when
 * none is set, prints the message and aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace FuzzTargets {

namespace {
// A function-local static exists from its first use, so setting or calling the handler works
// before other static initialisation.
FailureHandler& Handler() {
    static FailureHandler handler;
    return handler;
}
}  // namespace

void SetFailureHandler(FailureHandler handler) {
    Handler() = std::move(handler);
}

void Fail(const std::string& what) {
    if (const FailureHandler& handler = Handler()) {
        handler(what);
        return;
    }
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace FuzzTargets
