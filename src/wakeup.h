// SPDX-License-Identifier: GPL-3.0-or-later
// How the game thread waits: asleep until something happens.  Whatever can
// change what the game does rings its bell: the background thread after
// each pass over the X events (keys, the mouse, the close button, the
// focus), and the signal handlers.  A wait also ends at its deadline (the
// next fall step or second of a level, a pause's end), so the game wakes
// for what it has to do and for nothing else.
//
// With an Allegro library whose background thread the game could not
// replace, nothing rings on input, and every wait is a millisecond's rest,
// as the game always polled.
#ifndef QUARVELIN_WAKEUP_H
#define QUARVELIN_WAKEUP_H

#include <chrono>

namespace wakeup {

using clock = std::chrono::steady_clock;

// Opens the bell.  Once, at start-up, before any thread can ring it.
void set_up();

// Makes the game thread's wait return, or its next one.  Safe on any
// thread and in a signal handler.
void ring();

// The game thread: sleeps until the bell rings or `deadline` has come,
// and returns at once when the bell rang since the last wait.  The callers
// loop on what they wait for, so an early return costs one look.
void sleep_until(clock::time_point deadline);
void sleep_until_rung();

// Allegro's readkey, asleep until a key comes (Allegro's own polls every
// millisecond).
int read_key();

// Sleeps until the next retrace of the picture, on a 70 Hz clock as
// Allegro's windowed drivers count retraces.  The bell does not cut it.
void wait_for_retrace();

// What the game thread does around each sleep: before it (drawing sent to
// the X server, the library's own timers taken out) and on waking (what
// those timers did, done when it is due).
struct chores {
    void (*before_sleeping)();
    void (*after_waking)();
};
void do_chores(const chores& around_each_sleep);

// Whether the bell is heard: set once the game's own background thread
// rings it.  Until then every wait is a millisecond's rest.
void listen_to_the_bell();
bool listening();

}  // namespace wakeup

#endif
