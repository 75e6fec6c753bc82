// SPDX-License-Identifier: GPL-3.0-or-later
// The enlarged picture, put together.  Allegro's X11 window keeps its own
// 640x480 `screen`, and tells a hook of its driver every rectangle that
// changed; the picture (picture.cpp) enlarges that rectangle and puts it
// on the window.  The window's events are sorted as Xlib reads them
// (window_input.cpp): pointer positions moved into picture coordinates, so
// Allegro's mouse, its pointer and the dialogs work in 640x480 as they
// always did, and the fullscreen keys taken out, so that the game never
// sees them.  What the events ask for is carried out on Allegro's input
// pass, where the window (game_window.cpp) follows the player and the
// window manager.
//
// All of it leans on Allegro 4.4.3's X11 driver through allegro_x11.cpp;
// with any other library, or a display it cannot serve, the window stays
// 640x480 and one line on the error output says why.
#include "display.h"

#include "allegro_x11.h"
#include "game_window.h"
#include "memory_probe.h"
#include "picture.h"
#include "picture_fit.h"
#include "settings_file.h"
#include "window_input.h"

#include <allegro.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace display {

namespace {

using picture_fit::PICTURE_H;
using picture_fit::PICTURE_W;

// ---------------------------------------------------------------------------
// The [display] section of the settings file.

constexpr const char* kSection = "display";
constexpr const char* kAutomatic = "auto";
constexpr const char* kWindowMode = "window";
constexpr const char* kFullscreenMode = "fullscreen";

// The scale the settings file asks for, kept to be written back unchanged
// (a --scale given for one run is not remembered).
int file_scale = 0;

void note_bad_setting(const char* key, const char* value, const char* fallback) {
    std::fprintf(stderr, "quarvelin: settings: [%s] %s = %s is not allowed; using %s\n", kSection, key,
                 value, fallback);
}

int scale_setting() {
    const char* text = get_config_string(kSection, "scale", kAutomatic);
    if (std::strcmp(text, kAutomatic) == 0) return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && value >= picture_fit::MIN_SCALE &&
        value <= picture_fit::MAX_CHOSEN_SCALE)
        return static_cast<int>(value);
    note_bad_setting("scale", text, kAutomatic);
    return 0;
}

bool fullscreen_setting() {
    const char* text = get_config_string(kSection, "mode", kWindowMode);
    if (std::strcmp(text, kFullscreenMode) == 0) return true;
    if (std::strcmp(text, kWindowMode) != 0) note_bad_setting("mode", text, kWindowMode);
    return false;
}

// ---------------------------------------------------------------------------
// The takeover.

struct takeover {
    bool active = false;
    window_input::event_sorter events;
    // Asked by an event or a new layout, and done once Allegro has handled
    // every event read so far.
    bool pointer_check_pending = false;
    unsigned layouts_seen = 0;
};

takeover state;

// The events whose reading is watched.
constexpr int kWatchedEvents[] = {KeyPress,    KeyRelease,      ButtonPress,    ButtonRelease,
                                  MotionNotify, EnterNotify,    LeaveNotify,    FocusOut,
                                  Expose,       ConfigureNotify, ReparentNotify};

Display* x_display() { return allegro_x11::window().display; }

// Tells the settings file what to save of the display, whenever the mode
// changes: the settings may be saved from another thread, which must not
// look at the takeover's state.
void note_mode() { remember_display_mode({file_scale, is_fullscreen()}); }

bool sort_event(XEvent& event) {
    const allegro_x11::pointer_state pointer = allegro_x11::pointer();
    return state.events.sort(event, {picture::fit(), pointer.x, pointer.y});
}

// After crossing events (which, sent while a window manager moves, resizes
// or frames the window, can leave Allegro believing the pointer outside it)
// Allegro is told where X has the pointer now.
void follow_the_pointer() {
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(x_display(), allegro_x11::window().drawing, &root, &child, &root_x, &root_y, &x, &y,
                       &buttons))
        return;
    if (x < 0 || y < 0 || x >= picture::window_w() || y >= picture::window_h()) {
        allegro_x11::pointer_outside();
        return;
    }
    allegro_x11::pointer_at(picture_fit::picture_x(picture::fit(), x), picture_fit::picture_y(picture::fit(), y));
}

// What events asked for, done outside Xlib's reading.
void carry_out_requests() {
    const window_input::requests asked = state.events.take_requests();
    bool repaint = asked.repaint;
    if (asked.toggle) game_window::toggle_fullscreen();
    if (asked.configured) {
        game_window::window_manager_answered();
        if (asked.configured_w > 0 && (asked.configured_w != picture::window_w() ||
                                       asked.configured_h != picture::window_h())) {
            picture::lay_out(asked.configured_w, asked.configured_h);
            repaint = false;
        }
    }
    if (asked.reparented) game_window::follow_the_window_manager();
    if (repaint) picture::repaint_window();
    game_window::keep_on_its_monitor();
    if (asked.pointer_check || picture::layouts_made() != state.layouts_seen) {
        state.layouts_seen = picture::layouts_made();
        state.pointer_check_pending = true;
    }
    // Once Allegro has handled every crossing event read so far.
    if (state.pointer_check_pending && XEventsQueued(x_display(), QueuedAlready) == 0) {
        state.pointer_check_pending = false;
        follow_the_pointer();
    }
}

// Allegro's input handler, called on its background thread.
void handle_input() {
    allegro_x11::read_input();
    carry_out_requests();
}

window_input::toggle_keys keys_of_this_keyboard() {
    return {XKeysymToKeycode(x_display(), XK_F11), XKeysymToKeycode(x_display(), XK_Return),
            XKeysymToKeycode(x_display(), XK_KP_Enter)};
}

void say_picture_stays(const char* why) {
    std::fprintf(stderr, "quarvelin: the picture stays at 640x480: %s\n", why);
}

// Why the picture cannot be enlarged on this display, or null.
const char* why_not_enlarged() {
    const allegro_x11::window_parts window = allegro_x11::window();
    if (!window.visual || window.visual->c_class != TrueColor || window.picture->bits_per_pixel != 32)
        return "the display is not 32-bit TrueColor";
    if (!window.shared_memory) return "the display offers no shared memory (MIT-SHM)";
    return nullptr;
}

constexpr const char* kNoSharedMemory = "no shared memory for the enlarged picture";

// Where the takeover cannot work, and why, or null.
const char* why_not_taken_over() {
    if (!allegro_x11::window_open_as_expected(PICTURE_W, PICTURE_H))
        return "the Allegro library's X11 window is not laid out as the game expects";
    if (const char* why = why_not_enlarged()) return why;
    if (!picture::start()) return kNoSharedMemory;
    return nullptr;
}

}  // namespace

choice saved_choice() {
    choice c;
    file_scale = scale_setting();
    c.scale = file_scale;
    c.fullscreen = fullscreen_setting();
    note_mode();
    return c;
}

std::vector<settings_file::entry> choice_entries(const choice& shown) {
    return {{kSection, "scale", shown.scale > 0 ? std::to_string(shown.scale) : kAutomatic},
            {kSection, "mode", shown.fullscreen ? kFullscreenMode : kWindowMode}};
}

void name_the_window(const icon& game_icon) {
    // Allegro makes its (unmapped) window when it starts; a library other
    // than the one relied on leaves it as it is, and take_over_window says so.
    if (allegro_x11::take_hold() || !allegro_x11::window().display || allegro_x11::window().managed == None) return;
    const allegro_x11::x_lock lock;
    game_window::name_and_icon(game_icon.cardinals, game_icon.count);
}

bool take_over_window(const choice& wanted) {
    if (const char* why = allegro_x11::take_hold()) {
        say_picture_stays(why);
        return true;
    }
    const allegro_x11::x_lock lock;
    if (const char* why = why_not_taken_over()) {
        // A segment the system refuses leaves the game playable at 640x480;
        // one that memory is short for leaves it nothing to play with.
        if (why == kNoSharedMemory && memory_is_short()) return false;
        say_picture_stays(why);
        return true;
    }
    const allegro_x11::window_parts window = allegro_x11::window();
    state.events = window_input::event_sorter({window.drawing, window.managed}, keys_of_this_keyboard());
    static constexpr allegro_x11::hooks ours{picture::present, handle_input, sort_event, kWatchedEvents,
                                             std::size(kWatchedEvents)};
    allegro_x11::install_hooks(ours);
    state.active = true;
    game_window::open(wanted.scale, wanted.fullscreen, note_mode);
    XFlush(x_display());
    return true;
}

bool is_fullscreen() { return state.active && game_window::is_fullscreen(); }

void give_back_window() {
    if (!state.active || !x_display()) return;
    const allegro_x11::x_lock lock;
    state.active = false;
    allegro_x11::remove_hooks();
    picture::stop();
}

}  // namespace display

void remember_display_mode(const display::choice& shown) {
    keep_settings("display", display::choice_entries(shown), kept_as::shown);
}
