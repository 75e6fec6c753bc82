// SPDX-License-Identifier: GPL-3.0-or-later
// The counters beside the board, their warning sounds, and the clocks.
#include "assets.h"
#include "board_fixture.h"
#include "fake_pack.h"

#include <gtest/gtest.h>


namespace {

constexpr int MARKER = 0xABCDEF;

struct CounterBox {
    int x, y, w;
};
constexpr CounterBox TIME_BOX = {448, 203, 91};
constexpr CounterBox STONES_BOX = {448, 290, 91};
constexpr CounterBox SCORE_BOX = {448, 377, 162};

class Counters : public ::testing::Test {
protected:
    FakePack pack;
    FakePack::Screen screen_stand_in;
    EffectsRecorder recorder;
    void SetUp() override {
        buffer = create_bitmap_ex(32, BOARD_W, BOARD_H);
        forget_counters();
    }
    void TearDown() override {
        destroy_bitmap(buffer);
        buffer = nullptr;
    }
    void paint_marker(CounterBox box) {
        rectfill(screen, box.x, box.y, box.x + box.w - 1, box.y + 45, MARKER);
    }
    // True when the box shows the play screen with some text on it, false
    // when it still holds the marker.
    bool redrawn(CounterBox box) {
        return screen_stand_in.rgb(box.x, box.y) == FakePack::BACKGROUND;
    }
    bool has_text(CounterBox box) {
        for (int y = box.y; y < box.y + 46; y++)
            for (int x = box.x; x < box.x + box.w; x++)
                if (screen_stand_in.rgb(x, y) != FakePack::BACKGROUND) return true;
        return false;
    }
};

TEST_F(Counters, EachIsDrawnOnlyWhenItsValueChanges) {
    struct Step {
        int value;
        bool drawn;
    };
    const Step steps[] = {{120, true}, {120, false}, {119, true}, {119, false}, {200, true}};
    for (const Step& step : steps) {
        paint_marker(TIME_BOX);
        paint_marker(STONES_BOX);
        paint_marker(SCORE_BOX);
        seccount = step.value;
        totscore = step.value;
        print_time();
        print_stones(step.value);
        print_score();
        for (CounterBox box : {TIME_BOX, STONES_BOX, SCORE_BOX}) {
            EXPECT_EQ(redrawn(box), step.drawn) << "value " << step.value << " box at " << box.y;
            if (step.drawn) {
                EXPECT_TRUE(has_text(box));
            }
        }
    }
}

TEST_F(Counters, AScoreOfZeroIsDrawnAtALevelStart) {
    // The score counter begins by remembering -1, and a level start
    // forgets what every counter showed: 0 is drawn both times.
    for (int start = 0; start < 2; start++) {
        paint_marker(SCORE_BOX);
        totscore = 0;
        forget_counters();
        print_score();
        EXPECT_TRUE(redrawn(SCORE_BOX)) << "level start " << start;
    }
}

TEST_F(Counters, TheLastTenSecondsWarnAndTheLastFiveBeep) {
    struct Second {
        int value;
        int warnings, ticks, beeps;
    };
    const Second seconds[] = {{12, 0, 0, 0}, {11, 0, 0, 0}, {10, 1, 1, 0}, {10, 0, 0, 0},
                              {9, 0, 0, 0},  {6, 0, 0, 0},  {5, 0, 0, 1},  {5, 0, 0, 0},
                              {4, 0, 0, 1},  {1, 0, 0, 1},  {0, 0, 0, 1},  {-1, 0, 0, 1}};
    for (const Second& second : seconds) {
        recorder.effects.clear();
        seccount = second.value;
        print_time();
        EXPECT_EQ(recorder.played(asset::TEN_SECONDS_SAMPLE), second.warnings) << second.value;
        EXPECT_EQ(recorder.played(asset::TICK_SAMPLE), second.ticks) << second.value;
        EXPECT_EQ(recorder.played(asset::BEEP_SAMPLE), second.beeps) << second.value;
    }
}

TEST_F(Counters, TheTickLoopsSlowly) {
    seccount = 10;
    print_time();
    bool found = false;
    for (const Effect& e : recorder.effects) {
        if (e.kind != Effect::Play || e.value != asset::TICK_SAMPLE) continue;
        found = true;
        EXPECT_EQ(e.frequency, 700);
        EXPECT_EQ(e.loop, 1);
    }
    EXPECT_TRUE(found);
}

// Both callbacks run every millisecond: the countdown falls at each call,
// the seconds at every thousandth (they count the milliseconds of the
// running second, so that a pause can hold them exactly).
TEST(Clocks, TimersCountDownOneAtATime) {
    tcount = 3;
    my_timer();
    EXPECT_EQ(tcount.load(), 2);

    seccount = 5;
    int calls = 0;
    while (seccount.load() == 5 && calls < 2000) {
        my_second_timer();
        calls++;
    }
    EXPECT_LE(calls, 1000) << "the running second never ended";
    for (int ms = 1; ms < 1000; ms++) my_second_timer();
    EXPECT_EQ(seccount.load(), 4);
    my_second_timer();
    EXPECT_EQ(seccount.load(), 3);
}

}  // namespace
