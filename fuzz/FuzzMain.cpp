// One libFuzzer program per target: PV_FUZZ_FUNCTION names the target
// function of FuzzTargets.h (set by fuzz/CMakeLists.txt).
#include <csignal>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As in the program: a write beyond a size limit fails, it does not kill.
    std::signal(SIGXFSZ, SIG_IGN);
    FuzzTargets::SetIniDiskShare(FuzzTargets::kIniDiskShareOfFuzzer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzTargets::PV_FUZZ_FUNCTION(data, size);
}
