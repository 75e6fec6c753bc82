// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the game with LD_PRELOAD by the session-end tests: every sync
// to the disk takes a second and a half, as on a disk busy with another
// program's writes.
#include <dlfcn.h>
#include <time.h>

extern "C" int fsync(int fd) {
    timespec wait{1, 500000000};
    while (nanosleep(&wait, &wait) != 0) {
    }
    using sync_call = int (*)(int);
    static const auto real_fsync = reinterpret_cast<sync_call>(dlsym(RTLD_NEXT, "fsync"));
    return real_fsync(fd);
}
