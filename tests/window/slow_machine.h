// SPDX-License-Identifier: GPL-3.0-or-later
// The game run as on a machine ten times slower than this one.
//
// The intro's reveal has no frame timer: here its 50 frames are over in a
// tenth of a second, far too soon for a test to see them or to press a key
// in the middle of them, while a player on a slow machine sees the name
// open for a second or two.  Stopping the game for 18 ms of every 20
// (SIGSTOP, SIGCONT: all of its threads at once) gives it that machine.
#ifndef QUARVELIN_WINDOW_SLOW_MACHINE_H
#define QUARVELIN_WINDOW_SLOW_MACHINE_H

#include <atomic>
#include <string>
#include <thread>

namespace window_tests {

class SlowMachine {
public:
    // Looks out for a child of this process running `executable`, so it
    // can be made before the game is started, and slows it from the moment
    // it is.
    explicit SlowMachine(const std::string& executable);
    // The game runs at full speed again.
    ~SlowMachine();
    SlowMachine(const SlowMachine&) = delete;
    SlowMachine& operator=(const SlowMachine&) = delete;

    void end();
    // Whether the game was found and slowed.
    bool slowed() const { return slowed_.load(); }

private:
    void slow_down();

    std::string program_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> slowed_{false};
    std::thread thread_;
};

}  // namespace window_tests

#endif
