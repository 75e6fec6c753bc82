// SPDX-License-Identifier: GPL-3.0-or-later
// The game thread's bell (see wakeup.h): an eventfd, which a signal
// handler may write to, and ppoll, which sleeps to the nanosecond.
#include "wakeup.h"

#include <allegro.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace wakeup {

namespace {

int bell = -1;
bool heard = false;
chores around_sleep{nullptr, nullptr};

void empty_the_bell() {
    std::uint64_t rings;
    while (read(bell, &rings, sizeof rings) > 0) {
    }
}

// Sleeps on the bell for at most `timeout` (null: no limit).
void sleep_on_the_bell(const timespec* timeout) {
    if (around_sleep.before_sleeping) around_sleep.before_sleeping();
    pollfd door{bell, POLLIN, 0};
    ppoll(&door, 1, timeout, nullptr);
    empty_the_bell();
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

void set_up() {
    if (bell < 0) bell = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void ring() {
    if (bell < 0) return;
    const int saved = errno;  // a signal handler leaves errno as it found it
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(bell, &one, sizeof one);
    errno = saved;
}

void sleep_until(clock::time_point deadline) {
    if (!heard) return rest_a_millisecond();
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

void listen_to_the_bell() { heard = bell >= 0; }

bool listening() { return heard; }

}  // namespace wakeup
