// SPDX-License-Identifier: GPL-3.0-or-later
// The quick hands: key senders with X connections of their own.
#include "lookout.h"

#include "harness/game.h"

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>

namespace window_tests {

namespace {

// Auto-repeat sends a key some 30 times a second; more often does no harm.
constexpr std::chrono::milliseconds kRepeatInterval{10};
// The pause between looks for a window, short because the key has to arrive within the first
// moments after the window is mapped.
constexpr std::chrono::milliseconds kWaitInterval{1};
// The game's window shows a new picture every 10 to 15 ms.
constexpr std::chrono::milliseconds kLookInterval{2};

}  // namespace

KeySender::KeySender(const std::string& display_name, const std::string& key) {
    display_ = XOpenDisplay(display_name.c_str());
    if (!display_) throw std::runtime_error("cannot connect to X display " + display_name);
    const KeySym symbol = XStringToKeysym(key.c_str());
    keycode_ = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (keycode_ == 0) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        XCloseDisplay(display_);
        throw std::runtime_error("X knows no key \"" + key + "\"");
    }
    // Asks for the map events of the root's direct children. XSync returns once the server has
    // handled the request, so a window mapped after the constructor is not missed.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

KeySender::~KeySender() { XCloseDisplay(display_); }

void KeySender::press(harness::WindowId window) const {
    XKeyEvent key{};
    key.display = display_;
    key.window = window;
    key.root = DefaultRootWindow(display_);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode_;
    key.type = KeyPress;
    XSendEvent(display_, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display_, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    // Once a window is known, mapped_window() no longer calls XPending, which would also flush;
    // without this the events could stay in Xlib's buffer.
    XFlush(display_);
}

// Never blocks: XNextEvent is called only when XPending reports an event. The first window mapped
// is remembered for good, and later ones are ignored.
harness::WindowId KeySender::mapped_window() {
    while (!mapped_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify) mapped_ = event.xmap.window;
    }
    return mapped_;
}

// ---------------------------------------------------------------------------

KeyHeldFromTheStart::KeyHeldFromTheStart(const std::string& display_name, const std::string& key)
    : sender_(display_name, key) {
    // Started last, when the sender is already listening for windows.
    thread_ = std::thread([this] { hold(); });
}

KeyHeldFromTheStart::~KeyHeldFromTheStart() {
    release();
    // Joining without the release before it would wait forever. The thread sees the flag after its
    // current sleep, so a last press may still follow release().
    thread_.join();
}

void KeyHeldFromTheStart::release() { released_ = true; }

// Only this thread uses the sender until it ends.
void KeyHeldFromTheStart::hold() {
    while (!released_) {
        const harness::WindowId window = sender_.mapped_window();
        if (window) {
            sender_.press(window);
            ++presses_;
        }
        std::this_thread::sleep_for(window ? kRepeatInterval : kWaitInterval);
    }
}

// ---------------------------------------------------------------------------

Lookout::Lookout(const std::string& display_name, Orders orders)
    : client_(display_name), sender_(display_name, orders.key), orders_(std::move(orders)) {
    thread_ = std::thread([this] { watch(); });
}

Lookout::~Lookout() { stop(); }

std::vector<harness::Image> Lookout::stop() {
    stopped_ = true;
    // The join makes kept_ free to be moved without a lock. A second call, as from the destructor,
    // skips it and returns an empty list.
    if (thread_.joinable()) thread_.join();
    return std::move(kept_);
}

// Only this thread uses the client, the sender and the kept pictures until
// it ends.
void Lookout::watch() {
    harness::Image last;
    while (!stopped_) {
        const harness::WindowId window = sender_.mapped_window();
        if (!window) {
            std::this_thread::sleep_for(kWaitInterval);
            continue;
        }
        if (auto seen = client_.grab(window, 0, 0, harness::Game::kWidth, harness::Game::kHeight)) {
            // Compared with the previous picture only: in a run A, A, B, A the second A is
            // skipped, but the last is judged again.
            if (last.empty() || count_differing_pixels(*seen, last) > 0) {
                if (orders_.keep && orders_.keep(*seen)) kept_.push_back(*seen);
                if (!pressed_ && orders_.press_on && orders_.press_on(*seen)) {
                    sender_.press(window);
                    pressed_ = true;
                }
                // Moved only now, since both orders still read the picture above.
                last = std::move(*seen);
            }
        }
        std::this_thread::sleep_for(kLookInterval);
    }
}

}  // namespace window_tests
