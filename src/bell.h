// SPDX-License-Identifier: GPL-3.0-or-later
// A bell one thread sleeps on and others ring: an eventfd, which poll
// watches and which a signal handler may write to.
#ifndef QUARVELIN_BELL_H
#define QUARVELIN_BELL_H

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

class bell {
public:
    // Once, before anyone rings; false when the system has no eventfd to give.
    bool open() {
        if (fd_ < 0) fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return fd_ >= 0;
    }
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Any thread, and signal handlers (errno is left as it was found).
    void ring() const {
        if (fd_ < 0) return;
        const int saved = errno;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
        errno = saved;
    }

    // The sleeper, once awake: the rings so far heard.
    void quieten() const {
        std::uint64_t rings;
        while (read(fd_, &rings, sizeof rings) > 0) {
        }
    }

private:
    int fd_ = -1;
};

#endif
