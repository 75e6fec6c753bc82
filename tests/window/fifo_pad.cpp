// SPDX-License-Identifier: GPL-3.0-or-later
#include "fifo_pad.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace window_tests {
namespace {

// The kernel's record (linux/joystick.h), written out here as the game does.
struct JsEvent {
    std::uint32_t time;  // milliseconds
    std::int16_t value;
    std::uint8_t type;
    std::uint8_t number;
};
// Records go into the pipe as raw bytes, so the struct may hold no padding: 4 + 2 + 1 + 1 = 8. The
// count of unread events divides by the same size.
static_assert(sizeof(JsEvent) == 8);
constexpr std::uint8_t kButtonEvent = 0x01, kAxisEvent = 0x02, kInitialState = 0x80;

constexpr int kXboxLeftTrigger = 2, kXboxRightTrigger = 5;
constexpr int kXboxHatX = 6, kXboxHatY = 7;
constexpr int kPadUp = 8, kPadDown = 9, kPadLeft = 10, kPadRight = 11;  // dpad_buttons

// Axes 2 and 5 are triggers on the xbox pad alone; any other axis or kind rests at 0.
int rest_of(PadKind kind, int axis) {
    return kind == PadKind::kXbox && (axis == kXboxLeftTrigger || axis == kXboxRightTrigger) ? -kAxisFull : 0;
}

// Reads errno, so call it right after the failed call, before anything else can set it.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

const char* name_of(PadKind kind) {
    switch (kind) {
    case PadKind::kXbox: return "xbox";
    case PadKind::kSnes: return "snes";
    case PadKind::kDpadButtons: return "dpad_buttons";
    }
    return "?";
}

// Pass the same folder and kind as to the constructor: the FIFO is made from those, while the game
// learns where to look and which layout to expect from these variables.
std::vector<std::pair<std::string, std::string>> FifoPad::launch_env(const std::string& folder, PadKind kind) {
    return {{"LD_PRELOAD", FAKE_PAD}, {"QUARVELIN_PAD_DIR", folder}, {"QUARVELIN_PAD_KIND", name_of(kind)}};
}

FifoPad::FifoPad(const std::string& folder, PadKind kind, const std::string& device)
    : path_(folder + "/" + device), kind_(kind), made_(std::chrono::steady_clock::now()) {
    std::filesystem::create_directories(folder);
    // Made under another name and renamed once it holds the pad's state: a
    // game that opens it the moment it appears never finds it without a
    // writer, which would read as a pad already pulled out.
    const std::string making = folder + "/." + device + ".plugging";
    if (mkfifo(making.c_str(), 0600) != 0) fail("mkfifo " + making);
    // Opening a FIFO for writing alone would block until the game opens it; on Linux O_RDWR
    // returns at once. O_CLOEXEC keeps the descriptor out of programs started later: a copy held
    // there would keep the game from reading the end of the file after unplug().
    fd_ = open(making.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) fail("open " + making);
    // The xbox pad queues 8 axis and 11 button records here, 152 bytes, which wait in the pipe for
    // a reader.
    for (int axis = 0; axis < axes(); axis++)
        send(kAxisEvent | kInitialState, static_cast<std::uint8_t>(axis), static_cast<std::int16_t>(rest_of(kind, axis)));
    for (int button = 0; button < buttons(); button++)
        send(kButtonEvent | kInitialState, static_cast<std::uint8_t>(button), 0);
    // The descriptor stays tied to the FIFO itself, so fd_ goes on working under the new name.
    if (rename(making.c_str(), path_.c_str()) != 0) fail("rename " + making);
}

FifoPad::~FifoPad() {
    // After unplug() fd_ is -1 and there is nothing left to remove or close.
    if (plugged()) {
        unlink(path_.c_str());
        close(fd_);
    }
}

int FifoPad::axes() const { return kind_ == PadKind::kXbox ? 8 : 2; }

int FifoPad::buttons() const {
    switch (kind_) {
    case PadKind::kXbox: return 11;
    case PadKind::kSnes: return 8;
    case PadKind::kDpadButtons: return 12;
    }
    return 0;
}

void FifoPad::send(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    if (!plugged()) throw std::logic_error("the pad is unplugged");
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made_);
    // Time counts from the pad's construction and wraps after about 49 days, when 32 bits of
    // milliseconds run out.
    const JsEvent event{static_cast<std::uint32_t>(since.count()), value, type, number};
    // A pipe takes a write this small whole.
    if (write(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) fail("write " + path_);
}

void FifoPad::press(int button) { send(kButtonEvent, static_cast<std::uint8_t>(button), 1); }
void FifoPad::release(int button) { send(kButtonEvent, static_cast<std::uint8_t>(button), 0); }
// Values are cut to 16 bits without a check: 40000 would be sent as -25536. Stay within -kAxisFull
// to kAxisFull.
void FifoPad::move_axis(int axis, int value) {
    send(kAxisEvent, static_cast<std::uint8_t>(axis), static_cast<std::int16_t>(value));
}

// Both records are written back to back, with no pause for the game to see the button held.
void FifoPad::tap(PadButton button) {
    press(button);
    release(button);
}

void FifoPad::hold_direction(Direction direction) {
    if (kind_ == PadKind::kDpadButtons) {
        const auto button_of = [](Direction d) {
            switch (d) {
            case Direction::kLeft: return kPadLeft;
            case Direction::kRight: return kPadRight;
            case Direction::kUp: return kPadUp;
            case Direction::kDown: return kPadDown;
            case Direction::kNone: break;
            }
            // Reached for kNone only, which both callers rule out before asking.
            return -1;
        };
        // The old button goes up before the new one goes down: from left to up sends release 10,
        // then press 8. Repeating the held direction sends nothing.
        if (held_ != Direction::kNone && held_ != direction) release(button_of(held_));
        if (direction != Direction::kNone && held_ != direction) press(button_of(direction));
    } else {
        const int x = kind_ == PadKind::kXbox ? kXboxHatX : 0;
        const int y = x + 1;
        const int across = direction == Direction::kLeft ? -kAxisFull : direction == Direction::kRight ? kAxisFull : 0;
        const int down = direction == Direction::kUp ? -kAxisFull : direction == Direction::kDown ? kAxisFull : 0;
        // Both axes are sent each time, so turning from left to up on the xbox pad centres axis 6
        // before axis 7 goes to -32767.
        move_axis(x, across);
        move_axis(y, down);
    }
    held_ = direction;
}

void FifoPad::tap_direction(Direction direction) {
    hold_direction(direction);
    hold_direction(Direction::kNone);
}

void FifoPad::wait_until_read(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int unread = 0;
        // FIONREAD gives the bytes still in the pipe. Zero means the game has taken the records,
        // not that it has acted on them.
        if (ioctl(fd_, FIONREAD, &unread) != 0) fail("FIONREAD " + path_);
        if (unread == 0) return;
        // Tested after the count, so a pipe found empty counts as success even past the limit.
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the game left " + std::to_string(unread / sizeof(JsEvent)) +
                                     " events of the pad unread");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FifoPad::unplug() {
    if (!plugged()) throw std::logic_error("the pad is unplugged already");
    // Gone from the folder first, so that nothing finds it again in the
    // moment between.
    if (unlink(path_.c_str()) != 0) fail("unlink " + path_);
    close(fd_);
    // Marks the pad as unplugged: a later send() throws, and the destructor does not close the
    // descriptor again.
    fd_ = -1;
}

}  // namespace window_tests
