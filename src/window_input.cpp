// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting the window's events (see window_input.h).
#include "window_input.h"

namespace window_input {

namespace {

void to_picture(const picture_fit::layout& fit, int& x, int& y) {
    x = picture_fit::picture_x(fit, x);
    y = picture_fit::picture_y(fit, y);
}

}  // namespace

// F11 and Alt+Enter ask for a toggle and are taken out, with their
// releases and their auto-repeats.  Judged on the event's own modifier
// bits: Allegro's idea of the Alt key can be stale after a toggle.
bool event_sorter::is_toggle_key(const XKeyEvent& key) {
    if (key.type == KeyRelease) {
        if (key.keycode != held_) return false;
        held_ = 0;
        released_ = KeyCode(key.keycode);
        released_at_ = key.time;
        return true;
    }
    const bool alt_enter = (key.keycode == keys_.enter || key.keycode == keys_.keypad_enter) && (key.state & Mod1Mask);
    if (key.keycode != keys_.f11 && !alt_enter) return false;
    // X's auto-repeat sends a release and a press at the same moment (or,
    // told to, presses alone); keys sent by another program carry no time.
    const bool repeat =
        key.keycode == held_ || (!key.send_event && key.keycode == released_ && key.time == released_at_);
    if (!repeat) asked_.toggle = true;
    held_ = KeyCode(key.keycode);
    return true;
}

// Where a crossing happened can be measured from where the window was
// before a window manager moved it: Allegro keeps its pointer where it is,
// and the pointer is asked for afterwards.  Once the keyboard may talk to
// another window (the window shrank from under the pointer), a toggle
// key's release can go there: its next press is a new press.
void event_sorter::note_crossing(XCrossingEvent& crossing, const view& now) {
    crossing.x = now.fit.left + now.pointer_x * now.fit.factor;
    crossing.y = now.fit.top + now.pointer_y * now.fit.factor;
    to_picture(now.fit, crossing.x, crossing.y);
    asked_.pointer_check = true;
    if (crossing.type == LeaveNotify && crossing.detail != NotifyInferior) forget_held_toggle_key();
}

bool event_sorter::sort(XEvent& event, const view& now) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        return !is_toggle_key(event.xkey);
    case MotionNotify:
        if (windows_.hold(event.xmotion.window)) to_picture(now.fit, event.xmotion.x, event.xmotion.y);
        return true;
    case ButtonPress:
    case ButtonRelease:
        if (windows_.hold(event.xbutton.window)) to_picture(now.fit, event.xbutton.x, event.xbutton.y);
        return true;
    case EnterNotify:
    case LeaveNotify:
        if (windows_.hold(event.xcrossing.window)) note_crossing(event.xcrossing, now);
        return true;
    case FocusOut:
        // The keyboard goes elsewhere, and a toggle key's release with it.
        if (windows_.hold(event.xfocus.window)) forget_held_toggle_key();
        return true;
    case Expose:
        // Allegro would take the window's rectangle for the picture's.
        if (!windows_.hold(event.xexpose.window)) return true;
        asked_.repaint = true;
        return false;
    case ConfigureNotify:
        if (event.xconfigure.window == windows_.managed) {
            asked_.configured = true;
            asked_.configured_w = event.xconfigure.width;
            asked_.configured_h = event.xconfigure.height;
            // Moved under the pointer (a window manager framing it, say),
            // if not resized: where the pointer is in it is asked anew.
            asked_.pointer_check = true;
        }
        return true;
    case ReparentNotify:
        if (event.xreparent.window == windows_.managed) asked_.reparented = true;
        return true;
    default:
        return true;
    }
}

requests event_sorter::take_requests() {
    const requests taken = asked_;
    asked_ = requests{};
    return taken;
}

}  // namespace window_input
