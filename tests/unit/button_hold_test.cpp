// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse buttons as the dialogs read them: a tap seen as a press, a
// double tap as two, a held press and a drag as they are, other threads'
// reads left out of the count, and what waits dropped when a dialog starts
// or too much piles up.
#include "button_hold.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// A row: what happens, one word a step, and what each read must see.
//   press, release   the driver reports the left button down, up
//   move             the driver reports a move: the buttons as they are
//   pass             a pass of the dialog loop begins
//   dialog           a dialog starts
//   0, 1             the game's thread reads and must see that
//   other0, other1   another thread (the double-click timer) reads
struct HoldCase {
    const char* name;
    std::string steps;
};

void PrintTo(const HoldCase& k, std::ostream* out) { *out << k.steps; }

std::string repeat(int times, const std::string& steps) {
    std::string all;
    for (int i = 0; i < times; i++) all += steps;
    return all;
}

int read_on_another_thread(button_hold& hold, int now) {
    int seen = -1;
    std::thread other([&] { seen = hold.read(now); });
    other.join();
    return seen;
}

class ButtonHold : public ::testing::TestWithParam<HoldCase> {};

// The row's reads are compared as the row writes them, so that a failure
// shows what was seen beside what was expected.
TEST_P(ButtonHold, ShowsEveryChangeInOrderUntilSeen) {
    button_hold hold;
    int now = 0;  // the buttons as the driver has them
    std::istringstream steps(GetParam().steps);
    std::string expected, seen;
    for (std::string step; steps >> step;) {
        if (step == "press" || step == "release") {
            now = step == "press" ? 1 : 0;
            hold.record(now);
        } else if (step == "move") {
            hold.record(now);
        } else if (step == "pass") {
            hold.pass_begins();
        } else if (step == "dialog") {
            hold.start_afresh(now);
        } else if (step == "0" || step == "1") {
            expected += step + " ";
            seen += std::to_string(hold.read(now)) + " ";
        } else if (step == "other0" || step == "other1") {
            expected += step + " ";
            seen += "other" + std::to_string(read_on_another_thread(hold, now)) + " ";
        } else {
            throw std::invalid_argument("no such step: " + step);
        }
    }
    EXPECT_EQ(seen, expected) << GetParam().steps;
}

const std::string kTap = "press release ";
// As many changes as may wait: a press and a release a tap.
const std::string kQueueFull = repeat(static_cast<int>(button_hold::MOST_WAITING) / 2, kTap);

INSTANTIATE_TEST_SUITE_P(
    Sequences, ButtonHold,
    ::testing::Values(
        // One read for the pass, one for the button's tracking loop; the
        // loop's next read ends it.
        HoldCase{"Tap", kTap + "pass 1 1 0"},
        HoldCase{"DoubleTap", kTap + kTap + "pass 1 1 0 0 1 1 0"},
        // Allegro's own message box runs its loop without telling passes.
        HoldCase{"TapReadByALoopThatTellsNoPasses", kTap + "1 1 0"},
        // The pass was waiting to tell a double click and read it once.
        HoldCase{"PressReadOnceInAPassIsShownInTheNextToo", kTap + "pass 1 pass 1 1 0"},
        HoldCase{"PressShownNoLongerThanThePassAfterItsFirstRead", kTap + "pass 1 pass 1 pass 0"},
        HoldCase{"HeldPressReadsAsItIs", "press pass 1 1 1 pass 1 1 release 0 0 pass 0"},
        // Every move is reported with the buttons as they are.
        HoldCase{"DragMovesQueueNothing", "press pass 1 " + repeat(20, "move ") + "1 1 pass 1 release 0 0"},
        HoldCase{"OtherThreadsSeeWhatIsShownWithoutCounting", kTap + "pass 1 other1 other1 1 0 other0"},
        HoldCase{"ClicksMadeBeforeADialogAreDropped", kTap + kTap + "dialog pass 0 0 0"},
        HoldCase{"PressHeldAsADialogStartsIsKept", kTap + "press dialog pass 1 1 1 release 0"},
        HoldCase{"AsManyAsMayWaitAreAllShown", kQueueFull + "pass 1 1 0 0 1 1"},
        HoldCase{"OneMoreDropsThemAll", kQueueFull + "press pass 1 1 1 release 0"}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

}  // namespace
