// SPDX-License-Identifier: GPL-3.0-or-later
// A gamepad for a game started with FifoPad::launch_env: a FIFO standing
// for /dev/input/js0 in a folder of the test's, fed with the 8-byte
// js_event records the kernel's joystick driver sends, while the preloaded
// fake_pad.cpp answers the game's questions about the pad's layout.
//
//     FifoPad pad(run_.file("input"), PadKind::kXbox);
//     harness::LaunchOptions options;
//     options.env = FifoPad::launch_env(run_.file("input"), PadKind::kXbox);
//     start_at_main_menu(options);
//     pad.tap(PadButton::kA);
//     pad.hold_direction(Direction::kLeft);
//     pad.unplug();
//
// Events written before the game opens the FIFO wait there for it, so a
// pad made before the game starts is one plugged in from the start.
#ifndef QUARVELIN_WINDOW_FIFO_PAD_H
#define QUARVELIN_WINDOW_FIFO_PAD_H

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace window_tests {

// The layouts fake_pad.cpp knows:
// - kXbox: 8 axes (left stick 0/1, left trigger 2, right stick 3/4, right
//   trigger 5, d-pad 6/7), 11 buttons (A B X Y LB RB Back Start Guide LS RS);
//   the triggers rest at -32767.
// - kSnes: 2 axes, the d-pad; 8 buttons with a plain joystick's codes.
// - kDpadButtons: 2 axes, a stick; 12 buttons, the last four the d-pad's
//   up, down, left and right.
enum class PadKind { kXbox, kSnes, kDpadButtons };
const char* name_of(PadKind kind);  // as QUARVELIN_PAD_KIND takes it

// Numbered alike on every kind.
enum class PadButton { kA = 0, kB = 1, kX = 2, kY = 3, kLb = 4, kRb = 5, kBack = 6, kStart = 7 };

enum class Direction { kNone, kLeft, kRight, kUp, kDown };

constexpr int kAxisFull = 32767;

class FifoPad {
public:
    // Creates `folder` when it is missing and plugs the pad in as
    // folder/device: the FIFO is filled with the pad's state (every axis at
    // rest, no button held) before it takes its name, as a new device
    // appears whole.
    FifoPad(const std::string& folder, PadKind kind, const std::string& device = "js0");
    // Unplugs the pad when the test has not.
    ~FifoPad();
    FifoPad(const FifoPad&) = delete;
    FifoPad& operator=(const FifoPad&) = delete;

    // The environment that gives the game a pad of `kind` in `folder`.
    static std::vector<std::pair<std::string, std::string>> launch_env(const std::string& folder, PadKind kind);

    PadKind kind() const { return kind_; }
    int axes() const;
    int buttons() const;

    void press(int button);
    void release(int button);
    void move_axis(int axis, int value);

    void press(PadButton button) { press(static_cast<int>(button)); }
    void release(PadButton button) { release(static_cast<int>(button)); }
    // A press and its release.
    void tap(PadButton button);
    // The d-pad held towards `direction` (kNone: let go), the way the kind
    // has it: the xbox pad's hat axes 6 and 7, the snes pad's axes 0 and 1,
    // the dpad_buttons pad's buttons 8 to 11.
    void hold_direction(Direction direction);
    // A push of the d-pad and its release.
    void tap_direction(Direction direction);

    // Waits until the game has read every event written so far; throws
    // after `limit`.
    void wait_until_read(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // The FIFO taken away and its write end closed: the game reads the end
    // of the file, as from a pad pulled out.
    void unplug();
    bool plugged() const { return fd_ >= 0; }

private:
    void send(std::uint8_t type, std::uint8_t number, std::int16_t value);

    std::string path_;
    PadKind kind_;
    int fd_ = -1;
    Direction held_ = Direction::kNone;
    std::chrono::steady_clock::time_point made_;
};

}  // namespace window_tests

#endif
