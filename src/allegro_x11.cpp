// SPDX-License-Identifier: GPL-3.0-or-later
// Allegro's private X11 parts, looked up by name when the game runs (see
// allegro_x11.h).  Everything here leans on Allegro 4.4.3's X11 driver as
// its headers lay it out; the checks in take_hold stand between the game
// and any other build.
#include "allegro_x11.h"

#include "background.h"
#include "x_error_guard.h"

#include <allegro.h>
#include <xalleg.h>  // the record, the hooks; with aintern.h and aintunix.h

#include <X11/Xlibint.h>  // XESetWireToEvent's wire events
#undef min  // Xlibint's, which the standard headers no longer need
#undef max

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#ifndef ALLEGRO_MULTITHREADED
#error "the X lock below is the one of Allegro's multithreaded builds"
#endif

namespace allegro_x11 {

namespace {

using redrawer = void (*)(int, int, int, int);
using input_handler = void (*)();
using mouse_interrupt = void (*)(int, int, int, int, int);
using event_converter = Bool (*)(Display*, XEvent*, xEvent*);

// Where each private name lives in the library loaded.
struct private_parts {
    _xwin_type* record = nullptr;                      // _xwin
    redrawer* window_redrawer = nullptr;               // _xwin_window_redrawer
    input_handler* input_hook = nullptr;               // _xwin_input_handler
    void (*handle_input)() = nullptr;                  // _xwin_private_handle_input
    mouse_interrupt* on_mouse = nullptr;               // _xwin_mouse_interrupt
    void (*lock_mutex)(void*) = nullptr;               // _unix_lock_mutex
    void (*unlock_mutex)(void*) = nullptr;             // _unix_unlock_mutex
    void (*name_window)(const char*, const char*) = nullptr;  // xwin_set_window_name
    int* mouse_on = nullptr;                           // _mouse_on
    int* mouse_x = nullptr;                            // _mouse_x
    int* mouse_y = nullptr;                            // _mouse_y
    int* mouse_b = nullptr;                            // _mouse_b
};

private_parts parts;
const char* hold_refused = nullptr;
bool hold_asked = false;
// The X11 driver's record and lock, for the background thread to watch
// the connection and the game thread to send its drawing.  Without them
// the thread runs the X pass every 10 ms as Allegro's did, and wakes the
// game after each.
bool x_record_known = false;
// Whether x_lock has the lock to take: known before the background thread
// starts, or once take_hold has found the parts; read on every thread.
std::atomic<bool> lock_known{false};

// What install_hooks replaced, put back by remove_hooks.
struct replaced {
    bool installed = false;
    redrawer redraw = nullptr;
    input_handler input = nullptr;
    void (*drawing_mode)() = nullptr;
    event_converter converters[LASTEvent] = {};
    hooks ours{};
};
replaced before;

// ---------------------------------------------------------------------------
// Finding the parts.

// The name's address in the library, or null.  `missing` keeps the first
// name not found, for the line that says why.  A name found before stays
// as it is: the background thread reads the ones it was given.
template <class T>
void look_up(const char* name, T& into, const char*& missing) {
    if (into) return;
    void* address = dlsym(RTLD_DEFAULT, name);
    if (!address && !missing) missing = name;
    into = reinterpret_cast<T>(address);
}

const char* first_missing_name() {
    const char* missing = nullptr;
    look_up("_xwin", parts.record, missing);
    look_up("_xwin_window_redrawer", parts.window_redrawer, missing);
    look_up("_xwin_input_handler", parts.input_hook, missing);
    look_up("_xwin_private_handle_input", parts.handle_input, missing);
    look_up("_xwin_mouse_interrupt", parts.on_mouse, missing);
    look_up("_unix_lock_mutex", parts.lock_mutex, missing);
    look_up("_unix_unlock_mutex", parts.unlock_mutex, missing);
    look_up("xwin_set_window_name", parts.name_window, missing);
    look_up("_mouse_on", parts.mouse_on, missing);
    look_up("_mouse_x", parts.mouse_x, missing);
    look_up("_mouse_y", parts.mouse_y, missing);
    look_up("_mouse_b", parts.mouse_b, missing);
    return missing;
}

// The size the library's own symbol table gives the object at `address`:
// a library built with other options (or another version) lays its
// records out otherwise.
bool has_the_size_built_for(const void* address, std::size_t size) {
    Dl_info info;
    ElfW(Sym)* symbol = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) || !symbol) return false;
    return symbol->st_size == size;
}

bool record_has_the_size_built_for() { return has_the_size_built_for(parts.record, sizeof(_xwin_type)); }

// Allegro's identification string begins with the version it was built as.
bool library_version_is_the_one_relied_on() {
    static const char expected[] = "Allegro " ALLEGRO_VERSION_STR ",";
    return std::strncmp(allegro_id, expected, sizeof expected - 1) == 0;
}

bool library_is_the_one_relied_on() {
    return library_version_is_the_one_relied_on() && system_driver && system_driver->id == SYSTEM_XWINDOWS;
}

const char* why_not_held() {
    if (!library_is_the_one_relied_on())
        return "the Allegro library is not the " ALLEGRO_VERSION_STR " build whose X11 window the game enlarges";
    if (const char* missing = first_missing_name()) {
        static char why[160];
        std::snprintf(why, sizeof why, "the Allegro library has no %s, which the game enlarges through", missing);
        return why;
    }
    if (!record_has_the_size_built_for()) return "the Allegro library's X11 window is not laid out as the game expects";
    return nullptr;
}

_xwin_type& record() { return *parts.record; }

// ---------------------------------------------------------------------------
// The hooks.

Bool on_event_read(Display* d, XEvent* event, xEvent* wire) {
    const event_converter original = before.converters[wire->u.u.type & 0x7f];
    const Bool keep = original(d, event, wire);
    if (!keep || !before.installed) return keep;
    return before.ours.sort_event(*event) ? True : False;
}

// Allegro would draw solid lines and fills straight onto the window, at
// 640x480; everything goes through the picture instead.
void draw_through_the_picture() { record().drawing_mode_ok = FALSE; }

}  // namespace

const char* take_hold() {
    if (!hold_asked) {
        hold_asked = true;
        hold_refused = why_not_held();
        if (!hold_refused) lock_known.store(true);
    }
    return hold_refused;
}

bool held() { return hold_asked && !hold_refused; }

window_parts window() {
    window_parts w;
    if (!held()) return w;
    const _xwin_type& r = record();
    w.display = r.display;
    w.screen = r.screen;
    w.drawing = r.window;
    w.managed = r.wm_window;
    w.visual = r.visual;
    w.depth = r.window_depth;
    w.gc = r.gc;
    w.picture = r.ximage;
    w.shared_memory = r.use_shm != 0;
    return w;
}

bool window_open_as_expected(int w, int h) {
    if (!held() || !gfx_driver || gfx_driver->id != GFX_XWINDOWS) return false;
    const _xwin_type& r = record();
    if (!r.display || r.window == None || r.wm_window == None || !r.ximage || r.screen_width != w ||
        r.screen_height != h)
        return false;
    const x_error_guard guard(r.display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(r.display, r.wm_window, &attributes) && attributes.width == w &&
           attributes.height == h;
}

void set_window_name(const char* name, const char* group) {
    if (held()) parts.name_window(name, group);
}

// As the library's XLOCK and XUNLOCK do.
x_lock::x_lock() : taken_(lock_known.load()) {
    if (!taken_) return;
    if (record().mutex) parts.lock_mutex(record().mutex);
    record().lock_count++;
}

x_lock::~x_lock() {
    if (!taken_) return;
    // The count goes down while the lock is still held (the library's
    // XUNLOCK lowers it after letting go, a race of its own).
    record().lock_count--;
    if (record().mutex) parts.unlock_mutex(record().mutex);
}

void install_hooks(const hooks& ours) {
    if (!held() || before.installed) return;
    before.ours = ours;
    for (std::size_t i = 0; i < ours.event_type_count; i++) {
        const int type = ours.event_types[i];
        before.converters[type] = XESetWireToEvent(record().display, type, on_event_read);
    }
    before.redraw = *parts.window_redrawer;
    before.input = *parts.input_hook;
    before.drawing_mode = gfx_driver->drawing_mode;
    *parts.window_redrawer = ours.redraw;
    *parts.input_hook = ours.input;
    gfx_driver->drawing_mode = draw_through_the_picture;
    draw_through_the_picture();
    before.installed = true;
}

void remove_hooks() {
    if (!before.installed) return;
    before.installed = false;
    for (std::size_t i = 0; i < before.ours.event_type_count; i++) {
        const int type = before.ours.event_types[i];
        XESetWireToEvent(record().display, type, before.converters[type]);
    }
    *parts.window_redrawer = before.redraw;
    *parts.input_hook = before.input;
    gfx_driver->drawing_mode = before.drawing_mode;
    if (gfx_driver->drawing_mode) gfx_driver->drawing_mode();
}

void read_input() {
    record().mouse_warped = 0;
    parts.handle_input();
}

pointer_state pointer() {
    pointer_state p;
    if (!held()) return p;
    p.x = *parts.mouse_x;
    p.y = *parts.mouse_y;
    p.buttons = *parts.mouse_b;
    return p;
}

void pointer_outside() { *parts.mouse_on = 0; }

void pointer_at(int x, int y) {
    *parts.mouse_on = 1;
    if (*parts.on_mouse) (*parts.on_mouse)(x - *parts.mouse_x, y - *parts.mouse_y, 0, 0, *parts.mouse_b);
}

// ---------------------------------------------------------------------------
// The background thread.  Allegro's X11 system driver starts the thread of
// `_bg_man_pthreads` when allegro_init runs, hands it its X pass first,
// the sound driver's later, takes the X pass back before it closes the
// display and stops the thread last.  The game puts its own functions in
// that manager's place before then, so that the library goes through all
// of it with the game's thread.

namespace {

bg_manager* library_manager = nullptr;  // _bg_man_pthreads
TIMER_QUEUE* timer_list = nullptr;      // _timer_queue
bool background_is_ours = false;

const char* first_name_missing_for_the_background() {
    const char* missing = nullptr;
    look_up("_bg_man_pthreads", library_manager, missing);
    look_up("_timer_queue", timer_list, missing);
    return missing;
}

bool x_record_found() {
    const char* missing = nullptr;
    look_up("_xwin", parts.record, missing);
    look_up("_unix_lock_mutex", parts.lock_mutex, missing);
    look_up("_unix_unlock_mutex", parts.unlock_mutex, missing);
    return !missing && record_has_the_size_built_for();
}

const char* why_background_stays() {
    if (!library_version_is_the_one_relied_on())
        return "the Allegro library is not the " ALLEGRO_VERSION_STR " build whose background thread the game replaces";
    if (const char* missing = first_name_missing_for_the_background()) {
        static char why[160];
        std::snprintf(why, sizeof why, "the Allegro library has no %s, which the game sleeps through", missing);
        return why;
    }
    if (!has_the_size_built_for(library_manager, sizeof(bg_manager)) ||
        !has_the_size_built_for(timer_list, sizeof(TIMER_QUEUE) * MAX_TIMERS))
        return "the Allegro library's background thread is not laid out as the game expects";
    if (!library_manager->multi_threaded) return "the Allegro library runs without threads";
    return nullptr;
}

int x_connection() {
    const Display* display = record().display;
    return display ? ConnectionNumber(display) : -1;
}

bool x_events_waiting() {
    const x_lock lock;
    Display* display = record().display;
    return display && XEventsQueued(display, QueuedAlready) > 0;
}

// The driver leaves the mode in which it counts the mouse's steps after a
// number of passes, not of milliseconds.
bool pointer_counted_by_passes() { return record().mouse_warped != 0; }

void stop_background() { background::stop(); }
void let_background_passes_run() { background::let_passes_run(); }
void hold_background_passes() { background::hold_passes(); }

// Where a timer's function lives: the game's own are not the library's.
// (The timer list itself is the library's: names the game links to may be
// copies in the game's own memory.)
bool lies_in_the_library(const void* code) {
    Dl_info in_code, in_library;
    return dladdr(code, &in_code) && dladdr(timer_list, &in_library) && in_code.dli_fbase == in_library.dli_fbase;
}

}  // namespace

const char* take_over_background() {
    if (background_is_ours) return nullptr;
    if (const char* why = why_background_stays()) return why;
    x_record_known = x_record_found();
    if (x_record_known) lock_known.store(true);
    if (x_record_known) background::know_x({x_connection, x_events_waiting, pointer_counted_by_passes});
    library_manager->init = background::start;
    library_manager->exit = stop_background;
    library_manager->register_func = background::add_pass;
    library_manager->unregister_func = background::remove_pass;
    library_manager->enable_interrupts = let_background_passes_run;
    library_manager->disable_interrupts = hold_background_passes;
    library_manager->interrupts_disabled = background::passes_held;
    background_is_ours = true;
    return nullptr;
}

bool background_taken() { return background_is_ours; }

void send_drawing() {
    if (!background_is_ours || !x_record_known) return;
    const x_lock lock;
    Display* display = record().display;
    if (!display) return;
    XFlush(display);
    if (XEventsQueued(display, QueuedAlready) > 0) background::kick();
}

int library_timers_running(timer_proc* into, int most) {
    if (!background_is_ours) return 0;
    int found = 0;
    for (int i = 0; i < MAX_TIMERS && found < most; i++) {
        const TIMER_QUEUE& t = timer_list[i];
        if (t.proc && t.speed > 0 && lies_in_the_library(reinterpret_cast<const void*>(t.proc)))
            into[found++] = t.proc;
    }
    return found;
}

}  // namespace allegro_x11
