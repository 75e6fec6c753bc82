// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of any X program: a 640x480 Xlib window that sleeps in
// XNextEvent until the server sends something.  A key pressed in it fills
// the window with the other of two colours, so that key_latency can time
// how fast the plainest program answers a key with a picture.  It runs
// until its window is closed or it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "floor_xlib: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const unsigned long colours[2] = {BlackPixel(display, screen), WhitePixel(display, screen)};
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                                              colours[0], colours[0]);
    XStoreName(display, window, "floor b");
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    Atom close_request = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &close_request, 1);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    int shown = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == close_request) break;
        if (event.type != KeyPress) continue;
        shown = 1 - shown;
        XSetForeground(display, gc, colours[shown]);
        XFillRectangle(display, window, gc, 0, 0, 640, 480);
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}
