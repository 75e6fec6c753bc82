// SPDX-License-Identifier: GPL-3.0-or-later
// A gamepad as the game understands it, with no device and no thread: what
// the pad says about itself (its layout), which of its axes and buttons are
// the d-pad, the left stick and the named face buttons, and what a stream
// of its events means to a player (a direction pushed, repeated while held;
// a button pressed, or held for a moment).  gamepad.cpp reads the device
// and turns what comes out of here into the player's keys.
#ifndef QUARVELIN_PAD_INPUT_H
#define QUARVELIN_PAD_INPUT_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pad {

using clock = std::chrono::steady_clock;

// The buttons a player names, in the order Xbox-style pads number them.
enum class button { a, b, x, y, lb, rb, back, start, guide, ls, rs, count };
constexpr int kNamedButtons = static_cast<int>(button::count);

// "a", "start"...; the name of button n of a pad that names none ("3").
const char* name_of(button b);
// A button as a setting names it: one of the names, or the pad's own
// number.  False when the text is neither.
struct button_choice {
    bool by_number = false;
    button named = button::a;
    int number = 0;
};
bool parse_button(const std::string& text, button_choice& choice);
std::string to_text(const button_choice& choice);

// What a pad says about itself.  The maps hold the kernel's codes of each
// axis and button (ABS_X, BTN_SOUTH...); empty when the pad does not say.
struct layout {
    int axes = 0;
    int buttons = 0;
    std::vector<std::uint8_t> axis_codes;
    std::vector<std::uint16_t> button_codes;
};

// Which axis or button of a pad is what: -1 where it has none.
struct controls {
    int dpad_x = -1, dpad_y = -1;    // a d-pad that reports axes (a hat)
    int stick_x = -1, stick_y = -1;  // the left stick
    int dpad_up = -1, dpad_down = -1, dpad_left = -1, dpad_right = -1;  // a d-pad of buttons
    int named[kNamedButtons];        // each named button's number
    controls();
    int number_of(button b) const { return named[static_cast<int>(b)]; }
};
// By the codes where the pad gives them, by position otherwise: axes 0 and
// 1 are the left stick (the d-pad on a two-axis pad), the last two of an
// eight-axis pad its d-pad, and buttons come in Xbox order.
controls controls_of(const layout& pad);

// One event of the kernel's joystick interface (struct js_event, declared
// here: <linux/joystick.h> does not mix with allegro.h's key names).
struct record {
    std::uint32_t time;  // milliseconds, the kernel's
    std::int16_t value;
    std::uint8_t type;
    std::uint8_t number;
};
static_assert(sizeof(record) == 8, "the kernel's js_event is 8 bytes");
constexpr std::uint8_t kButtonRecord = 0x01;
constexpr std::uint8_t kAxisRecord = 0x02;
constexpr std::uint8_t kInitialState = 0x80;  // sent at open: where everything rests

enum class direction { none, left, right, up, down };

// What a button does, as a set of roles: on the menus and boxes (fixed,
// as players of the genre expect them) and in a level (the player's).
enum role : unsigned {
    confirms = 1u << 0,  // A and Start: Enter
    goes_back = 1u << 1, // B and Back: Esc
    shifts = 1u << 2,
    drops = 1u << 3,
    pauses = 1u << 4,
    leaves = 1u << 5,    // held for a moment: a level is left at once by Esc
};

// The player's choices for the pad (the [gamepad] settings).
struct choices {
    button_choice shift{false, button::a, 0};
    button_choice drop{false, button::b, 0};
    button_choice pause{false, button::start, 0};
    button_choice leave{false, button::back, 0};
    int dead_zone_percent = 30;
    std::chrono::milliseconds repeat_delay{170};
    std::chrono::milliseconds repeat_rate{50};
};

// How long the leave button is held before it counts.
constexpr std::chrono::milliseconds kHoldToLeave{600};

// What the player did, for the game to turn into keys.
struct event {
    enum kind { pushed, pressed, held } what;
    direction way = direction::none;  // pushed: a direction, new or repeated
    unsigned roles = 0;               // pressed, held: the button's roles
};

// One pad's state, fed its records in order.
class state {
public:
    state(const controls& pad, const choices& chosen);

    // One record; what it means goes to `out`.  Records of the initial
    // state set where things rest and mean nothing.
    void take(const record& r, clock::time_point now, std::vector<event>& out);
    // Repeats and holds that are due by `now`.
    void run_until(clock::time_point now, std::vector<event>& out);
    // When run_until next has something to do; max when nothing is held.
    clock::time_point next_due() const;
    // The pad is gone: nothing is held any more.
    void let_go();

    unsigned roles_of(int button_number) const;

private:
    direction held_direction() const;
    direction of_stick() const;
    void direction_may_have_changed(clock::time_point now, std::vector<event>& out);
    void take_button(const record& r, clock::time_point now, std::vector<event>& out);
    void take_axis(const record& r);

    controls pad_;
    choices chosen_;
    std::vector<int> axis_values_;
    std::vector<bool> axis_off_centre_;  // rests off-centre (a trigger): never a direction
    std::vector<bool> buttons_down_;
    direction current_ = direction::none;
    clock::time_point next_repeat_ = clock::time_point::max();
    int leave_button_held_ = -1;
    clock::time_point leave_due_ = clock::time_point::max();
};

}  // namespace pad

#endif
