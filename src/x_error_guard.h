// SPDX-License-Identifier: GPL-3.0-or-later
// X errors of the calls made while a guard lives are let pass instead of
// ending the game (Xlib's own handler exits): a window manager's windows
// can be gone at any moment, and with them what the game asks of them, and
// a record read wrong can name a window that is not there.  A call that
// failed leaves its answer empty, which the callers take as "none".
#ifndef QUARVELIN_X_ERROR_GUARD_H
#define QUARVELIN_X_ERROR_GUARD_H

#include <X11/Xlib.h>

class x_error_guard {
public:
    explicit x_error_guard(Display* display)
        : display_(display), previous_((XSync(display, False), XSetErrorHandler(let_pass))) {}
    ~x_error_guard() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    x_error_guard(const x_error_guard&) = delete;
    x_error_guard& operator=(const x_error_guard&) = delete;

private:
    static int let_pass(Display*, XErrorEvent*) { return 0; }
    Display* display_;
    XErrorHandler previous_;
};

#endif
