// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window on the desktop (see game_window.h).
#include "game_window.h"

#include "allegro_x11.h"
#include "monitors.h"
#include "picture.h"
#include "picture_fit.h"
#include "x_error_guard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <vector>

namespace game_window {

namespace {

using picture_fit::PICTURE_H;
using picture_fit::PICTURE_W;

// A window just placed is watched until it shows whole on its monitor:
// a window manager or compositor may put it partly outside.
struct placement_watch {
    bool active = false;
    bool moved_back = false;  // once; if it stays outside, the move was refused
    bool configured = false;  // the window manager has answered since
    std::chrono::steady_clock::time_point since;  // the placement, or the move back
    std::chrono::steady_clock::time_point next_look;
};

struct window_state {
    bool fullscreen = false;
    bool fullscreen_by_manager = false;  // asked of the window manager, which covers the monitor
    int windowed_factor = 1;
    XRectangle windowed_place{};  // where fullscreen came from
    monitors::area home;          // the usable part of the window's monitor
    placement_watch placement;
    void (*mode_changed)() = nullptr;
};

window_state state;

Display* x_display() { return allegro_x11::window().display; }
Window managed_window() { return allegro_x11::window().managed; }
Window root_window() { return DefaultRootWindow(x_display()); }
Atom atom(const char* name) { return XInternAtom(x_display(), name, False); }

bool is_our_window(Window w) {
    const allegro_x11::window_parts window = allegro_x11::window();
    return w == window.drawing || w == window.managed;
}

void note_mode_changed() {
    if (state.mode_changed) state.mode_changed();
}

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
// The window's size, place and state.

void set_size_hints(int min_w, int min_h, int max_w, int max_h) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PBaseSize | (max_w > 0 ? PMaxSize : 0);
    hints->min_width = hints->base_width = min_w;
    hints->min_height = hints->base_height = min_h;
    hints->max_width = max_w;
    hints->max_height = max_h;
    XSetWMNormalHints(x_display(), managed_window(), hints);
    XFree(hints);
}

// A window of exactly w x h, as Allegro's own is.
void fix_window_size(int w, int h) { set_size_hints(w, h, w, h); }
// Fullscreen needs a window that may grow.
void let_window_grow() { set_size_hints(PICTURE_W, PICTURE_H, 0, 0); }

// The window manager's frame around the window, or the window itself
// where nothing frames it: the child of the root that holds the window.
Window outermost_window() {
    Window window = managed_window();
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
bool window_is_framed() { return outermost_window() != managed_window(); }

// Whether a window manager is there that makes windows fullscreen when
// asked (an EWMH one).  Its windows can vanish between two calls.
bool manager_does_fullscreen() {
    const x_error_guard guard(x_display());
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
    return {0, 0, DisplayWidth(d, allegro_x11::window().screen), DisplayHeight(d, allegro_x11::window().screen)};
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
    const x_error_guard guard(x_display());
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
    if (outer.empty() || !XGetWindowAttributes(x_display(), managed_window(), &inner)) return;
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
    const std::vector<unsigned long> extents = property_items(managed_window(), "_NET_FRAME_EXTENTS", XA_CARDINAL);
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
    XMoveResizeWindow(x_display(), managed_window(), x, y, unsigned(w), unsigned(h));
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
    picture::lay_out(w, h);
    watch_placement();
}

void ask_manager_for_fullscreen(bool on) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = managed_window();
    message.xclient.message_type = atom("_NET_WM_STATE");
    message.xclient.format = 32;
    message.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    message.xclient.data.l[1] = long(atom("_NET_WM_STATE_FULLSCREEN"));
    message.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(x_display(), root_window(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

// The window's top-left corner on the screen.
XRectangle place_of_window() {
    XRectangle place{0, 0, static_cast<unsigned short>(picture::window_w()), static_cast<unsigned short>(picture::window_h())};
    Window child;
    int x = 0, y = 0;
    if (XTranslateCoordinates(x_display(), managed_window(), root_window(), 0, 0, &x, &y, &child)) {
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
    XRaiseWindow(x_display(), managed_window());
    picture::lay_out(m.w, m.h);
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
    const x_error_guard guard(x_display());
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    const bool known = XQueryPointer(x_display(), managed_window(), &root, &child, &root_x, &root_y, &x, &y, &buttons);
    if (!known || x < 0 || y < 0 || x >= picture::window_w() || y >= picture::window_h()) {
        const picture_fit::layout& fit = picture::fit();
        const allegro_x11::pointer_state pointer = allegro_x11::pointer();
        const int k = fit.factor;
        XWarpPointer(x_display(), None, managed_window(), 0, 0, 0, 0, fit.left + pointer.x * k + k / 2,
                     fit.top + pointer.y * k + k / 2);
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x_display(), &focus, &revert);
    if (focus != PointerRoot && !is_our_window(focus))
        XSetInputFocus(x_display(), managed_window(), RevertToPointerRoot, CurrentTime);
}

void enter_fullscreen() {
    state.fullscreen = true;
    note_mode_changed();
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
    note_mode_changed();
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
    picture::lay_out(w, h);
    if (!window_is_framed()) take_keyboard_focus();
}

}  // namespace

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

namespace {

// A move alone, which window managers that keep a window's place when it
// is resized may still grant.
void move_window_into(const monitors::area& home, const monitors::area& outer) {
    const monitors::area inside = monitors::kept_inside(home, outer);
    XMoveWindow(x_display(), managed_window(), inside.x, inside.y);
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
    XResizeWindow(x_display(), managed_window(), unsigned(w), unsigned(h));
    picture::lay_out(w, h);
}

}  // namespace

void keep_on_its_monitor() {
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

void name_and_icon(const std::uint32_t* icon_cardinals, std::size_t icon_count) {
    allegro_x11::set_window_name("quarvelin", "Quarvelin");  // Allegro's record, and the inner window
    char name[] = "quarvelin", group[] = "Quarvelin";
    XClassHint hint;
    hint.res_name = name;
    hint.res_class = group;
    XSetClassHint(x_display(), managed_window(), &hint);
    // The property holds longs, whatever their width.
    const std::vector<unsigned long> cardinals(icon_cardinals, icon_cardinals + icon_count);
    XChangeProperty(x_display(), managed_window(), atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(cardinals.data()), int(cardinals.size()));
}

void open(int factor, bool fullscreen, void (*mode_changed)()) {
    state.mode_changed = mode_changed;
    state.home = opening_monitor();
    show_in_window(factor > 0 ? factor : automatic_factor(state.home));
    if (fullscreen) enter_fullscreen();
}

bool is_fullscreen() { return state.fullscreen; }

void window_manager_answered() { state.placement.configured = true; }

}  // namespace game_window
