#pragma once

#include "AppInterfaces.h"

// The global way in to the one application object. Start-up registers it;
// until then, and after it has been unregistered, App() answers null, and code
// that uses the answer without testing it fails with an access through none.
// Safe to call from any thread.
namespace AppAccess {

infApp* App();
// Registers the application object (null unregisters). The object must outlive
// its registration.
void Register(infApp* app);

// Registers an application object for the lifetime of the guard and restores
// the previous one afterwards (tests and short-lived tools).
class ScopedApp {
public:
    explicit ScopedApp(infApp* app);
    ~ScopedApp();
    ScopedApp(const ScopedApp&) = delete;
    ScopedApp& operator=(const ScopedApp&) = delete;

private:
    infApp* eoPrevious;
};

}  // namespace AppAccess
