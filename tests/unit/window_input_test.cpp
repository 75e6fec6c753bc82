// SPDX-License-Identifier: GPL-3.0-or-later
// The window's events sorted as Xlib reads them: sequences of events played
// through the sorter, as the X server sends them.
// GoogleTest first: Xlib's headers define None, a name GoogleTest uses.
#include <gtest/gtest.h>

#include "window_input.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr Window kDrawing = 0x400002, kManaged = 0x400001, kOther = 0x600001;
constexpr KeyCode kF11 = 95, kEnter = 36, kKeypadEnter = 104, kLetterJ = 44;

window_input::event_sorter new_sorter() { return {{kDrawing, kManaged}, {kF11, kEnter, kKeypadEnter}}; }

XEvent key(int type, KeyCode code, Time time, unsigned modifiers = 0, bool sent = false) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.window = kManaged;
    e.xkey.keycode = code;
    e.xkey.time = time;
    e.xkey.state = modifiers;
    e.xkey.send_event = sent;
    return e;
}

XEvent press(KeyCode code, Time time, unsigned modifiers = 0) { return key(KeyPress, code, time, modifiers); }
XEvent release(KeyCode code, Time time, unsigned modifiers = 0) { return key(KeyRelease, code, time, modifiers); }

XEvent crossing(int type, int detail) {
    XEvent e{};
    e.xcrossing.type = type;
    e.xcrossing.window = kManaged;
    e.xcrossing.detail = detail;
    return e;
}

XEvent focus_out() {
    XEvent e{};
    e.xfocus.type = FocusOut;
    e.xfocus.window = kManaged;
    return e;
}

// A key held from `from` to `to` (ms), as X's auto-repeat sends it after
// its delay: a release and a press at one moment, every 33 ms; or, where
// the client asked for detectable auto-repeat, the presses alone.
std::vector<XEvent> held_key(KeyCode code, Time from, Time to, bool detectable, unsigned modifiers = 0) {
    std::vector<XEvent> events{press(code, from, modifiers)};
    for (Time t = from + 660; t < to; t += 33) {
        if (!detectable) events.push_back(release(code, t, modifiers));
        events.push_back(press(code, t, modifiers));
    }
    events.push_back(release(code, to, modifiers));
    return events;
}

std::vector<XEvent> joined(std::initializer_list<std::vector<XEvent>> parts) {
    std::vector<XEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct KeySequence {
    std::string name;
    std::vector<XEvent> events;
    int toggles;         // how many times fullscreen is asked for
    std::size_t passed;  // how many of the events the game sees
};

void PrintTo(const KeySequence& sequence, std::ostream* out) { *out << sequence.name; }

class ToggleKeys : public ::testing::TestWithParam<KeySequence> {};

TEST_P(ToggleKeys, AskForOneToggleAPressAndNeverReachTheGame) {
    window_input::event_sorter sorter = new_sorter();
    int toggles = 0;
    std::size_t passed = 0;
    for (XEvent event : GetParam().events) {
        if (sorter.sort(event, {})) passed++;
        if (sorter.take_requests().toggle) toggles++;
    }
    EXPECT_EQ(toggles, GetParam().toggles);
    EXPECT_EQ(passed, GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ToggleKeys,
    ::testing::Values(
        KeySequence{"F11Tapped", {press(kF11, 1000), release(kF11, 1080)}, 1, 0},
        KeySequence{"F11HeldTwoSeconds", held_key(kF11, 1000, 3000, false), 1, 0},
        KeySequence{"F11HeldTwoSecondsDetectableRepeat", held_key(kF11, 1000, 3000, true), 1, 0},
        KeySequence{"F11TappedTwice", {press(kF11, 1000), release(kF11, 1080), press(kF11, 1300), release(kF11, 1390)},
                    2, 0},
        // Keys sent by another program carry no time: each press is a press.
        KeySequence{"F11SentTwice",
                    {key(KeyPress, kF11, 0, 0, true), key(KeyRelease, kF11, 0, 0, true),
                     key(KeyPress, kF11, 0, 0, true), key(KeyRelease, kF11, 0, 0, true)},
                    2, 0},
        KeySequence{"AltEnterHeld", held_key(kEnter, 1000, 2500, false, Mod1Mask), 1, 0},
        KeySequence{"AltKeypadEnter", {press(kKeypadEnter, 1000, Mod1Mask), release(kKeypadEnter, 1050, Mod1Mask)},
                    1, 0},
        // Enter alone is the game's, and so is a letter.
        KeySequence{"EnterWithoutAlt", {press(kEnter, 1000), release(kEnter, 1050)}, 0, 2},
        KeySequence{"LetterHeld", held_key(kLetterJ, 1000, 2000, false), 0, held_key(kLetterJ, 1000, 2000, false).size()},
        // Alt let go before Enter: the release still belongs to the toggle.
        KeySequence{"AltReleasedFirst", {press(kEnter, 1000, Mod1Mask), release(kEnter, 1100)}, 1, 0},
        // The window shrank from under the pointer as F11 left fullscreen:
        // the release went to another window, so the next press is new.
        KeySequence{"ReleaseLostAfterLeaving",
                    {press(kF11, 1000), crossing(LeaveNotify, NotifyNonlinear), press(kF11, 2000),
                     release(kF11, 2080)},
                    2, 1},
        KeySequence{"ReleaseLostAfterFocusOut", {press(kF11, 1000), focus_out(), press(kF11, 2000)}, 2, 1},
        // Into a child window is not leaving: the key is still held.
        KeySequence{"HeldWhileEnteringAChild",
                    joined({{press(kF11, 1000), crossing(LeaveNotify, NotifyInferior)},
                            held_key(kF11, 1000, 2000, false)}),
                    1, 1}),
    [](const auto& info) { return info.param.name; });

// Pointer positions in the game's windows are the picture's pixel under
// them; elsewhere they stay as they are.
TEST(PointerEvents, AreMovedIntoThePictureOfTheirWindowOnly) {
    const window_input::view view{{2, 40, 20}, 0, 0};  // factor 2, the picture at (40, 20)
    struct Case {
        int type;
        Window window;
        int x, y;
        int expected_x, expected_y;
    };
    const Case cases[] = {
        {MotionNotify, kManaged, 40, 20, 0, 0},
        {MotionNotify, kDrawing, 41, 21, 0, 0},
        {MotionNotify, kDrawing, 1319, 979, 639, 479},
        {ButtonPress, kDrawing, 100, 101, 30, 40},
        {ButtonRelease, kManaged, 100, 101, 30, 40},
        {MotionNotify, kDrawing, 0, 0, -20, -10},  // on the black border, left of the picture
        {MotionNotify, kOther, 100, 101, 100, 101},
        {ButtonPress, kOther, 100, 101, 100, 101},
    };
    window_input::event_sorter sorter = new_sorter();
    for (const Case& c : cases) {
        XEvent e{};
        e.type = c.type;
        if (c.type == MotionNotify) {
            e.xmotion.window = c.window;
            e.xmotion.x = c.x;
            e.xmotion.y = c.y;
        } else {
            e.xbutton.window = c.window;
            e.xbutton.x = c.x;
            e.xbutton.y = c.y;
        }
        EXPECT_TRUE(sorter.sort(e, view));
        const int x = c.type == MotionNotify ? e.xmotion.x : e.xbutton.x;
        const int y = c.type == MotionNotify ? e.xmotion.y : e.xbutton.y;
        EXPECT_EQ(x, c.expected_x) << "event " << c.type << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.expected_y) << "event " << c.type << " at " << c.x << "," << c.y;
    }
    EXPECT_FALSE(sorter.take_requests().pointer_check);
}

// A crossing is placed where Allegro has the pointer (it may have been
// measured against where a window manager had the window before), and asks
// for the pointer to be looked up.
TEST(PointerEvents, CrossingsKeepAllegrosPointerAndAskWhereItIs) {
    window_input::event_sorter sorter = new_sorter();
    XEvent enter = crossing(EnterNotify, NotifyNonlinear);
    enter.xcrossing.x = enter.xcrossing.y = 5;
    EXPECT_TRUE(sorter.sort(enter, {{3, 0, 0}, 100, 200}));
    EXPECT_EQ(enter.xcrossing.x, 100);
    EXPECT_EQ(enter.xcrossing.y, 200);
    EXPECT_TRUE(sorter.take_requests().pointer_check);
    EXPECT_FALSE(sorter.take_requests().pointer_check);  // taken once
}

TEST(WindowEvents, BecomeRequestsForAfterTheReading) {
    window_input::event_sorter sorter = new_sorter();

    XEvent exposed{};
    exposed.xexpose.type = Expose;
    exposed.xexpose.window = kDrawing;
    EXPECT_FALSE(sorter.sort(exposed, {})) << "Allegro would repaint the picture's rectangle";
    exposed.xexpose.window = kOther;
    EXPECT_TRUE(sorter.sort(exposed, {}));
    window_input::requests asked = sorter.take_requests();
    EXPECT_TRUE(asked.repaint);
    EXPECT_FALSE(asked.configured || asked.reparented || asked.toggle);

    XEvent configured{};
    configured.xconfigure.type = ConfigureNotify;
    configured.xconfigure.window = kDrawing;  // the inner window: the game's own layout
    configured.xconfigure.width = 10;
    EXPECT_TRUE(sorter.sort(configured, {}));
    EXPECT_FALSE(sorter.take_requests().configured);
    configured.xconfigure.window = kManaged;
    configured.xconfigure.width = 1920;
    configured.xconfigure.height = 1080;
    EXPECT_TRUE(sorter.sort(configured, {}));
    asked = sorter.take_requests();
    EXPECT_TRUE(asked.configured);
    EXPECT_EQ(asked.configured_w, 1920);
    EXPECT_EQ(asked.configured_h, 1080);
    EXPECT_TRUE(asked.pointer_check);
    EXPECT_FALSE(asked.repaint);

    XEvent reparented{};
    reparented.xreparent.type = ReparentNotify;
    reparented.xreparent.window = kManaged;
    EXPECT_TRUE(sorter.sort(reparented, {}));
    EXPECT_TRUE(sorter.take_requests().reparented);
    EXPECT_FALSE(sorter.take_requests().reparented);
}

}  // namespace
