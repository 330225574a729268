#pragma once

#include <unistd.h>

// Owns a file descriptor and closes it when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : eiFd(fd) {}
    ~Descriptor() {
        if (eiFd >= 0)
            ::close(eiFd);
    }
    Descriptor(Descriptor&& other) noexcept : eiFd(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return eiFd; }
    void Reset(int fd) {
        Close();
        eiFd = fd;
    }
    // Hands the descriptor over to the caller, who closes it.
    int Release() {
        const int fd = eiFd;
        eiFd = -1;
        return fd;
    }
    // Closes now; false (errno set) when the system reports a failure.
    bool Close() {
        const int fd = eiFd;
        eiFd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int eiFd;
};
