// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own background thread, in the place of Allegro's.  Allegro's
// wakes every millisecond and, every tenth, runs its passes: the X
// driver's (an XSync, a round trip to the X server, then the events) and
// the sound driver's (the next piece of mixed sound).  This one sleeps on
// the X connection and a bell of its own: the X pass runs when the server
// has sent something or the game asks for it, the sound passes every
// 10 ms while something sounds, and nothing runs while nothing happens.
//
// The functions below are what Allegro's background manager offers the
// library; allegro_x11 puts them in its place (see take_over_background).
#ifndef QUARVELIN_BACKGROUND_H
#define QUARVELIN_BACKGROUND_H

#include <chrono>

struct pollfd;

namespace background {

using pass = void (*)(int threaded);

// Allegro's background manager, as the library calls it.
int start();
bool running();
void stop();
int add_pass(pass p);  // the first pass added is the X driver's
int remove_pass(pass p);
void hold_passes();  // no pass runs until as many let_passes_run
void let_passes_run();
int passes_held();

// What the thread needs to know of the X side, read only under the lock
// the passes run under (the display is closed only once the X pass has
// been removed).
struct x_side {
    int (*connection)();         // the X connection's file descriptor, or -1
    bool (*events_waiting)();    // events read off the connection, not yet handled
    bool (*relative_pointer)();  // the driver counts the mouse's steps by passes
};
void know_x(const x_side& x);

// A pass of the X driver as soon as the thread can (any thread, and signal
// handlers).
void kick();

// Something else to do after each X pass, on this thread (the hand-on of a
// caught signal).
void after_each_x_pass(void (*chore)());

// Whether the sound driver's passes are needed every 10 ms: true while the
// game plays something (see sound_activity.h); else they come every 70 ms,
// four at a time.  Unset, they run every 10 ms.
void sound_passes_needed_when(bool (*sounding)());
// A sound pass now, and every 10 ms again: the game has just started a
// sound (any thread).
void hurry_sound();

// Doors the thread sleeps on beside the X connection, and what it does
// when one opens or the time it names comes (the gamepad's device and the
// folder it appears in).  Called on the thread, outside the passes' lock.
struct other_doors {
    int (*fill)(pollfd* doors, int room);            // the doors now
    std::chrono::steady_clock::time_point (*due)();  // when to serve anyway
    // What the doors said (revents set); true when the game has something
    // to take: the game is woken then.
    bool (*serve)(const pollfd* doors, int count, std::chrono::steady_clock::time_point now);
};
void watch_also(const other_doors& doors);

}  // namespace background

#endif
