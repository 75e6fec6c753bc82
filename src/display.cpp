// SPDX-License-Identifier: GPL-3.0-or-later
// The enlarged picture.  Allegro's X11 window keeps its own 640x480
// `screen`, and tells a hook of its driver every rectangle that changed;
// the hook here enlarges that rectangle into a shared-memory image of ours
// and puts it on the window at its place.  Pointer events are moved into
// picture coordinates as Xlib reads them, so Allegro's mouse, its pointer
// and the dialogs work in 640x480 as they always did, and the fullscreen
// keys are taken out there too, so that the game never sees them.
//
// This leans on the internals of Allegro 4.4.3's X11 driver (xalleg.h:
// the `_xwin` record, the redraw and input hooks); with any other library,
// or a display it cannot serve, the window stays 640x480 and one line on
// the error output says why.
#include "display.h"
#include "memory_probe.h"

#include "monitors.h"
#include "picture_fit.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/Xlibint.h>  // XESetWireToEvent
#undef min  // Xlibint's, which the standard headers above no longer need
#undef max
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>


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
// What the takeover changes, and what it is asked to do.

using event_converter = Bool (*)(Display*, XEvent*, xEvent*);

// Our enlarged copy of the picture, which the X server reads from shared
// memory.
struct enlarged_picture {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    int factor = 0;
};

// A window just placed is watched until it shows whole on its monitor:
// a window manager or compositor may put it partly outside.
struct placement_watch {
    bool active = false;
    bool moved_back = false;  // once; if it stays outside, the move was refused
    bool configured = false;  // the window manager has answered since
    std::chrono::steady_clock::time_point since;  // the placement, or the move back
    std::chrono::steady_clock::time_point next_look;
};

struct takeover {
    bool active = false;
    bool fullscreen = false;
    bool fullscreen_by_manager = false;  // asked of the window manager, which covers the monitor
    int windowed_factor = 1;
    picture_fit::layout fit;
    int window_w = PICTURE_W, window_h = PICTURE_H;  // the managed window's size
    XRectangle windowed_place{};                     // where fullscreen came from
    monitors::area home;                             // the usable part of the window's monitor
    placement_watch placement;
    enlarged_picture enlarged;

    // Seen while Xlib reads events, carried out by the input handler.
    bool toggle_asked = false;
    bool repaint_asked = false;
    bool pointer_check_asked = false;
    bool reparented = false;  // a window manager came or went
    int configured_w = 0, configured_h = 0;  // a new size of the managed window

    KeyCode toggle_key = 0, enter_key = 0, keypad_enter_key = 0;
    KeyCode held_toggle_key = 0;    // its release is taken out too
    KeyCode released_toggle_key = 0;
    Time toggle_key_released_at = 0;

    event_converter original_converters[LASTEvent] = {};
    void (*original_redrawer)(int, int, int, int) = nullptr;
    void (*original_input_handler)() = nullptr;
    void (*original_drawing_mode)() = nullptr;
};

takeover state;

// Tells the settings file what to save of the display, whenever the mode
// changes: the settings may be saved from another thread, which must not
// look at the takeover's state.
void note_mode() { remember_display_mode({file_scale, is_fullscreen()}); }

// The events whose reading is watched.
constexpr int kWatchedEvents[] = {KeyPress,    KeyRelease,      ButtonPress,    ButtonRelease,
                                  MotionNotify, EnterNotify,    LeaveNotify,    FocusOut,
                                  Expose,       ConfigureNotify, ReparentNotify};

Display* x_display() { return _xwin.display; }
bool is_our_window(Window w) { return w == _xwin.window || w == _xwin.wm_window; }
Window root_window() { return DefaultRootWindow(_xwin.display); }
Atom atom(const char* name) { return XInternAtom(_xwin.display, name, False); }

// A property of 32-bit items, empty when the window has none of `type`.
std::vector<unsigned long> property_items(Window window, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_display(), window, atom(name), 0, 4096, False, type, &actual_type, &format,
                           &count, &left, &data) == Success &&
        actual_type == type && format == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

// ---------------------------------------------------------------------------
// Whether this library and display can be served.

// Allegro's identification string begins with the version it was built as.
bool library_is_the_one_relied_on() {
    static const char expected[] = "Allegro " ALLEGRO_VERSION_STR ",";
    return std::strncmp(allegro_id, expected, sizeof expected - 1) == 0 && system_driver &&
           system_driver->id == SYSTEM_XWINDOWS;
}

bool window_is_allegros_x11_window() { return gfx_driver && gfx_driver->id == GFX_XWINDOWS; }

// The `_xwin` record read as this build lays it out holds the window just
// opened: a wrong layout shows here before anything is changed.
bool window_record_is_readable() {
    if (!_xwin.display || _xwin.window == None || _xwin.wm_window == None || !_xwin.ximage ||
        _xwin.screen_width != PICTURE_W || _xwin.screen_height != PICTURE_H)
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes) &&
           attributes.width == PICTURE_W && attributes.height == PICTURE_H;
}

// Why the picture cannot be enlarged on this display, or null.
const char* why_not_enlarged() {
    if (!_xwin.visual || _xwin.visual->c_class != TrueColor || _xwin.ximage->bits_per_pixel != 32)
        return "the display is not 32-bit TrueColor";
    if (!_xwin.use_shm) return "the display offers no shared memory (MIT-SHM)";
    return nullptr;
}

// ---------------------------------------------------------------------------
// The enlarged copy.

void free_enlarged_picture() {
    enlarged_picture& e = state.enlarged;
    if (!e.image) return;
    XShmDetach(x_display(), &e.segment);
    XSync(x_display(), False);
    shmdt(e.segment.shmaddr);
    e.image->data = nullptr;  // not XDestroyImage's to free
    XDestroyImage(e.image);
    e = enlarged_picture{};
}

// The image keeps a pointer to its segment record: both live in `state`.
bool make_enlarged_picture(int factor) {
    free_enlarged_picture();
    enlarged_picture& e = state.enlarged;
    e.image = XShmCreateImage(x_display(), _xwin.visual, _xwin.window_depth, ZPixmap, nullptr, &e.segment,
                              PICTURE_W * factor, PICTURE_H * factor);
    if (!e.image) return false;
    e.segment.shmid = shmget(IPC_PRIVATE, std::size_t(e.image->bytes_per_line) * e.image->height,
                             IPC_CREAT | 0600);
    void* memory = e.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(e.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1) || e.image->bits_per_pixel != 32) {
        if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
        if (e.segment.shmid >= 0) shmctl(e.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(e.image);
        e = enlarged_picture{};
        return false;
    }
    e.segment.shmaddr = e.image->data = static_cast<char*>(memory);
    e.segment.readOnly = False;
    XShmAttach(x_display(), &e.segment);
    XSync(x_display(), False);
    // Gone for good once both sides let go of it, even if the game dies.
    shmctl(e.segment.shmid, IPC_RMID, nullptr);
    e.factor = factor;
    return true;
}

// Allegro's screen memory is written by its drawing functions on the
// game's thread without the X lock, by the library's design, while the
// enlargement reads it here, on whichever thread presents.  A frame caught
// in the middle of a drawing is presented again once the drawing is done:
// every drawing call ends in the update that presents its rectangle.  So a
// ThreadSanitizer build leaves this one read out of its race detection
// (a suppression cannot: the report may lack the reading thread's stack).
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
struct screen_memory_read {
    screen_memory_read() { __tsan_ignore_thread_begin(); }
    ~screen_memory_read() { __tsan_ignore_thread_end(); }
};
#else
struct screen_memory_read {};
#endif

// Enlarges one rectangle of Allegro's picture and puts it on the window.
// Allegro calls this (its redraw hook) after every drawing on the screen.
void present(int x, int y, int w, int h) {
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > PICTURE_W) w = PICTURE_W - x;
    if (y + h > PICTURE_H) h = PICTURE_H - y;
    if (w <= 0 || h <= 0 || !state.enlarged.image || _xwin.window == None) return;
    const XImage* from = _xwin.ximage;
    XImage* to = state.enlarged.image;
    const int k = state.enlarged.factor;
    {
        [[maybe_unused]] const screen_memory_read unlocked_by_design;
        picture_fit::scale_rectangle(reinterpret_cast<const std::uint32_t*>(from->data), from->bytes_per_line / 4,
                                     reinterpret_cast<std::uint32_t*>(to->data), to->bytes_per_line / 4, x, y, w,
                                     h, k);
    }
    XShmPutImage(x_display(), _xwin.window, _xwin.gc, to, x * k, y * k, state.fit.left + x * k,
                 state.fit.top + y * k, w * k, h * k, False);
}

// The whole window: black around the picture, and the picture.
void repaint_window() {
    const picture_fit::layout& f = state.fit;
    const int right = f.left + f.width(), bottom = f.top + f.height();
    Display* d = x_display();
    XClearArea(d, _xwin.window, 0, 0, state.window_w, f.top, False);
    XClearArea(d, _xwin.window, 0, bottom, state.window_w, state.window_h - bottom, False);
    XClearArea(d, _xwin.window, 0, f.top, f.left, f.height(), False);
    XClearArea(d, _xwin.window, right, f.top, state.window_w - right, f.height(), False);
    present(0, 0, PICTURE_W, PICTURE_H);
}

// The picture laid out anew in a managed window of w x h.  The drawing
// window inside it is made as large, so that all of it is black but the
// picture.
void lay_out(int w, int h) {
    if (w <= 0 || h <= 0) return;
    state.window_w = w;
    state.window_h = h;
    XMoveResizeWindow(x_display(), _xwin.window, 0, 0, unsigned(w), unsigned(h));
    picture_fit::layout fit = picture_fit::layout_in(w, h);
    if (fit.factor != state.enlarged.factor && !make_enlarged_picture(fit.factor)) {
        // No memory for a larger copy: the picture at its own size, centred.
        make_enlarged_picture(1);
        fit = picture_fit::layout_in(w, h, 1);
    }
    state.fit = fit;
    repaint_window();
    // Moves read before the new layout were measured against the old one.
    state.pointer_check_asked = true;
}

// ---------------------------------------------------------------------------
// The window's size, place and state.

// X errors of the calls made while it lives are let pass instead of ending
// the game (Xlib's own handler exits): a window manager's windows can be
// gone at any moment, and with them what the game asks of them.  A call
// that failed leaves its answer empty, which the callers take as "none".
class x_error_guard {
public:
    x_error_guard() : previous_((XSync(x_display(), False), XSetErrorHandler(let_pass))) {}
    ~x_error_guard() {
        XSync(x_display(), False);
        XSetErrorHandler(previous_);
    }
    x_error_guard(const x_error_guard&) = delete;
    x_error_guard& operator=(const x_error_guard&) = delete;

private:
    static int let_pass(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

void set_size_hints(int min_w, int min_h, int max_w, int max_h) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PBaseSize | (max_w > 0 ? PMaxSize : 0);
    hints->min_width = hints->base_width = min_w;
    hints->min_height = hints->base_height = min_h;
    hints->max_width = max_w;
    hints->max_height = max_h;
    XSetWMNormalHints(x_display(), _xwin.wm_window, hints);
    XFree(hints);
}

// A window of exactly w x h, as Allegro's own is.
void fix_window_size(int w, int h) { set_size_hints(w, h, w, h); }
// Fullscreen needs a window that may grow.
void let_window_grow() { set_size_hints(PICTURE_W, PICTURE_H, 0, 0); }

// The window manager's frame around the window, or the window itself
// where nothing frames it: the child of the root that holds the window.
Window outermost_window() {
    Window window = _xwin.wm_window;
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_display(), window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
}

// A window manager frames the window (a reparenting one: every one that
// offers fullscreen does).
bool window_is_framed() { return outermost_window() != _xwin.wm_window; }

// Whether a window manager is there that makes windows fullscreen when
// asked (an EWMH one).  Its windows can vanish between two calls.
bool manager_does_fullscreen() {
    const x_error_guard guard;
    if (!window_is_framed()) return false;  // gone, or unmanaging the window
    const std::vector<unsigned long> check = property_items(root_window(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    const std::vector<unsigned long> own = property_items(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (own.empty() || own[0] != check[0]) return false;  // a stale mark of a manager gone
    const Atom wanted = atom("_NET_WM_STATE_FULLSCREEN");
    for (unsigned long supported : property_items(root_window(), "_NET_SUPPORTED", XA_ATOM))
        if (supported == wanted) return true;
    return false;
}

monitors::area whole_screen() {
    Display* d = x_display();
    return {0, 0, DisplayWidth(d, _xwin.screen), DisplayHeight(d, _xwin.screen)};
}

// The part of the screen windows may use: the window manager's work area
// of the current desktop where there is one, else the whole screen.  With
// several monitors it spans them all.
monitors::area work_area() {
    const std::vector<unsigned long> work = property_items(root_window(), "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<unsigned long> desktop = property_items(root_window(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const std::size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
    if (work.size() >= at + 4 && work[at + 2] > 0 && work[at + 3] > 0)
        return {int(long(work[at])), int(long(work[at + 1])), int(work[at + 2]), int(work[at + 3])};
    return whole_screen();
}

std::vector<monitors::monitor> randr_monitors() {
    std::vector<monitors::monitor> found;
    Display* d = x_display();
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event_base, &error_base) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return found;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(d, root_window(), True, &count);
    for (int i = 0; info && i < count; i++)
        if (info[i].width > 0 && info[i].height > 0)
            found.push_back({{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0});
    if (info) XRRFreeMonitors(info);
    return found;
}

std::vector<monitors::monitor> xinerama_monitors() {
    std::vector<monitors::monitor> found;
    Display* d = x_display();
    int event_base = 0, error_base = 0, count = 0;
    if (!XineramaQueryExtension(d, &event_base, &error_base) || !XineramaIsActive(d)) return found;
    XineramaScreenInfo* heads = XineramaQueryScreens(d, &count);
    for (int i = 0; heads && i < count; i++)
        if (heads[i].width > 0 && heads[i].height > 0)
            found.push_back({{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height}, i == 0});
    if (heads) XFree(heads);
    return found;
}

// The player's monitors: as RandR 1.5 lists them, else as Xinerama does,
// else the whole screen as one.
std::vector<monitors::monitor> the_monitors() {
    std::vector<monitors::monitor> found = randr_monitors();
    if (found.empty()) found = xinerama_monitors();
    if (found.empty()) found.push_back({whole_screen(), true});
    return found;
}

// Where the pointer is on the screen, to open the window on its monitor.
bool pointer_on_screen(int& x, int& y) {
    Window root = None, child = None;
    int window_x = 0, window_y = 0;
    unsigned buttons = 0;
    return XQueryPointer(x_display(), root_window(), &root, &child, &x, &y, &window_x, &window_y, &buttons) &&
           root == root_window();
}

// The usable part of the monitor the window opens on: the one holding the
// pointer, else the primary one.
monitors::area opening_monitor() {
    const std::vector<monitors::monitor> all = the_monitors();
    int x = -1, y = -1;
    if (!pointer_on_screen(x, y)) x = y = -1;
    return monitors::usable_part(all[monitors::monitor_at(all, x, y)].whole, work_area());
}

// The window as the player sees it on the screen: with the window
// manager's frame around it, if any.
monitors::area outer_area() {
    const x_error_guard guard;
    XWindowAttributes outer;
    if (!XGetWindowAttributes(x_display(), outermost_window(), &outer)) return {};
    return {outer.x, outer.y, outer.width + 2 * outer.border_width, outer.height + 2 * outer.border_width};
}

// What the window manager's frame adds to the window's width and height
// (nothing where there is no frame).
void measure_frame(int& w, int& h) {
    w = h = 0;
    const monitors::area outer = outer_area();
    XWindowAttributes inner;
    if (outer.empty() || !XGetWindowAttributes(x_display(), _xwin.wm_window, &inner)) return;
    w = outer.w - inner.width;
    h = outer.h - inner.height;
}

// The monitor holding most of the window now.
monitors::monitor monitor_of_window() {
    const std::vector<monitors::monitor> all = the_monitors();
    return all[monitors::monitor_holding_most(all, outer_area())];
}

// Width and height the window manager's frame adds, as it says, or room
// for a title bar when it does not.
void frame_room(int& w, int& h) {
    const std::vector<unsigned long> extents = property_items(_xwin.wm_window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    w = picture_fit::FRAME_ROOM_W;
    h = picture_fit::FRAME_ROOM_H;
    if (extents.size() == 4) {
        w = int(extents[0] + extents[1]);
        h = int(extents[2] + extents[3]);
    }
}

int automatic_factor(const monitors::area& usable) {
    int frame_w, frame_h;
    frame_room(frame_w, frame_h);
    return picture_fit::automatic_factor(usable.w, usable.h, frame_w, frame_h);
}

void watch_placement() {
    const auto now = std::chrono::steady_clock::now();
    state.placement = placement_watch{true, false, false, now, now};
}

// Puts the window's outer corner (its frame's, where it has one) at (x, y)
// and gives the window w x h.  A window manager reads the place as its
// frame's corner (the window's gravity is north-west).
void place_window(int x, int y, int w, int h) {
    XMoveResizeWindow(x_display(), _xwin.wm_window, x, y, unsigned(w), unsigned(h));
}

// The window at `factor`, in the middle of the usable part of its monitor.
void show_in_window(int factor) {
    state.windowed_factor = factor;
    const int w = PICTURE_W * factor, h = PICTURE_H * factor;
    int frame_w = 0, frame_h = 0;
    measure_frame(frame_w, frame_h);
    fix_window_size(w, h);
    const monitors::area place = monitors::centred(state.home, w + frame_w, h + frame_h);
    place_window(place.x, place.y, w, h);
    // The window manager's answer, if it differs, lays it out again.
    lay_out(w, h);
    watch_placement();
}

void ask_manager_for_fullscreen(bool on) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = _xwin.wm_window;
    message.xclient.message_type = atom("_NET_WM_STATE");
    message.xclient.format = 32;
    message.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    message.xclient.data.l[1] = long(atom("_NET_WM_STATE_FULLSCREEN"));
    message.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(x_display(), root_window(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

// The window's top-left corner on the screen.
XRectangle place_of_window() {
    XRectangle place{0, 0, static_cast<unsigned short>(state.window_w), static_cast<unsigned short>(state.window_h)};
    Window child;
    int x = 0, y = 0;
    if (XTranslateCoordinates(x_display(), _xwin.wm_window, root_window(), 0, 0, &x, &y, &child)) {
        place.x = static_cast<short>(x);
        place.y = static_cast<short>(y);
    }
    return place;
}

// Where no window manager makes the window fullscreen (none, or one that
// went away), the window covers its monitor itself.
void cover_monitor() {
    state.fullscreen_by_manager = false;
    const monitors::area m = monitor_of_window().whole;
    place_window(m.x, m.y, m.w, m.h);
    XRaiseWindow(x_display(), _xwin.wm_window);
    lay_out(m.w, m.h);
}

void ask_manager_to_cover_monitor() {
    state.fullscreen_by_manager = true;
    let_window_grow();
    ask_manager_for_fullscreen(true);  // its new size comes as an event
}

// Without a window manager the keyboard goes to the window under the
// pointer: a window that shrinks from under it would hear no key.  The
// pointer goes to the picture's point it was on, and a focus set
// elsewhere comes back to the window.
void take_keyboard_focus() {
    const x_error_guard guard;
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    const bool known = XQueryPointer(x_display(), _xwin.wm_window, &root, &child, &root_x, &root_y, &x, &y, &buttons);
    if (!known || x < 0 || y < 0 || x >= state.window_w || y >= state.window_h) {
        const int k = state.fit.factor;
        XWarpPointer(x_display(), None, _xwin.wm_window, 0, 0, 0, 0, state.fit.left + _mouse_x * k + k / 2,
                     state.fit.top + _mouse_y * k + k / 2);
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x_display(), &focus, &revert);
    if (focus != PointerRoot && !is_our_window(focus))
        XSetInputFocus(x_display(), _xwin.wm_window, RevertToPointerRoot, CurrentTime);
}

void enter_fullscreen() {
    state.fullscreen = true;
    note_mode();
    state.placement.active = false;
    // Also with a window manager: should it go away, the window comes back here.
    state.windowed_place = place_of_window();
    let_window_grow();
    if (manager_does_fullscreen())
        ask_manager_to_cover_monitor();
    else
        cover_monitor();
}

void leave_fullscreen() {
    state.fullscreen = false;
    note_mode();
    const int w = PICTURE_W * state.windowed_factor, h = PICTURE_H * state.windowed_factor;
    if (state.fullscreen_by_manager && manager_does_fullscreen()) {
        ask_manager_for_fullscreen(false);  // it puts the window back as it was
        fix_window_size(w, h);
        state.home = monitors::usable_part(monitor_of_window().whole, work_area());
        watch_placement();
        return;
    }
    state.fullscreen_by_manager = false;
    fix_window_size(w, h);
    place_window(state.windowed_place.x, state.windowed_place.y, w, h);
    lay_out(w, h);
    if (!window_is_framed()) take_keyboard_focus();
}

void toggle_fullscreen() {
    if (state.fullscreen)
        leave_fullscreen();
    else
        enter_fullscreen();
}

// A window manager came or went while the window is fullscreen: the one
// that came is asked to keep it so, and where the one that did it went,
// the window covers its monitor itself.  The mode stays what the player
// chose.
void follow_the_window_manager() {
    if (!state.fullscreen) return;
    const bool manager = manager_does_fullscreen();
    if (state.fullscreen_by_manager && !manager)
        cover_monitor();
    else if (!state.fullscreen_by_manager && manager)
        ask_manager_to_cover_monitor();
}

// A move alone, which window managers that keep a window's place when it
// is resized may still grant.
void move_window_into(const monitors::area& home, const monitors::area& outer) {
    const monitors::area inside = monitors::kept_inside(home, outer);
    XMoveWindow(x_display(), _xwin.wm_window, inside.x, inside.y);
}

// The window shows whole on the usable part of its monitor: where it lies
// partly outside, it is moved back in once; where that move is refused,
// the window takes the largest smaller factor that fits where it was put.
// A compositor may place the window only some time after it is mapped, and
// one that refuses a move may say nothing at all (weston's XWayland): so
// the window is looked at a while after each placement.
constexpr auto kAnswerTime = std::chrono::milliseconds(100);   // after an event says it came
constexpr auto kSilentRefusal = std::chrono::seconds(1);       // when no event comes
constexpr auto kWatchTime = std::chrono::milliseconds(1500);   // a placement looked at this long
constexpr auto kLookEvery = std::chrono::milliseconds(100);

void shrink_to_fit_where_put(const monitors::area& outer) {
    const monitors::area& home = state.home;
    int frame_w = 0, frame_h = 0;
    measure_frame(frame_w, frame_h);
    const int factor =
        picture_fit::automatic_factor(home.right() - outer.x, home.bottom() - outer.y, frame_w, frame_h);
    if (factor >= state.windowed_factor) return;
    state.windowed_factor = factor;
    const int w = PICTURE_W * factor, h = PICTURE_H * factor;
    fix_window_size(w, h);
    XResizeWindow(x_display(), _xwin.wm_window, unsigned(w), unsigned(h));
    lay_out(w, h);
}

void keep_window_on_its_monitor() {
    placement_watch& watch = state.placement;
    if (!watch.active) return;
    if (state.fullscreen) {
        watch.active = false;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < watch.next_look) return;
    watch.next_look = now + kLookEvery;
    const auto waited = now - watch.since;
    if (waited < kAnswerTime || (!watch.configured && waited < kSilentRefusal)) return;
    const monitors::area outer = outer_area();
    const monitors::area& home = state.home;
    if (outer.empty()) {
        watch.active = false;
    } else if (home.holds(outer)) {
        if (waited >= kWatchTime) watch.active = false;
    } else if (!watch.moved_back) {
        move_window_into(home, outer);
        watch.moved_back = true;
        watch.configured = false;
        watch.since = now;
        // A window larger than its monitor was the player's choice: its
        // corner is kept on the monitor, and that is all.
        if (outer.w > home.w || outer.h > home.h) watch.active = false;
    } else {
        watch.active = false;
        shrink_to_fit_where_put(outer);
    }
}

// ---------------------------------------------------------------------------
// Events, as Xlib reads them (with Allegro's X lock held).

void to_picture(int& x, int& y) {
    x = picture_fit::picture_x(state.fit, x);
    y = picture_fit::picture_y(state.fit, y);
}

// F11 and Alt+Enter ask for a toggle and are taken out, with their
// releases and their auto-repeats.  Judged on the event's own modifier
// bits: Allegro's idea of the Alt key can be stale after a toggle.
bool is_toggle_key(const XKeyEvent& key) {
    if (key.type == KeyRelease) {
        if (key.keycode != state.held_toggle_key) return false;
        state.held_toggle_key = 0;
        state.released_toggle_key = KeyCode(key.keycode);
        state.toggle_key_released_at = key.time;
        return true;
    }
    const bool alt_enter =
        (key.keycode == state.enter_key || key.keycode == state.keypad_enter_key) && (key.state & Mod1Mask);
    if (key.keycode != state.toggle_key && !alt_enter) return false;
    // X's auto-repeat sends a release and a press at the same moment (or,
    // told to, presses alone); keys sent by another program carry no time.
    const bool repeat = key.keycode == state.held_toggle_key ||
                        (!key.send_event && key.keycode == state.released_toggle_key &&
                         key.time == state.toggle_key_released_at);
    if (!repeat) state.toggle_asked = true;
    state.held_toggle_key = KeyCode(key.keycode);
    return true;
}

// Once the keyboard may talk to another window (the window shrank from
// under the pointer, or lost the focus), a toggle key's release can go
// there: the next press of it is a new press, not the key held down.
void forget_held_toggle_key() { state.held_toggle_key = 0; }

// False for an event the game is not to see.
bool sort_event(XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        return !is_toggle_key(event.xkey);
    case MotionNotify:
        if (is_our_window(event.xmotion.window)) to_picture(event.xmotion.x, event.xmotion.y);
        return true;
    case ButtonPress:
    case ButtonRelease:
        if (is_our_window(event.xbutton.window)) to_picture(event.xbutton.x, event.xbutton.y);
        return true;
    case EnterNotify:
    case LeaveNotify:
        // Where a crossing happened can be measured from where the window
        // was before a window manager moved it: Allegro keeps its pointer
        // where it is, and follow_the_pointer asks X afterwards.
        if (is_our_window(event.xcrossing.window)) {
            event.xcrossing.x = state.fit.left + _mouse_x * state.fit.factor;
            event.xcrossing.y = state.fit.top + _mouse_y * state.fit.factor;
            to_picture(event.xcrossing.x, event.xcrossing.y);
            state.pointer_check_asked = true;
            if (event.type == LeaveNotify && event.xcrossing.detail != NotifyInferior) forget_held_toggle_key();
        }
        return true;
    case FocusOut:
        if (is_our_window(event.xfocus.window)) forget_held_toggle_key();
        return true;
    case Expose:
        // Allegro would take the window's rectangle for the picture's.
        if (!is_our_window(event.xexpose.window)) return true;
        state.repaint_asked = true;
        return false;
    case ConfigureNotify:
        if (event.xconfigure.window == _xwin.wm_window) {
            state.configured_w = event.xconfigure.width;
            state.configured_h = event.xconfigure.height;
            state.placement.configured = true;
            // Moved under the pointer (a window manager framing it, say),
            // if not resized: where the pointer is in it is asked anew.
            state.pointer_check_asked = true;
        }
        return true;
    case ReparentNotify:
        if (event.xreparent.window == _xwin.wm_window) state.reparented = true;
        return true;
    default:
        return true;
    }
}

Bool on_event_read(Display* d, XEvent* event, xEvent* wire) {
    const event_converter original = state.original_converters[wire->u.u.type & 0x7f];
    const Bool keep = original(d, event, wire);
    if (!keep || !state.active) return keep;
    return sort_event(*event) ? True : False;
}

// After crossing events (which, sent while a window manager moves, resizes
// or frames the window, can leave Allegro believing the pointer outside it)
// Allegro is told where X has the pointer now.
void follow_the_pointer() {
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(x_display(), _xwin.window, &root, &child, &root_x, &root_y, &x, &y, &buttons)) return;
    const bool inside = x >= 0 && y >= 0 && x < state.window_w && y < state.window_h;
    _mouse_on = inside;
    if (!inside || !_xwin_mouse_interrupt) return;
    to_picture(x, y);
    (*_xwin_mouse_interrupt)(x - _mouse_x, y - _mouse_y, 0, 0, _mouse_b);
}

// What events asked for, done outside Xlib's reading.
void carry_out_requests() {
    if (state.toggle_asked) {
        state.toggle_asked = false;
        toggle_fullscreen();
    }
    if (state.configured_w > 0) {
        const int w = state.configured_w, h = state.configured_h;
        state.configured_w = state.configured_h = 0;
        if (w != state.window_w || h != state.window_h) {
            lay_out(w, h);
            state.repaint_asked = false;
        }
    }
    if (state.reparented) {
        state.reparented = false;
        follow_the_window_manager();
    }
    if (state.repaint_asked) {
        state.repaint_asked = false;
        repaint_window();
    }
    keep_window_on_its_monitor();
    // Once Allegro has handled every crossing event read so far.
    if (state.pointer_check_asked && XEventsQueued(x_display(), QueuedAlready) == 0) {
        state.pointer_check_asked = false;
        follow_the_pointer();
    }
}

// Allegro's input handler, called on its background thread.  Allegro's
// relative mouse mode (for a while after the mouse is placed) takes moves
// as steps and warps X's pointer to where it believes the pointer is, in
// window pixels: wrong in an enlarged window.  The game never reads the
// mouse's steps, so X's pointer, moved into the picture, always decides.
void handle_input() {
    _xwin.mouse_warped = 0;
    _xwin_private_handle_input();
    carry_out_requests();
}

// Allegro would draw solid lines and fills straight onto the window, at
// 640x480; everything goes through the picture instead.
void draw_through_the_picture() { _xwin.drawing_mode_ok = FALSE; }

// ---------------------------------------------------------------------------
// Taking over and giving back.

void set_class_and_icon(const icon& game_icon) {
    xwin_set_window_name("quarvelin", "Quarvelin");  // Allegro's record, and the inner window
    XClassHint hint;
    hint.res_name = _xwin.application_name;
    hint.res_class = _xwin.application_class;
    XSetClassHint(x_display(), _xwin.wm_window, &hint);
    // The property holds longs, whatever their width.
    const std::vector<unsigned long> cardinals(game_icon.cardinals, game_icon.cardinals + game_icon.count);
    XChangeProperty(x_display(), _xwin.wm_window, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(cardinals.data()), int(cardinals.size()));
}

void learn_toggle_keys() {
    state.toggle_key = XKeysymToKeycode(x_display(), XK_F11);
    state.enter_key = XKeysymToKeycode(x_display(), XK_Return);
    state.keypad_enter_key = XKeysymToKeycode(x_display(), XK_KP_Enter);
}

void install_hooks() {
    for (int type : kWatchedEvents) state.original_converters[type] = XESetWireToEvent(x_display(), type, on_event_read);
    state.original_redrawer = _xwin_window_redrawer;
    state.original_input_handler = _xwin_input_handler;
    state.original_drawing_mode = gfx_driver->drawing_mode;
    _xwin_window_redrawer = present;
    _xwin_input_handler = handle_input;
    gfx_driver->drawing_mode = draw_through_the_picture;
    draw_through_the_picture();
}

void remove_hooks() {
    for (int type : kWatchedEvents) XESetWireToEvent(x_display(), type, state.original_converters[type]);
    _xwin_window_redrawer = state.original_redrawer;
    _xwin_input_handler = state.original_input_handler;
    gfx_driver->drawing_mode = state.original_drawing_mode;
    if (gfx_driver->drawing_mode) gfx_driver->drawing_mode();
}

void say_picture_stays(const char* why) {
    std::fprintf(stderr, "quarvelin: the picture stays at 640x480: %s\n", why);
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
    if (!library_is_the_one_relied_on() || !_xwin.display || _xwin.wm_window == None) return;
    XLOCK();
    set_class_and_icon(game_icon);
    XUNLOCK();
}

bool take_over_window(const choice& wanted) {
    if (!library_is_the_one_relied_on() || !window_is_allegros_x11_window()) {
        say_picture_stays("the Allegro library is not the " ALLEGRO_VERSION_STR " build whose X11 window the game enlarges");
        return true;
    }
    XLOCK();
    if (!window_record_is_readable()) {
        XUNLOCK();
        say_picture_stays("the Allegro library's X11 window is not laid out as the game expects");
        return true;
    }
    const char* why = why_not_enlarged();
    if (!why && !make_enlarged_picture(1)) {
        // A segment the system refuses leaves the game playable at 640x480;
        // one that memory is short for leaves it nothing to play with.
        if (memory_is_short()) {
            XUNLOCK();
            return false;
        }
        why = "no shared memory for the enlarged picture";
    }
    if (why) {
        XUNLOCK();
        say_picture_stays(why);
        return true;
    }
    learn_toggle_keys();
    install_hooks();
    state.active = true;
    state.fit = picture_fit::layout_in(PICTURE_W, PICTURE_H);
    state.home = opening_monitor();
    show_in_window(wanted.scale > 0 ? wanted.scale : automatic_factor(state.home));
    if (wanted.fullscreen) enter_fullscreen();
    XFlush(x_display());
    XUNLOCK();
    return true;
}

bool is_fullscreen() { return state.active && state.fullscreen; }

void give_back_window() {
    if (!state.active || !_xwin.display) return;
    XLOCK();
    state.active = false;
    remove_hooks();
    free_enlarged_picture();
    XUNLOCK();
}

}  // namespace display
