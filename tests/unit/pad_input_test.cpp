// SPDX-License-Identifier: GPL-3.0-or-later
// A gamepad's layouts and what its events mean: which axes and buttons are
// which, directions with their repeat, the dead zone, triggers at rest, the
// leave button held, and a pad pulled out while something is held.
#include "pad_input.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pad::direction;
using pad::event;

pad::layout xbox_layout() {
    return {8,
            11,
            {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
            {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR}};
}

// ---------------------------------------------------------------------------
// Which axis and button is which.

struct LayoutCase {
    const char* name;
    pad::layout layout;
    int stick_x, dpad_x, dpad_left;
    int a, b, back, start;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class PadLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PadLayouts, FindTheDpadTheStickAndTheFaceButtons) {
    const LayoutCase& c = GetParam();
    const pad::controls found = pad::controls_of(c.layout);
    EXPECT_EQ(found.stick_x, c.stick_x);
    EXPECT_EQ(found.dpad_x, c.dpad_x);
    EXPECT_EQ(found.dpad_left, c.dpad_left);
    EXPECT_EQ(found.number_of(pad::button::a), c.a);
    EXPECT_EQ(found.number_of(pad::button::b), c.b);
    EXPECT_EQ(found.number_of(pad::button::back), c.back);
    EXPECT_EQ(found.number_of(pad::button::start), c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Pads, PadLayouts,
    ::testing::Values(
        LayoutCase{"XboxByCodes", xbox_layout(), 0, 6, -1, 0, 1, 6, 7},
        // The d-pad as buttons after the others; the face buttons in
        // another order than Xbox's: found by code, not by place.
        LayoutCase{"DpadOfButtons",
                   {2, 12, {ABS_X, ABS_Y},
                    {BTN_B, BTN_A, BTN_Y, BTN_X, BTN_TL, BTN_TR, BTN_START, BTN_SELECT, BTN_DPAD_UP, BTN_DPAD_DOWN,
                     BTN_DPAD_LEFT, BTN_DPAD_RIGHT}},
                   0, -1, 10, 1, 0, 7, 6},
        // A cheap two-axis pad names its buttons as a joystick's: by place.
        LayoutCase{"TwoAxesJoystickCodes",
                   {2, 8, {ABS_X, ABS_Y},
                    {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE, BTN_BASE, BTN_BASE2}},
                   0, -1, -1, 0, 1, 6, 7},
        // A pad that answers no map: Xbox order by place, the hat last.
        LayoutCase{"EightAxesWithoutMaps", {8, 11, {}, {}}, 0, 6, -1, 0, 1, 6, 7},
        LayoutCase{"FourButtonsWithoutMaps", {2, 4, {}, {}}, 0, -1, -1, 0, 1, -1, -1}));

// ---------------------------------------------------------------------------
// Names of buttons in the settings.

TEST(PadButtonNames, AreReadAsPlayersWriteThemAndWrittenBack) {
    struct Row {
        const char* text;
        bool good;
        const char* written;
    };
    const Row rows[] = {{"a", true, "a"},         {"Start", true, "start"}, {"LB", true, "lb"},
                        {"7", true, "7"},         {"255", true, "255"},     {"256", false, ""},
                        {"", false, ""},          {"-1", false, ""},        {"select", false, ""},
                        {"a ", false, ""},        {"1e1", false, ""}};
    for (const Row& row : rows) {
        pad::button_choice choice;
        EXPECT_EQ(pad::parse_button(row.text, choice), row.good) << '"' << row.text << '"';
        if (row.good) {
            EXPECT_EQ(pad::to_text(choice), row.written) << row.text;
        }
    }
}

// ---------------------------------------------------------------------------
// What the events mean.

constexpr int kStickX = 0, kStickY = 1, kLeftTrigger = 2, kDpadX = 6, kDpadY = 7;
constexpr int kA = 0, kB = 1, kX = 2, kBack = 6, kStart = 7;
constexpr int kEnd = 32767;

class PadEvents : public ::testing::Test {
protected:
    explicit PadEvents(const pad::choices& chosen = {}) : state_(pad::controls_of(xbox_layout()), chosen) {
        // The pad as it comes: everything at rest, the triggers at their end.
        for (int axis = 0; axis < 8; axis++)
            initial(pad::kAxisRecord, axis, axis == kLeftTrigger || axis == 5 ? -kEnd : 0);
        for (int b = 0; b < 11; b++) initial(pad::kButtonRecord, b, 0);
    }

    void initial(std::uint8_t type, int number, int value) {
        send(static_cast<std::uint8_t>(type | pad::kInitialState), number, value);
    }
    void axis(int number, int value) { send(pad::kAxisRecord, number, value); }
    void button(int number, bool down) { send(pad::kButtonRecord, number, down ? 1 : 0); }
    // The time the events come at, from the pad's start.
    void at(std::chrono::milliseconds ms) {
        now_ = start_ + ms;
        state_.run_until(now_, events_);
    }
    std::vector<event> take() {
        std::vector<event> taken;
        taken.swap(events_);
        return taken;
    }
    std::vector<direction> pushes() {
        std::vector<direction> ways;
        for (const event& e : take()) {
            EXPECT_EQ(e.what, event::pushed);
            ways.push_back(e.way);
        }
        return ways;
    }

    pad::state state_;
    const pad::clock::time_point start_ = pad::clock::time_point() + 1h;
    pad::clock::time_point now_ = start_;

private:
    void send(std::uint8_t type, int number, int value) {
        const pad::record r{0, static_cast<std::int16_t>(value), type, static_cast<std::uint8_t>(number)};
        state_.take(r, now_, events_);
    }

    std::vector<event> events_;
};

TEST_F(PadEvents, AHeldDirectionRepeatsAfterItsDelayThenAtItsRateUntilLetGo) {
    axis(kDpadX, -kEnd);
    EXPECT_EQ(pushes(), std::vector<direction>{direction::left});
    at(169ms);
    EXPECT_TRUE(pushes().empty());
    at(170ms);
    at(219ms);
    at(220ms);
    EXPECT_EQ(pushes(), (std::vector<direction>{direction::left, direction::left}));
    axis(kDpadX, 0);
    at(1000ms);
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(state_.next_due(), pad::clock::time_point::max());
}

TEST_F(PadEvents, AWakingLateGivesOneRepeatNotABurst) {
    axis(kDpadX, kEnd);
    at(900ms);  // six repeats were due
    EXPECT_EQ(pushes(), (std::vector<direction>{direction::right, direction::right}));
    EXPECT_EQ(state_.next_due(), start_ + 950ms);
}

TEST_F(PadEvents, AnotherDirectionStartsItsOwnDelay) {
    axis(kDpadX, -kEnd);
    at(100ms);
    axis(kDpadX, kEnd);  // rocked across without a stop
    at(200ms);           // the left's repeat would have come at 170
    EXPECT_EQ(pushes(), (std::vector<direction>{direction::left, direction::right}));
    EXPECT_EQ(state_.next_due(), start_ + 270ms);
}

TEST_F(PadEvents, TheStickCountsBeyondItsDeadZoneAndTheFurtherAxisDecides) {
    struct Row {
        const char* name;
        int x, y;
        direction expected;
    };
    const Row rows[] = {
        {"resting a little off", 8000, -6000, direction::none},
        {"just inside 30 %", -9800, 0, direction::none},
        {"beyond", -12000, 0, direction::left},
        {"left and a little down", -20000, 15000, direction::left},
        {"down and a little right", 15000, 20000, direction::down},
        {"up", 0, -30000, direction::up},
    };
    for (const Row& row : rows) {
        // The kernel sends the axes one by one: the one pushed further
        // first, as a stick leaving the centre crosses the zone there first.
        if (std::abs(row.x) >= std::abs(row.y)) {
            axis(kStickX, row.x);
            axis(kStickY, row.y);
        } else {
            axis(kStickY, row.y);
            axis(kStickX, row.x);
        }
        const std::vector<direction> got = pushes();
        if (row.expected == direction::none)
            EXPECT_TRUE(got.empty()) << row.name;
        else
            EXPECT_EQ(got, std::vector<direction>{row.expected}) << row.name;
        axis(kStickX, 0);
        axis(kStickY, 0);
        take();
    }
}

TEST_F(PadEvents, TheDpadOnADiagonalMovesSideways) {
    axis(kDpadY, kEnd);
    axis(kDpadX, -kEnd);
    EXPECT_EQ(pushes(), (std::vector<direction>{direction::down, direction::left}));
    axis(kDpadX, 0);  // down still held
    EXPECT_EQ(pushes(), std::vector<direction>{direction::down});
}

TEST_F(PadEvents, TriggersAtRestOrPulledAreNoDirectionAndNoButton) {
    axis(kLeftTrigger, kEnd);
    axis(kLeftTrigger, -kEnd);
    axis(5, 0);
    at(1000ms);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(state_.next_due(), pad::clock::time_point::max());
}

TEST(PadAtRest, AnAxisRestingOffCentreIsNeverADirectionNorAButtonHeldAPress) {
    // A pad that names no axis: the first two are taken for the stick, and
    // here one of them is a trigger resting at its end.
    pad::state s(pad::controls_of({2, 2, {}, {}}), {});
    std::vector<event> events;
    const auto now = pad::clock::now();
    s.take({0, -kEnd, pad::kAxisRecord | pad::kInitialState, 0}, now, events);
    s.take({0, 0, pad::kAxisRecord | pad::kInitialState, 1}, now, events);
    s.take({0, 1, pad::kButtonRecord | pad::kInitialState, 0}, now, events);  // held as it came
    s.take({0, -kEnd, pad::kAxisRecord, 0}, now, events);
    s.take({0, 0, pad::kButtonRecord, 0}, now, events);
    EXPECT_TRUE(events.empty());
    s.take({0, kEnd, pad::kAxisRecord, 1}, now, events);  // the other axis still works
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].way, direction::down);
}

TEST_F(PadEvents, ButtonsCarryTheirMenuAndLevelRoles) {
    struct Row {
        int button;
        unsigned roles;
    };
    const Row rows[] = {{kA, pad::confirms | pad::shifts},
                        {kB, pad::goes_back | pad::drops},
                        {kStart, pad::confirms | pad::pauses},
                        {kBack, pad::goes_back | pad::leaves},
                        {kX, 0}};
    for (const Row& row : rows) {
        button(row.button, true);
        button(row.button, false);
        const std::vector<event> got = take();
        if (row.roles == 0) {
            EXPECT_TRUE(got.empty()) << row.button;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << row.button;
        EXPECT_EQ(got[0].what, event::pressed);
        EXPECT_EQ(got[0].roles, row.roles) << row.button;
    }
}

class PadRebound : public PadEvents {
protected:
    static pad::choices shift_on_x() {
        pad::choices c;
        c.shift = {false, pad::button::x, 0};
        c.drop = {true, pad::button::a, 3};  // by the pad's number: Y
        return c;
    }
    PadRebound() : PadEvents(shift_on_x()) {}
};

TEST_F(PadRebound, AButtonChosenInTheSettingsTakesTheRoleFromTheDefault) {
    EXPECT_EQ(state_.roles_of(kX), unsigned{pad::shifts});
    EXPECT_EQ(state_.roles_of(3), unsigned{pad::drops});
    EXPECT_EQ(state_.roles_of(kA), unsigned{pad::confirms});  // A still confirms in the menus
    EXPECT_EQ(state_.roles_of(kB), unsigned{pad::goes_back});
}

TEST_F(PadEvents, TheLeaveButtonCountsOnceWhenHeldAMoment) {
    button(kBack, true);
    take();
    at(599ms);
    EXPECT_TRUE(take().empty());
    at(600ms);
    at(2000ms);
    std::vector<event> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, event::held);
    EXPECT_TRUE(got[0].roles & pad::leaves);

    button(kBack, false);
    button(kBack, true);  // a short press, let go in time
    at(2300ms);
    button(kBack, false);
    at(4000ms);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, event::pressed);
}

TEST_F(PadEvents, APadPulledOutLetsGoOfWhatItHeld) {
    axis(kDpadX, -kEnd);
    button(kBack, true);
    take();
    state_.let_go();
    at(5000ms);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(state_.next_due(), pad::clock::time_point::max());
}

}  // namespace
