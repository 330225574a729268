#include "system/CryptoLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace {

std::unique_ptr<CryptoApi> OpenLibrary() {
    // Local symbols: the library serves this table only, whatever other
    // libcrypto a loaded library brings along.
    void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto api = std::make_unique<CryptoApi>();
    bool complete = true;
    const auto bind = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, symbol));
        complete = complete && slot != nullptr;
    };
#define PV_CRYPTO_BIND(name) bind(api->name, #name);
    PV_CRYPTO_FUNCTIONS(PV_CRYPTO_BIND)
#undef PV_CRYPTO_BIND
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    // The handle stays open for the life of the process.
    return api;
}

}  // namespace

namespace CryptoLibrary {

const CryptoApi* Api() {
    // A function-local static: opened once, by the first caller, on any thread.
    static const std::unique_ptr<CryptoApi> api = OpenLibrary();
    return api.get();
}

}  // namespace CryptoLibrary
