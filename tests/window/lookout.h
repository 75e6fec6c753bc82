// SPDX-License-Identifier: GPL-3.0-or-later
// Hands quicker than a test's own polling, each on a thread of its own with
// its own connection to the X server:
//
// - KeyHeldFromTheStart holds a key down before the game's window is there:
//   from the moment the next window is mapped, the key is pressed again and
//   again, as the keyboard's auto-repeat does.  A key pressed before a
//   window exists reaches no one, and the game goes from its window to the
//   intro in a few tens of milliseconds.
// - Lookout watches the next window mapped as fast as X hands out pictures
//   of it, keeps the ones asked for, and can press a key the moment it sees
//   something.
//
// Keys are sent to the window as xdotool sends keys to a given window.
#ifndef QUARVELIN_WINDOW_LOOKOUT_H
#define QUARVELIN_WINDOW_LOOKOUT_H

#include "harness/image.h"
#include "harness/x_client.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace window_tests {

// A connection for sending one key to windows, which also learns of the
// next window mapped on the screen.
class KeySender {
public:
    // `key` is an X key name ("a", "Escape").  From here on the sender is
    // told of every window mapped.
    KeySender(const std::string& display_name, const std::string& key);
    ~KeySender();
    KeySender(const KeySender&) = delete;
    KeySender& operator=(const KeySender&) = delete;

    // A press and a release.
    void press(harness::WindowId window) const;
    // The window mapped since the sender was made, or 0 while none is.
    harness::WindowId mapped_window();

private:
    _XDisplay* display_ = nullptr;
    unsigned keycode_ = 0;
    harness::WindowId mapped_ = 0;
};

class KeyHeldFromTheStart {
public:
    // Watching starts before the constructor returns: start the game after.
    KeyHeldFromTheStart(const std::string& display_name, const std::string& key);
    ~KeyHeldFromTheStart();
    KeyHeldFromTheStart(const KeyHeldFromTheStart&) = delete;
    KeyHeldFromTheStart& operator=(const KeyHeldFromTheStart&) = delete;

    void release();
    // How many presses were sent so far.
    int presses() const { return presses_.load(); }

private:
    void hold();

    KeySender sender_;
    std::atomic<bool> released_{false};
    std::atomic<int> presses_{0};
    std::thread thread_;
};

class Lookout {
public:
    using Sight = std::function<bool(const harness::Image&)>;

    struct Orders {
        Sight keep;      // pictures to keep; each different one is kept once
        Sight press_on;  // the picture that makes it press `key` (once); empty: never
        std::string key = "space";
    };

    // Watches the next window mapped from the moment it is: start the game
    // after.
    Lookout(const std::string& display_name, Orders orders);
    ~Lookout();
    Lookout(const Lookout&) = delete;
    Lookout& operator=(const Lookout&) = delete;

    // Stops watching and hands over the pictures kept, in the order seen.
    std::vector<harness::Image> stop();
    bool pressed() const { return pressed_.load(); }

private:
    void watch();

    harness::XClient client_;
    KeySender sender_;
    Orders orders_;
    std::vector<harness::Image> kept_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> pressed_{false};
    std::thread thread_;
};

}  // namespace window_tests

#endif
