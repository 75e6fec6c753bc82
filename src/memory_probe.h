// SPDX-License-Identifier: GPL-3.0-or-later
// Whether memory is so short that a start-up step may have failed for want
// of it, whatever the step itself reported (Xlib, a thread's stack, a
// shared memory segment): 16 MB, a few of the game's own pictures, cannot
// be had.
#ifndef QUARVELIN_MEMORY_PROBE_H
#define QUARVELIN_MEMORY_PROBE_H

#include <cstdlib>

inline bool memory_is_short() {
    void* probe = std::malloc(16u << 20);
    std::free(probe);
    return probe == nullptr;
}

#endif
