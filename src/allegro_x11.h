// SPDX-License-Identifier: GPL-3.0-or-later
// The one door to what Allegro 4.4's X11 driver keeps to itself: its record
// of the window (`_xwin`), its redraw and input hooks, its X lock, its own
// idea of the pointer.  The library exports these names but promises
// nothing about them, so they are looked up when the game runs, not linked:
// a library built without one of them, or with a record laid out otherwise,
// still starts the game, in the plain 640x480 window (take_hold says why).
// No other file of the game includes the library's private headers or
// names a private symbol.
#ifndef QUARVELIN_ALLEGRO_X11_H
#define QUARVELIN_ALLEGRO_X11_H

#include <X11/Xlib.h>

#include <cstddef>

namespace allegro_x11 {

// Finds the private parts and checks that they are the ones this game was
// built against (the library's version, its X11 system driver, every name,
// and the record's size as the library itself gives it).  Null when they
// are; else why not, in a few words for the one line on the error output.
// Call once Allegro's system driver runs; asking again gives the same answer.
const char* take_hold();
bool held();

// Allegro's windows and picture as its record holds them (take_hold first).
struct window_parts {
    Display* display = nullptr;
    int screen = 0;
    Window drawing = None;  // the window Allegro draws the picture in
    Window managed = None;  // its parent, the window a window manager manages
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    const XImage* picture = nullptr;  // the 640x480 screen, in the game's memory
    bool shared_memory = false;       // the X server offers MIT-SHM
};
window_parts window();

// Whether the record holds a window of w x h as opened by Allegro's X11
// graphics driver: a record read wrong shows here before anything is
// changed.  Its X calls run under an error handler, so a wrong window id
// gives "no", not the end of the game.
bool window_open_as_expected(int w, int h);

// The window's name and class, through the library, so that its record
// and its inner window carry them too.
void set_window_name(const char* name, const char* group);

// Allegro's X lock, held while it lives.  Allegro's background thread
// holds it while it reads events and calls the input hook; the drawing
// functions hold it while they call the redraw hook.
class x_lock {
public:
    x_lock();
    ~x_lock();
    x_lock(const x_lock&) = delete;
    x_lock& operator=(const x_lock&) = delete;

private:
    const bool taken_;  // the lock was known when it was asked for
};

// What the game puts in the driver's place while it enlarges the picture.
struct hooks {
    void (*redraw)(int x, int y, int w, int h);  // after Allegro drew on its screen
    void (*input)();                             // Allegro's input pass (see read_input)
    bool (*sort_event)(XEvent& event);           // as Xlib reads an event; false takes it out
    const int* event_types;                      // the events sort_event is shown
    std::size_t event_type_count;
};
// Both with the X lock held.  Allegro's own solid drawing straight onto the
// window is turned off while the hooks are in: everything goes through the
// picture.
void install_hooks(const hooks& ours);
void remove_hooks();

// Allegro's own input pass, for the input hook to call.  Its relative mouse
// mode (for a while after the mouse is placed) would warp X's pointer to
// where it believes the pointer is, in window pixels: wrong in an enlarged
// window.  The game never reads the mouse's steps, so the mode is left off.
void read_input();

// Allegro's pointer as its driver last had it, in picture coordinates.
struct pointer_state {
    int x = 0, y = 0;
    int buttons = 0;
};
pointer_state pointer();
// Tells Allegro's mouse where X has the pointer: outside the window, or at
// (x, y) of the picture with the buttons it had.
void pointer_outside();
void pointer_at(int x, int y);

// ---------------------------------------------------------------------------
// Allegro's background thread, and its timers.

// Before allegro_init: the game's own background thread (background.h)
// takes the place of Allegro's, once the library is found to be the build
// it was written for.  Null when it did; else why not, and Allegro's own
// thread runs as ever.
const char* take_over_background();
bool background_taken();

// The game thread, before it sleeps: what it drew is sent to the X server
// (Allegro's own thread sent it with every pass), and events it read off
// the connection meanwhile go to the background thread, since the
// connection no longer wakes it for them.
void send_drawing();

// The timers running now that the library started for itself, for the
// game to learn which are which (see library_timers.h).  Up to `most`;
// none when the timer list cannot be read.
using timer_proc = void (*)();
int library_timers_running(timer_proc* into, int most);

}  // namespace allegro_x11

#endif
