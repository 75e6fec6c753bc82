// SPDX-License-Identifier: GPL-3.0-or-later
// The intro's pauses on a clock of the test's own: how long they last when
// every sleep wakes late, as on a busy machine, and what cuts them short.
#include "timed_pause.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

// A clock that moves only when the pause sleeps, and every sleep that
// wakes `late` after it should.
struct BusyMachine {
    milliseconds late{0};
    milliseconds now{1000};
    int sleeps = 0;

    milliseconds pause(milliseconds length, int stop_after_sleeps = -1) {
        const milliseconds start = now;
        timed_pause(
            length, [this] { return now; },
            [this](milliseconds step) {
                now += step + late;
                sleeps++;
            },
            [this, stop_after_sleeps] { return stop_after_sleeps >= 0 && sleeps >= stop_after_sleeps; });
        return now - start;
    }
};

struct Case {
    int length_ms;
    int late_ms;
};

class TimedPause : public ::testing::TestWithParam<Case> {};

// Never shorter than asked, and late by one sleep's lateness at most: a
// count of 10 ms steps would make the 750 ms pause 1125 ms long with every
// sleep 5 ms late.
TEST_P(TimedPause, LastsItsLengthWhateverTheLoad) {
    BusyMachine machine;
    machine.late = milliseconds(GetParam().late_ms);
    const milliseconds lasted = machine.pause(milliseconds(GetParam().length_ms));
    EXPECT_GE(lasted.count(), GetParam().length_ms);
    EXPECT_LE(lasted.count(), GetParam().length_ms + GetParam().late_ms);
}

INSTANTIATE_TEST_SUITE_P(IntroPauses, TimedPause,
                         ::testing::Values(Case{750, 0}, Case{750, 5}, Case{750, 40}, Case{70, 3}, Case{100, 9},
                                           Case{350, 250}, Case{5, 1}, Case{0, 5}));

TEST(TimedPause, EndsAtOnceWhenToldToStop) {
    BusyMachine already_stopped;
    EXPECT_EQ(already_stopped.pause(milliseconds(750), 0).count(), 0);
    BusyMachine stopped_midway;
    EXPECT_EQ(stopped_midway.pause(milliseconds(750), 3).count(), 30);
}

}  // namespace
