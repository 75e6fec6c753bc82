// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests ask the X server about the game's window: find it by its
// title, read its size, grab its pixels, press its close button.  Xlib stays
// inside the .cpp: its macros (None, Bool, Status...) clash with test code.
#ifndef QUARVELIN_HARNESS_X_CLIENT_H
#define QUARVELIN_HARNESS_X_CLIENT_H

#include "harness/image.h"
#include "harness/pointer.h"

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace harness {

using WindowId = unsigned long;

struct Size {
    int width = 0;
    int height = 0;
};

// A rectangle of the screen: a monitor, or a window with its frame.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

struct TitledWindow {
    WindowId id = 0;
    std::string title;
};

class XClient {
public:
    explicit XClient(const std::string& display_name);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Every mapped window that has a title, searched through the whole tree.
    std::vector<TitledWindow> titled_windows() const;
    bool exists(WindowId window) const;
    // _NET_WM_NAME when set, else WM_NAME; empty when the window is gone.
    std::string title_of(WindowId window) const;
    // Throws when the window is gone.
    Size size_of(WindowId window) const;
    // A rectangle of the window's pixels; nothing when the window is gone
    // or not on screen.
    std::optional<Image> grab(WindowId window, int x, int y, int width, int height) const;
    // Where X has the pointer, in the window's coordinates; nothing when
    // the window is gone.
    std::optional<Spot> pointer_in(WindowId window) const;
    // What the window manager sends when the close button is pressed.
    void send_close_request(WindowId window) const;
    // Has the server close the connection of the client that made `window`,
    // as xkill does.
    void kill_client_of(WindowId window) const;
    // A window of the test's own in a corner of the screen that `beside`
    // leaves free (never over it), given the keyboard focus, as when the
    // player turns to another program.  It lives as long as this client.
    WindowId open_focused_window(WindowId beside);
    // Gives the keyboard focus to `window`; throws when it cannot take it.
    void give_focus(WindowId window) const;

    // A window manager has marked the screen as its own (EWMH).
    bool has_window_manager() const;
    // WM_CLASS: the instance name and the class; empty when unset.
    std::vector<std::string> class_of(WindowId window) const;
    // The _NET_WM_ICON property's numbers; empty when unset.
    std::vector<unsigned long> icon_of(WindowId window) const;
    // The window's top-left corner on the screen.
    Spot position_of(WindowId window) const;
    // The window with its window manager's frame, if any, on the screen.
    ScreenArea outer_area_of(WindowId window) const;
    // A window manager has put the window in a frame of its own and shows it.
    bool is_framed(WindowId window) const;
    // Moves the window (its frame, where it has one) as a window manager or
    // the player would; throws when the window is gone.
    void move(WindowId window, int x, int y) const;
    // The screen cut into these RandR monitors, as long as this client
    // stays connected (the server forgets a client's monitors when it
    // goes).  The first takes over the screen's one output, so that only
    // these are listed.
    void cut_into_monitors(const std::vector<ScreenArea>& monitors) const;
    // The pointer put at a point of the screen.
    void put_pointer(int x, int y) const;
    // A plain window of the test's own laid over the whole of `window`, as
    // another program's window is (no window manager places it), and shown
    // once X has drawn it; taken away again with take_away.
    WindowId lay_over(WindowId window);
    void take_away(WindowId cover);

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace harness

#endif
