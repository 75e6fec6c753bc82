// SPDX-License-Identifier: GPL-3.0-or-later
// A window manager for the tests that places every new window where it
// likes and keeps it there when the window is resized, as compositors do
// (weston put a window grown from 640x480 to 1280x960 with its bottom below
// the screen):
//
//     placing_window_manager X Y honours-moves   a later move alone is done
//     placing_window_manager X Y refuses-moves   no move is ever done
//
// It frames nothing and offers no fullscreen, and marks the screen as
// managed (_NET_SUPPORTING_WM_CHECK) once it is, so that a test can wait
// for it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct placement {
    int x, y;
    bool honours_moves;
};

void mark_screen_managed(Display* d) {
    const Window root = DefaultRootWindow(d);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom mark = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window w : {root, check})
        XChangeProperty(d, w, mark, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XFlush(d);
}

// What a window manager owes a client whose request it changed (ICCCM):
// the window's real place and size, in root coordinates.
void tell_geometry(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return;
    XEvent notify{};
    notify.xconfigure.type = ConfigureNotify;
    notify.xconfigure.event = w;
    notify.xconfigure.window = w;
    notify.xconfigure.x = a.x;
    notify.xconfigure.y = a.y;
    notify.xconfigure.width = a.width;
    notify.xconfigure.height = a.height;
    notify.xconfigure.border_width = a.border_width;
    XSendEvent(d, w, False, StructureNotifyMask, &notify);
}

void configure(Display* d, const XConfigureRequestEvent& asked, const placement& rule) {
    XWindowChanges changes{};
    unsigned mask = asked.value_mask & (CWWidth | CWHeight | CWBorderWidth);
    changes.width = asked.width;
    changes.height = asked.height;
    changes.border_width = asked.border_width;
    const bool move_alone = !(asked.value_mask & (CWWidth | CWHeight));
    if (rule.honours_moves && move_alone) {
        mask |= asked.value_mask & (CWX | CWY);
        changes.x = asked.x;
        changes.y = asked.y;
    }
    XConfigureWindow(d, asked.window, mask, &changes);
    tell_geometry(d, asked.window);
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // windows go at any time

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "honours-moves") != 0 && std::strcmp(argv[3], "refuses-moves") != 0)) {
        std::fprintf(stderr, "usage: %s X Y honours-moves|refuses-moves\n", argv[0]);
        return 2;
    }
    const placement rule{std::atoi(argv[1]), std::atoi(argv[2]), std::strcmp(argv[3], "honours-moves") == 0};
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSetErrorHandler(ignore_errors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d, False);
    mark_screen_managed(d);
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MapRequest) {
            XMoveWindow(d, event.xmaprequest.window, rule.x, rule.y);
            XMapWindow(d, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            configure(d, event.xconfigurerequest, rule);
        }
    }
}
