// SPDX-License-Identifier: GPL-3.0-or-later
// Two timers Allegro starts for itself: the pointer's, which looks every
// 10 ms whether the mouse moved while the pointer is shown, and the GUI's
// double-click watch, every 20 ms while a dialog runs.  Between them they
// would wake the game 150 times a second on a screen nobody touches.  The
// game learns which they are as they start and takes them out while its
// thread sleeps: the background thread wakes it for every mouse event, and
// on waking it redraws the pointer itself and puts the timers back, so
// that they run as Allegro made them while the game is busy (a button or
// a slider followed while held).  The double-click watch stays in for
// half a second after a button changed, which is all a double click
// takes, and a dialog then looks again every 20 ms.
//
// Where the library's timer list cannot be read, both run as ever.
#ifndef QUARVELIN_LIBRARY_TIMERS_H
#define QUARVELIN_LIBRARY_TIMERS_H

#include <allegro.h>

#include <chrono>

namespace library_timers {

// show_mouse and init_dialog, learning the timer each starts.
void show_pointer(BITMAP* where);
DIALOG_PLAYER* start_dialog(DIALOG* dialog, int focus_obj);

// The mouse driver reported a button change (any thread): a double click
// may be under way, whether or not the game was asleep to see it.
void button_changed();

// Before the game thread sleeps: the timers out of the library's list.
void take_out();
// After it wakes: the pointer redrawn if it moved, and the timers back.
void put_back();
// Whether a double click may be under way: a dialog waiting to tell one
// reads no key until it knows.
bool double_click_may_be_under_way();
// How long a dialog may sleep: while a double click may be under way, no
// longer than the watch's step; else without end.
std::chrono::steady_clock::time_point next_look();

}  // namespace library_timers

#endif
