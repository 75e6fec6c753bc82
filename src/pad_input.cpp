// SPDX-License-Identifier: GPL-3.0-or-later
// A gamepad's events and what they mean (see pad_input.h).
#include "pad_input.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pad {

namespace {

// Indexed by the value of `button`, as kButtonCodes is: the two tables and the enum must keep the
// same order.
constexpr const char* kButtonNames[kNamedButtons] = {"a",  "b",    "x",     "y",  "lb", "rb",
                                                     "back", "start", "guide", "ls", "rs"};
// The kernel's code of each named button (BTN_X is the north button's old
// name, and xpad reports an Xbox pad's X with it).
constexpr int kButtonCodes[kNamedButtons] = {BTN_SOUTH, BTN_EAST,   BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                             BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
constexpr int kMostButtonNumber = 255;
// The joystick interface reports axes from -32767 to 32767.
constexpr int kAxisEnd = 32767;

bool is_gamepad_code(int code) { return code >= BTN_GAMEPAD && code <= BTN_THUMBR; }

// A code's place in the map is the number that records carry for that button; -1 means the pad has
// no such button.
int index_of_code(const std::vector<std::uint16_t>& codes, int code) {
    const auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? -1 : static_cast<int>(at - codes.begin());
}

int index_of_axis(const std::vector<std::uint8_t>& codes, int code) {
    const auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? -1 : static_cast<int>(at - codes.begin());
}

// The kernel's axis map decides when there is one, and a control missing from it becomes -1.
// Without a map the places are guessed from the number of axes.
void find_axes(const layout& pad, controls& c) {
    if (!pad.axis_codes.empty()) {
        c.stick_x = index_of_axis(pad.axis_codes, ABS_X);
        c.stick_y = index_of_axis(pad.axis_codes, ABS_Y);
        c.dpad_x = index_of_axis(pad.axis_codes, ABS_HAT0X);
        c.dpad_y = index_of_axis(pad.axis_codes, ABS_HAT0Y);
        return;
    }
    if (pad.axes >= 2) c.stick_x = 0, c.stick_y = 1;
    if (pad.axes == 8) c.dpad_x = 6, c.dpad_y = 7;  // Xbox order: X Y Z RX RY RZ, then the hat
}

void find_buttons(const layout& pad, controls& c) {
    // One gamepad code is enough to go by the map, and a name missing from it is then -1.
    // Otherwise buttons are named in order: a pad with 8 gets "a" as 0 up to "start" as 7, and
    // "guide", "ls" and "rs" are -1.
    const bool named_by_codes = std::any_of(pad.button_codes.begin(), pad.button_codes.end(), is_gamepad_code);
    for (int n = 0; n < kNamedButtons; n++) {
        if (named_by_codes)
            c.named[n] = index_of_code(pad.button_codes, kButtonCodes[n]);
        else
            c.named[n] = n < pad.buttons ? n : -1;
    }
    const std::vector<std::uint16_t>& codes = pad.button_codes;
    c.dpad_up = index_of_code(codes, BTN_DPAD_UP);
    c.dpad_down = index_of_code(codes, BTN_DPAD_DOWN);
    c.dpad_left = index_of_code(codes, BTN_DPAD_LEFT);
    c.dpad_right = index_of_code(codes, BTN_DPAD_RIGHT);
    // xpad's d-pad as buttons, on pads it does not know as Xbox pads.
    if (c.dpad_left < 0 && c.dpad_x < 0) {
        // These four codes run left, right, up, down, unlike the BTN_DPAD ones.
        c.dpad_left = index_of_code(codes, BTN_TRIGGER_HAPPY1);
        c.dpad_right = index_of_code(codes, BTN_TRIGGER_HAPPY2);
        c.dpad_up = index_of_code(codes, BTN_TRIGGER_HAPPY3);
        c.dpad_down = index_of_code(codes, BTN_TRIGGER_HAPPY4);
    }
}

int number_of(const controls& pad, const button_choice& choice) {
    return choice.by_number ? choice.number : pad.number_of(choice.named);
}

}  // namespace

const char* name_of(button b) { return kButtonNames[static_cast<int>(b)]; }

// Takes a name exactly as kButtonNames spells it, or a number from 0 to 255: "lb" and "7" pass,
// "LB" and "256" do not. `choice` is left untouched on false.
bool parse_button(const std::string& text, button_choice& choice) {
    for (int n = 0; n < kNamedButtons; n++)
        if (text == kButtonNames[n]) {
            choice = {false, static_cast<button>(n), 0};
            return true;
        }
    // At most three digits, so atoi cannot overflow.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; })) return false;
    const int number = std::atoi(text.c_str());
    if (number > kMostButtonNumber) return false;
    // The name is only a filler here, since number_of ignores it when by_number is set.
    choice = {true, button::a, number};
    return true;
}

// The result can be read back by parse_button.
std::string to_text(const button_choice& choice) {
    return choice.by_number ? std::to_string(choice.number) : std::string(name_of(choice.named));
}

// Zero is a real button number, so a button the pad lacks has to be -1.
controls::controls() { std::fill(std::begin(named), std::end(named), -1); }

controls controls_of(const layout& pad) {
    controls c;
    // The axes come first: find_buttons looks at dpad_x to decide whether the pad still needs a
    // d-pad made of buttons.
    find_axes(pad, c);
    find_buttons(pad, c);
    return c;
}

// ---------------------------------------------------------------------------

state::state(const controls& pad, const choices& chosen) : pad_(pad), chosen_(chosen) {}

// One button may hold several roles: when "a" is also chosen for shift, it gives confirms and
// shifts together. `n` has to be a real button number, because -1 stands for controls the pad
// lacks and would match them.
unsigned state::roles_of(int n) const {
    unsigned roles = 0;
    if (n == pad_.number_of(button::a) || n == pad_.number_of(button::start)) roles |= confirms;
    if (n == pad_.number_of(button::b) || n == pad_.number_of(button::back)) roles |= goes_back;
    if (n == number_of(pad_, chosen_.shift)) roles |= shifts;
    if (n == number_of(pad_, chosen_.drop)) roles |= drops;
    if (n == number_of(pad_, chosen_.pause)) roles |= pauses;
    if (n == number_of(pad_, chosen_.leave)) roles |= leaves;
    return roles;
}

namespace {

// A control the pad lacks (-1) or one not heard from yet reads as `otherwise`, so callers need no
// check of their own.
template <class T>
T at_or(const std::vector<T>& values, int index, T otherwise) {
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : otherwise;
}

// The list grows to fit the highest number seen, and the new places between are zero or false.
template <class T>
void put(std::vector<T>& values, int index, T value) {
    if (index < 0) return;
    if (index >= static_cast<int>(values.size())) values.resize(index + 1);
    values[index] = value;
}

}  // namespace

// With a dead zone of 30 percent the zone is 32767 * 30 / 100 = 9830, so x = -20000 and y = 12000
// gives left. An axis that rested off centre counts as 0.
direction state::of_stick() const {
    const int x = at_or(axis_off_centre_, pad_.stick_x, false) ? 0 : at_or(axis_values_, pad_.stick_x, 0);
    const int y = at_or(axis_off_centre_, pad_.stick_y, false) ? 0 : at_or(axis_values_, pad_.stick_y, 0);
    const int zone = kAxisEnd * chosen_.dead_zone_percent / 100;
    const bool beyond_x = std::abs(x) > zone, beyond_y = std::abs(y) > zone;
    if (!beyond_x && !beyond_y) return direction::none;
    // The axis pushed further decides, so that a stick pushed left and a
    // little down moves left.
    if (beyond_x && std::abs(x) >= std::abs(y)) return x < 0 ? direction::left : direction::right;
    // Here y is always beyond the zone: either x is not, or y is pushed further than x.
    return y < 0 ? direction::up : direction::down;
}

// The hat is asked first, then the d-pad's buttons, then the stick; the first that points
// somewhere wins.
direction state::held_direction() const {
    // A d-pad pressed on a diagonal moves sideways: a drop by mistake
    // costs more than a move.
    const int hat_x = at_or(axis_values_, pad_.dpad_x, 0), hat_y = at_or(axis_values_, pad_.dpad_y, 0);
    // A hat has to pass half its travel, 16383, whatever dead zone is chosen for the stick.
    const int half = kAxisEnd / 2;
    if (!at_or(axis_off_centre_, pad_.dpad_x, false)) {
        if (hat_x < -half) return direction::left;
        if (hat_x > half) return direction::right;
    }
    if (!at_or(axis_off_centre_, pad_.dpad_y, false)) {
        if (hat_y < -half) return direction::up;
        if (hat_y > half) return direction::down;
    }
    const auto down = [this](int n) { return at_or(buttons_down_, n, false); };
    if (down(pad_.dpad_left)) return direction::left;
    if (down(pad_.dpad_right)) return direction::right;
    if (down(pad_.dpad_up)) return direction::up;
    if (down(pad_.dpad_down)) return direction::down;
    return of_stick();
}

// Gives an event only when the direction changes. Going straight from left to right pushes right
// at once and starts the longer first delay again; letting go gives no event and only stops the
// repeat.
void state::direction_may_have_changed(clock::time_point now, std::vector<event>& out) {
    const direction now_held = held_direction();
    if (now_held == current_) return;
    current_ = now_held;
    if (current_ == direction::none) {
        next_repeat_ = clock::time_point::max();
        return;
    }
    out.push_back({event::pushed, current_, 0});
    next_repeat_ = now + chosen_.repeat_delay;
}

void state::take_button(const record& r, clock::time_point now, std::vector<event>& out) {
    const bool down = r.value != 0;
    const bool was_down = at_or(buttons_down_, r.number, false);
    put(buttons_down_, r.number, down);
    // A record that repeats the known state must not press again or restart the hold to leave.
    if (down == was_down) return;
    const unsigned roles = roles_of(r.number);
    if (down) {
        if (roles) out.push_back({event::pressed, direction::none, roles});
        // The press is reported at once; run_until adds a `held` event if the button stays down
        // for kHoldToLeave.
        if (roles & leaves) {
            leave_button_held_ = r.number;
            leave_due_ = now + kHoldToLeave;
        }
    } else if (r.number == leave_button_held_) {
        // Let go before the time is up, the hold is called off.
        leave_button_held_ = -1;
        leave_due_ = clock::time_point::max();
    }
}

void state::take_axis(const record& r) { put(axis_values_, r.number, static_cast<int>(r.value)); }

void state::take(const record& r, clock::time_point now, std::vector<event>& out) {
    // The initial mark is a bit set on top of the record's type, so it is taken off before the
    // type is compared.
    const bool initial = r.type & kInitialState;
    const std::uint8_t type = r.type & ~kInitialState;
    if (initial) {
        // Where things rest when the pad comes: an axis resting past the
        // dead zone is a trigger (or broken), never a direction; a button
        // down already was not pressed now.
        if (type == kAxisRecord) {
            take_axis(r);
            const int zone = kAxisEnd * chosen_.dead_zone_percent / 100;
            put(axis_off_centre_, r.number, std::abs(static_cast<int>(r.value)) > zone);
        } else if (type == kButtonRecord) {
            put(buttons_down_, r.number, r.value != 0);
        }
        // Set without an event: a direction already held when the pad comes pushes nothing until
        // it changes.
        current_ = held_direction();
        return;
    }
    if (type == kAxisRecord)
        take_axis(r);
    else if (type == kButtonRecord)
        take_button(r, now, out);
    else
        return;
    direction_may_have_changed(now, out);
}

// Does what has come due by `now`, at most one repeat and one hold a call.
void state::run_until(clock::time_point now, std::vector<event>& out) {
    if (now >= next_repeat_ && current_ != direction::none) {
        out.push_back({event::pushed, current_, 0});
        // From now, not from when it was due: a late wake-up gives one
        // repeat, not a burst.
        next_repeat_ = now + chosen_.repeat_rate;
    }
    if (now >= leave_due_) {
        // leave_button_held_ still names the button here, because a release before this would have
        // moved leave_due_ out of reach.
        out.push_back({event::held, direction::none, roles_of(leave_button_held_)});
        leave_due_ = clock::time_point::max();  // once a press
    }
}

// The earlier of the two timers, or time_point::max() when neither is running.
clock::time_point state::next_due() const { return std::min(next_repeat_, leave_due_); }

// Forgets what is held without giving events; a later release of a button still down is then no
// change and passes silently. axis_off_centre_ is kept, because only initial records set it and a
// resting trigger must stay ignored.
void state::let_go() {
    std::fill(buttons_down_.begin(), buttons_down_.end(), false);
    std::fill(axis_values_.begin(), axis_values_.end(), 0);
    current_ = direction::none;
    next_repeat_ = clock::time_point::max();
    leave_button_held_ = -1;
    leave_due_ = clock::time_point::max();
}

}  // namespace pad
