// SPDX-License-Identifier: GPL-3.0-or-later
// The game thread's bell (see wakeup.h): an eventfd, which a signal
// handler may write to, and ppoll, which sleeps to the nanosecond.
#include "wakeup.h"

#include <allegro.h>

#include "bell.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace wakeup {

namespace {

bell game_bell;
bool heard = false;
chores around_sleep{nullptr, nullptr};

// Sleeps on the bell for at most `timeout` (null: no limit).
void sleep_on_the_bell(const timespec* timeout) {
    if (around_sleep.before_sleeping) around_sleep.before_sleeping();
    pollfd door{game_bell.fd(), POLLIN, 0};
    ppoll(&door, 1, timeout, nullptr);
    game_bell.quieten();
    if (around_sleep.after_waking) around_sleep.after_waking();
}

// A millisecond's rest, as the game waited before it had a bell; the
// chores still run, since the library's timers may have been taken out.
void rest_a_millisecond() {
    if (around_sleep.before_sleeping) around_sleep.before_sleeping();
    rest(1);
    if (around_sleep.after_waking) around_sleep.after_waking();
}

timespec as_timespec(clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

void set_up() { game_bell.open(); }

void ring() { game_bell.ring(); }

void sleep_until(clock::time_point deadline) {
    if (!heard) return rest_a_millisecond();
    if (deadline == clock::time_point::max()) return sleep_on_the_bell(nullptr);
    const clock::time_point now = clock::now();
    const timespec timeout = as_timespec(deadline > now ? deadline - now : clock::duration::zero());
    sleep_on_the_bell(&timeout);
}

void sleep_until_rung() {
    if (!heard) return rest_a_millisecond();
    sleep_on_the_bell(nullptr);
}

int read_key() {
    while (!keypressed()) sleep_until_rung();
    return readkey();
}

void wait_for_retrace() {
    using namespace std::chrono;
    // Allegro's windowed drivers count retraces at 70 Hz from when its
    // timer starts; any fixed start serves, this one is the first look.
    static const clock::time_point first = clock::now();
    constexpr nanoseconds period{1000000000 / 70};
    const nanoseconds since = duration_cast<nanoseconds>(clock::now() - first);
    const clock::time_point next = first + (since / period + 1) * period;
    const timespec at = as_timespec(next.time_since_epoch());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void do_chores(const chores& around_each_sleep) { around_sleep = around_each_sleep; }

void listen_to_the_bell() { heard = game_bell.is_open(); }

bool listening() { return heard; }

}  // namespace wakeup
