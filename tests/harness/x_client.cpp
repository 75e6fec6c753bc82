// SPDX-License-Identifier: GPL-3.0-or-later
// The Xlib calls behind XClient, each checked for X errors.
#include "harness/x_client.h"

#include "harness/child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace harness {

namespace {

// Xlib's own handler ends the process on any error, and a window that
// vanishes between two requests is normal here (the game is quitting).
int x_errors = 0;

// Runs inside whichever Xlib call reads the error, so a failed request only adds to the count and
// control goes back to that call. Xlib ignores the return value.
int count_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

// True when the requests made since the last call all succeeded.
class ErrorCheck {
public:
    // Errors arrive asynchronously. The XSync draws in those of earlier requests before the count
    // is cleared, so they are not blamed on the caller's own. The count is shared by the whole
    // process: a second check built while one is in use would wipe what the first has counted.
    explicit ErrorCheck(Display* display) : display_(display) {
        XSync(display_, False);
        x_errors = 0;
    }
    // Waits for the server to answer everything sent so far; without that, a request with no reply
    // could still fail after the count was read. The count is not cleared here, so after one
    // failure this check stays false.
    bool ok() {
        XSync(display_, False);
        return x_errors == 0;
    }

private:
    Display* display_;
};

// A failed query and a window without children both give an empty list; only an ErrorCheck around
// the call can tell them apart.
std::vector<Window> children_of(Display* display, Window parent) {
    Window root = 0, up = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> children;
    if (XQueryTree(display, parent, &root, &up, &list, &count) && list) {
        children.assign(list, list + count);
        XFree(list);
    }
    return children;
}

// IsViewable needs every ancestor mapped as well, so a mapped window inside an unmapped frame does
// not count. A window that is gone gives false.
bool is_viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::string utf8_name(Display* display, Window window) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length is in 32-bit units, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // The property can exist with another type or format; its bytes are then no UTF-8 text and
        // the name stays empty, which sends name_of on to WM_NAME.
        if (type == utf8 && format == 8) name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return name;
}

std::string plain_name(Display* display, Window window) {
    char* raw = nullptr;
    std::string name;
    if (XFetchName(display, window, &raw) && raw) {
        name = raw;
        XFree(raw);
    }
    return name;
}

std::string name_of(Display* display, Window window) {
    std::string name = utf8_name(display, window);
    return name.empty() ? plain_name(display, window) : name;
}

// Goes down through untitled and hidden windows too, because a window manager's frame may hold the
// titled window below it. A parent is listed before its descendants.
void collect_titled(Display* display, Window top, std::vector<TitledWindow>& found) {
    for (Window child : children_of(display, top)) {
        std::string title = name_of(display, child);
        if (!title.empty() && is_viewable(display, child)) found.push_back({child, std::move(title)});
        collect_titled(display, child, found);
    }
}

// Scales one colour's bits to 0..255, whatever their width. With the mask 0xf800 the shift is 11
// and top is 31, so a value of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // __builtin_ctzl is undefined for 0, and top would be a zero divisor.
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> __builtin_ctzl(mask);
    const unsigned long top = mask >> __builtin_ctzl(mask);
    return static_cast<std::uint8_t>(value * 255 / top);
}

Image to_rgb(XImage* shot) {
    Image image(shot->width, shot->height);
    for (int y = 0; y < shot->height; y++) {
        for (int x = 0; x < shot->width; x++) {
            // XGetPixel deals with the image's byte order and bits per pixel, so only the masks
            // are needed to split the value.
            const unsigned long p = XGetPixel(shot, x, y);
            image.set(x, y, Rgb{channel(p, shot->red_mask), channel(p, shot->green_mask),
                                channel(p, shot->blue_mask)});
        }
    }
    return image;
}

}  // namespace

XClient::XClient(const std::string& display_name) {
    display_ = XOpenDisplay(display_name.c_str());
    if (!display_) throw std::runtime_error("cannot connect to X display " + display_name);
    // The handler belongs to the process, not to this connection: it serves all XClient objects,
    // and it stays installed after this one is destroyed.
    XSetErrorHandler(count_x_error);
}

XClient::~XClient() { XCloseDisplay(display_); }

std::vector<TitledWindow> XClient::titled_windows() const {
    ErrorCheck check(display_);
    std::vector<TitledWindow> found;
    collect_titled(display_, DefaultRootWindow(display_), found);
    // A window that vanished during the search makes the list unreliable.
    if (!check.ok()) return {};
    return found;
}

// The call's own result is not needed: asking about a window that is gone raises BadWindow, and
// the count shows it.
bool XClient::exists(WindowId window) const {
    ErrorCheck check(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return check.ok();
}

std::string XClient::title_of(WindowId window) const {
    ErrorCheck check(display_);
    std::string name = name_of(display_, window);
    return check.ok() ? name : std::string();
}

Size XClient::size_of(WindowId window) const {
    ErrorCheck check(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    if (!check.ok()) throw std::runtime_error("the window is gone");
    return Size{attributes.width, attributes.height};
}

std::optional<Image> XClient::grab(WindowId window, int x, int y, int width, int height) const {
    ErrorCheck check(display_);
    // The server refuses with BadMatch when the window is not viewable or the rectangle reaches
    // outside it, so those cases end in nullopt just as a vanished window does.
    XImage* shot = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!check.ok() || !shot) {
        if (shot) XDestroyImage(shot);
        return std::nullopt;
    }
    Image image = to_rgb(shot);
    XDestroyImage(shot);
    return image;
}

// The pointer need not be over the window: to the left of it or above it the coordinates are
// negative. Only a pointer on another screen, or an error, gives nothing.
std::optional<Spot> XClient::pointer_in(WindowId window) const {
    ErrorCheck check(display_);
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    const bool same_screen = XQueryPointer(display_, window, &root, &child, &root_x, &root_y, &x, &y, &buttons);
    if (!check.ok() || !same_screen) return std::nullopt;
    return Spot{x, y};
}

void XClient::send_close_request(WindowId window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    // Format 32 means that the data is read as longs: the protocol first, then the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    ErrorCheck check(display_);
    // With an empty event mask the event goes to the client that created the window. Success means
    // only that it was sent; the client may still take its time or ignore it.
    XSendEvent(display_, window, False, NoEventMask, &event);
    if (!check.ok()) throw std::runtime_error("cannot send the close request: the window is gone");
}

void XClient::kill_client_of(WindowId window) const {
    XKillClient(display_, window);
    // Without the sync the request could still sit in Xlib's buffer when this returns. An error
    // for a window already gone is counted, then cleared by the next ErrorCheck.
    XSync(display_, False);
}

WindowId XClient::open_focused_window(WindowId beside) {
    constexpr int kSide = 100;
    const ScreenArea game = outer_area_of(beside);
    const int right = DisplayWidth(display_, 0) - kSide, bottom = DisplayHeight(display_, 0) - kSide;
    // The first corner of the screen that the game's window leaves free.
    const Spot corners[] = {{right, bottom}, {0, bottom}, {right, 0}, {0, 0}};
    Spot place = corners[0];
    for (const Spot& corner : corners) {
        // Apart when the square lies wholly to one side of the game; touching edges are allowed.
        // On a 1024x768 screen the first corner is (924, 668), and a game at (0, 0) of 800x600
        // leaves it free since 924 >= 800.
        const bool apart = corner.x + kSide <= game.x || corner.x >= game.x + game.width ||
                           corner.y + kSide <= game.y || corner.y >= game.y + game.height;
        if (apart) {
            place = corner;
            break;
        }
    }
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), place.x, place.y, kSide, kSide,
                                              0, BlackPixel(display_, 0), WhitePixel(display_, 0));
    XMapRaised(display_, window);
    const auto deadline = Clock::now() + kPatience;
    // Mapping may go through a window manager, so one sync does not prove that the window is
    // shown. It has to be viewable before give_focus, as X refuses the focus to a window that is
    // not.
    for (XSync(display_, False); !is_viewable(display_, window); XSync(display_, False)) {
        if (Clock::now() >= deadline) throw std::runtime_error("the test's own window never came on screen");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    give_focus(window);
    return window;
}

void XClient::give_focus(WindowId window) const {
    ErrorCheck check(display_);
    // RevertToPointerRoot: should this window go away, the keyboard follows the pointer instead of
    // being left without a focus.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    if (!check.ok()) throw std::runtime_error("the window cannot take the keyboard focus");
}

bool XClient::has_window_manager() const {
    ErrorCheck check(display_);
    const Atom mark = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // Asks for a single item. A root window without the property gives type None, which is an
    // ordinary "no" and not an X error.
    const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), mark, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &left, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return check.ok() && found;
}

std::vector<std::string> XClient::class_of(WindowId window) const {
    ErrorCheck check(display_);
    XClassHint hint{};
    std::vector<std::string> names;
    if (XGetClassHint(display_, window, &hint)) {
        // When the property is set there are two entries, either of which may be an empty string,
        // so a caller can tell that from an unset class.
        names = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return check.ok() ? names : std::vector<std::string>();
}

// Reads the property in pieces of up to 65536 numbers. 70000 numbers take two rounds: the first
// leaves 17856 bytes, the second starts at offset 65536, brings 4464 and leaves 0.
std::vector<unsigned long> XClient::icon_of(WindowId window) const {
    ErrorCheck check(display_);
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    std::vector<unsigned long> numbers;
    for (long offset = 0;;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, icon, offset, 65536, False, XA_CARDINAL, &type, &format, &count,
                               &left, &data) != Success ||
            type != XA_CARDINAL || format != 32) {
            if (data) XFree(data);
            break;
        }
        // Xlib hands 32-bit items over as longs, sign-extended.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // Where a long has 64 bits, 0xff000000 arrives as 0xffffffffff000000; the mask restores
        // the 32-bit number.
        for (unsigned long i = 0; i < count; i++) numbers.push_back(values[i] & 0xffffffffUL);
        XFree(data);
        // Offsets are counted in 32-bit units, which for format 32 is the same as the number of
        // items read.
        offset += static_cast<long>(count);
        if (left == 0) break;
    }
    return check.ok() ? numbers : std::vector<unsigned long>();
}

Spot XClient::position_of(WindowId window) const {
    ErrorCheck check(display_);
    Window child = 0;
    int x = 0, y = 0;
    // The window's own x and y attributes are relative to its parent, which may be a frame, so its
    // corner is translated to the root instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    if (!check.ok()) throw std::runtime_error("the window is gone");
    return Spot{x, y};
}

namespace {

// The child of the root holding `window`: its frame, or itself.
Window outermost(Display* display, Window window) {
    // Climbs one parent at a time until the parent is the root. If a query fails, it returns the
    // window reached so far and leaves the error for the caller's ErrorCheck to find.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        // The parent is 0 when the window asked about is the root itself.
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

}  // namespace

ScreenArea XClient::outer_area_of(WindowId window) const {
    ErrorCheck check(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, outermost(display_, window), &attributes);
    if (!check.ok()) throw std::runtime_error("the window is gone");
    // For a child of the root, x and y are screen coordinates of the border's outer corner, while
    // width and height leave the border out; hence one border width for each side.
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

bool XClient::is_framed(WindowId window) const {
    ErrorCheck check(display_);
    const Window frame = outermost(display_, window);
    // A frame may exist before it is mapped, so both windows must be viewable before the window
    // counts as framed.
    const bool framed = frame != window && is_viewable(display_, frame) && is_viewable(display_, window);
    return check.ok() && framed;
}

void XClient::move(WindowId window, int x, int y) const {
    ErrorCheck check(display_);
    XMoveWindow(display_, outermost(display_, window), x, y);
    XSync(display_, False);
    if (!check.ok()) throw std::runtime_error("the window could not be moved");
}

void XClient::cut_into_monitors(const std::vector<ScreenArea>& monitors) const {
    ErrorCheck check(display_);
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResources(display_, root);
    if (!resources || resources->noutput < 1) throw std::runtime_error("the X server has no RandR output");
    for (std::size_t i = 0; i < monitors.size(); i++) {
        const ScreenArea& m = monitors[i];
        // Only the first monitor has room for an output; the rest are made with none.
        XRRMonitorInfo* info = XRRAllocateMonitor(display_, i == 0 ? 1 : 0);
        const std::string name = "TEST-" + std::to_string(i);
        info->name = XInternAtom(display_, name.c_str(), False);
        info->x = m.x;
        info->y = m.y;
        info->width = m.width;
        info->height = m.height;
        // About 96 dots to the inch.
        info->mwidth = m.width * 254 / 960;
        info->mheight = m.height * 254 / 960;
        if (i == 0) info->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display_, root, info);
        XRRFreeMonitors(info);
    }
    XRRFreeScreenResources(resources);
    XSync(display_, False);
    int count = 0;
    XRRMonitorInfo* listed = XRRGetMonitors(display_, root, True, &count);
    if (listed) XRRFreeMonitors(listed);
    // Reading the list back also catches a server that raised no error yet still lists a monitor
    // of its own or lacks one of these.
    if (!check.ok() || count != static_cast<int>(monitors.size()))
        throw std::runtime_error("the X server lists " + std::to_string(count) + " monitors, not " +
                                 std::to_string(monitors.size()));
}

void XClient::put_pointer(int x, int y) const {
    // With no source window the move is unconditional, and with the root as destination x and y
    // are screen coordinates.
    XWarpPointer(display_, 0, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

WindowId XClient::lay_over(WindowId window) {
    const Spot place = position_of(window);
    const Size size = size_of(window);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the cover, so it stays exactly where `window`
    // was measured.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display_, 0);
    // Depth and visual come from the root, and there is no border, so the cover has the same area
    // as the window's inside. The server reads only the attributes named in the mask.
    const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), place.x, place.y,
                                       static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    const auto deadline = Clock::now() + kPatience;
    for (XSync(display_, False); !is_viewable(display_, cover); XSync(display_, False)) {
        if (Clock::now() >= deadline) throw std::runtime_error("the test's covering window never came on screen");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cover;
}

void XClient::take_away(WindowId cover) {
    XDestroyWindow(display_, cover);
    // The cover is gone from the screen when this returns, so a grab made next does not find it.
    XSync(display_, False);
}

}  // namespace harness
