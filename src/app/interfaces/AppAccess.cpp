/*
 * Keeps the registered application object in one atomic pointer; ScopedApp saves the current one
 * and puts it back when destroyed.
 */
#include "AppAccess.h"

#include <atomic>

namespace AppAccess {
namespace {
std::atomic<infApp*> gApp{nullptr};
}

infApp* App() { return gApp.load(std::memory_order_acquire); }

void Register(infApp* app) { gApp.store(app, std::memory_order_release); }

ScopedApp::ScopedApp(infApp* app) : eoPrevious(App()) { Register(app); }

ScopedApp::~ScopedApp() { Register(eoPrevious); }

}  // namespace AppAccess
