// SPDX-License-Identifier: GPL-3.0-or-later
// A pause measured against a clock.  It is slept in short steps, so that a
// reason to stop is seen at once, and each step is only what is left of the
// pause: a busy machine that wakes every sleep late makes the pause late by
// one step's lateness at most, where a count of steps would add them all up.
#ifndef QUARVELIN_TIMED_PAUSE_H
#define QUARVELIN_TIMED_PAUSE_H

#include <algorithm>
#include <chrono>

// Pauses for `length` as `now` measures it, sleeping with `sleep` (which
// takes whole milliseconds) at most `step` at a time; returns early only
// once `stop` says so.
template <class Now, class Sleep, class Stop>
void timed_pause(std::chrono::milliseconds length, Now now, Sleep sleep, Stop stop,
                 std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto end = now() + length;
    while (!stop()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now());
        if (left <= std::chrono::milliseconds::zero()) return;
        sleep(std::min(left, step));
    }
}

#endif
