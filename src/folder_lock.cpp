// SPDX-License-Identifier: GPL-3.0-or-later
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The folder itself where it can be read, else the lock file in it (made
// when missing; never followed where it is a link).
int open_something_to_lock() {
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 || errno != EACCES) return folder;
    return open(folder_lock::LOCK_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int lock_without_waiting(int fd) {
    int locked;
    do
        locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

}  // namespace

folder_lock::folder_lock() : fd_(open_something_to_lock()) {
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    const int error = lock_without_waiting(fd_);
    if (error == 0)
        result_ = outcome::held;
    else if (error == EWOULDBLOCK)
        result_ = outcome::in_use;
    else
        error_ = error;
}

folder_lock::~folder_lock() {
    if (fd_ >= 0) close(fd_);
}
