// SPDX-License-Identifier: GPL-3.0-or-later
// The window's events as Xlib reads them, sorted before Allegro sees them:
// the fullscreen keys (F11, Alt+Enter) taken out with their releases and
// auto-repeats, pointer positions moved into picture coordinates, and what
// the window manager and the X server ask for (a repaint, a new size, a
// new parent) noted as requests to carry out once the reading is done.
// Plain logic over XEvent records: it calls no X function, so sequences of
// events can be played through it in a test.
#ifndef QUARVELIN_WINDOW_INPUT_H
#define QUARVELIN_WINDOW_INPUT_H

#include "picture_fit.h"

#include <X11/Xlib.h>

namespace window_input {

// The game's two windows: the one Allegro draws in and the managed one
// around it.
struct our_windows {
    Window drawing = None;
    Window managed = None;
    bool hold(Window w) const { return w != None && (w == drawing || w == managed); }
};

// The keycodes of the fullscreen keys on this keyboard.
struct toggle_keys {
    KeyCode f11 = 0;
    KeyCode enter = 0;
    KeyCode keypad_enter = 0;
};

// What events asked for, to be carried out outside Xlib's reading.
struct requests {
    bool toggle = false;         // F11 or Alt+Enter pressed
    bool repaint = false;        // part of the window was exposed
    bool pointer_check = false;  // where the pointer is in the window is to be asked anew
    bool reparented = false;     // a window manager came or went
    bool configured = false;     // the managed window was moved or resized...
    int configured_w = 0, configured_h = 0;  // ...to this size
};

// The picture's layout in the window, and where Allegro has the pointer
// now (in picture coordinates), as sorting needs them.
struct view {
    picture_fit::layout fit;
    int pointer_x = 0, pointer_y = 0;
};

class event_sorter {
public:
    event_sorter() = default;
    event_sorter(our_windows windows, toggle_keys keys) : windows_(windows), keys_(keys) {}

    // False for an event the game is not to see.  Pointer positions in the
    // game's windows are changed in place into picture coordinates.
    bool sort(XEvent& event, const view& now);

    // The requests noted since the last call, which are forgotten.
    requests take_requests();

private:
    bool is_toggle_key(const XKeyEvent& key);
    void note_crossing(XCrossingEvent& crossing, const view& now);
    void forget_held_toggle_key() { held_ = 0; }

    our_windows windows_;
    toggle_keys keys_;
    requests asked_;
    KeyCode held_ = 0;  // a toggle key down: its release and repeats are taken out too
    KeyCode released_ = 0;
    Time released_at_ = 0;
};

}  // namespace window_input

#endif
