// A stand-in for a new program whose "--version" answers at once but leaves a
// process of its own behind (in its process group, holding no output): it
// writes that process's id to the file PV_TEST_PID_FILE names. With
// PV_TEST_HANG set it answers nothing and waits instead, as one that hangs.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main() {
    const pid_t left = ::fork();
    if (left == 0) {
        std::fclose(stdout);
        std::fclose(stderr);
        ::sleep(60);
        return 0;
    }
    if (const char* file = std::getenv("PV_TEST_PID_FILE"); file && left > 0) {
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%d\n", int(left));
            std::fclose(out);
        }
    }
    if (std::getenv("PV_TEST_HANG")) {
        ::sleep(60);
        return 0;
    }
    std::printf("2024.2.1\n");
    return left > 0 ? 0 : 1;
}
