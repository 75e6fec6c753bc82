// SPDX-License-Identifier: GPL-3.0-or-later
// The counters beside the board, their warning sounds, and the clocks.
#include "assets.h"
#include "board_fixture.h"
#include "fake_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ostream>
#include <vector>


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

// ---------------------------------------------------------------------------
// The clocks asleep.  The game reads the clocks only when it wakes: for a
// key, or at the moment next_clock_change names.  On a clock the test
// moves, a level's fall steps and seconds must come at the very
// milliseconds at which they came when a timer took a millisecond off each
// clock and the game looked every millisecond.

using Steady = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

Steady::time_point fixed_now;
Steady::time_point fixed_clock() { return fixed_now; }

// What happens in the level, at a moment in milliseconds from its start
// (between whole milliseconds too, as keys come).
struct Happening {
    enum Kind { Drop, Move, Pause, GoOn, HexagonBonus, Resolve } kind;
    double at;
};

// A fall step or a second, as the game saw it.
struct Moment {
    char what;  // 'f' a fall step, 's' a second
    double at;
    int value;
    bool operator==(const Moment& o) const { return what == o.what && at == o.at && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << m.what << "@" << m.at << "=" << m.value;
}

constexpr int kNormalSpeed = 800, kDropHeadstart = 600, kPassPause = 400;

// The level's rules for the clocks, as the play loop applies them, over
// either way of counting.  `Clocks` gives t (the countdown), s (the
// seconds), stop() and go_on(), and busy(ms) for time the game spends
// without looking (the passes' pauses).
template <class Clocks>
class LevelClocks {
public:
    explicit LevelClocks(Clocks& c) : c_(c) {
        c_.set_t(kNormalSpeed);
        c_.set_s(120);
        shown_ = c_.s();
    }

    void happen(const Happening& h) {
        switch (h.kind) {
        case Happening::Drop:
            speed_ = 1;
            c_.add_t(-kDropHeadstart);
            break;
        case Happening::Move: c_.set_t(speed_); break;
        case Happening::Pause: c_.stop(); break;
        case Happening::GoOn: c_.go_on(); break;
        case Happening::HexagonBonus: c_.add_s(10); break;
        case Happening::Resolve:
            for (int pass = 0; pass < 2; pass++) {
                c_.busy(kPassPause);
                c_.add_t(kPassPause);
            }
            break;
        }
    }

    // What the play loop does with the clocks on each look.  A fall step
    // is drawn, and the next pass looks again at once: the steps a drop
    // leaves due come one after the other.
    void look(double now, std::vector<Moment>& seen) {
        while (c_.t() < 0) {
            seen.push_back({'f', now, 0});
            if (++falls_ % 7 == 0) speed_ = kNormalSpeed;  // a landing
            c_.add_t(speed_);
        }
        if (c_.s() != shown_) {
            shown_ = c_.s();
            seen.push_back({'s', now, shown_});
        }
    }

private:
    Clocks& c_;
    int speed_ = kNormalSpeed;
    int falls_ = 0;
    int shown_;
};

// The game's clocks, on the fixed clock.
struct GameClocks {
    void set_t(int v) { tcount = v; }
    void set_s(int v) { seccount = v; }
    void add_t(int d) { tcount.fetch_add(d); }
    void add_s(int d) { seccount.fetch_add(d); }
    int t() { return tcount.load(); }
    int s() { return seccount.load(); }
    void stop() { stop_clocks(); }
    void go_on() { run_clocks(); }
    void busy(int ms) { fixed_now += std::chrono::milliseconds(ms); }
};

// The clocks as the millisecond timers counted them, a tick at every whole
// millisecond of `now`.
struct TimerClocks {
    int tc = 0, sc = 0, ms_into_second = 0;
    bool stopped = false;
    double now = 0;
    int elapsed = 0;  // whole milliseconds ticked
    void tick_to(double then) {
        now = std::max(now, then);
        while (elapsed + 1 <= now) {
            elapsed++;
            if (stopped) continue;
            tc--;
            if (++ms_into_second == 1000) {
                ms_into_second = 0;
                sc--;
            }
        }
    }
    void set_t(int v) { tc = v; }
    void set_s(int v) { sc = v; }
    void add_t(int d) { tc += d; }
    void add_s(int d) { sc += d; }
    int t() { return tc; }
    int s() { return sc; }
    void stop() { stopped = true; }
    void go_on() { stopped = false; }
    void busy(int ms) { tick_to(now + ms); }
};

const Happening kLevel[] = {
    {Happening::Move, 1500.25},  {Happening::Drop, 2345.4},      {Happening::Move, 4100.0},
    {Happening::Resolve, 4900.7}, {Happening::HexagonBonus, 5210.5}, {Happening::Pause, 7000.3},
    {Happening::GoOn, 9100.8},    {Happening::Drop, 9650.0},      {Happening::Resolve, 11000.1},
};
constexpr double kLevelEnd = 15000;

// Looked at every millisecond, with the timers counting.
std::vector<Moment> looked_at_every_millisecond() {
    TimerClocks c;
    LevelClocks<TimerClocks> level(c);
    std::vector<Moment> seen;
    std::size_t next = 0;
    for (int ms = 0; ms <= kLevelEnd; ms++) {
        c.tick_to(ms);
        level.look(c.now, seen);
        while (next < std::size(kLevel) && kLevel[next].at < ms + 1) {
            c.tick_to(kLevel[next].at);
            level.happen(kLevel[next++]);
            level.look(c.now, seen);
        }
    }
    return seen;
}

double ms_since(Steady::time_point start) { return Ms(fixed_now - start).count(); }

// Asleep between looks: woken by the happenings (a key rings the bell) and
// at the moments next_clock_change names, late by `lateness` (a busy
// machine).
std::vector<Moment> asleep(double lateness) {
    // The seconds count on from wherever the last test left them: wait for
    // the next one, so that the level starts on a whole second.
    run_clocks_on(fixed_clock);
    seccount = 0;
    while (seccount.load() == 0) fixed_now += std::chrono::milliseconds(1);
    const Steady::time_point start = fixed_now;

    GameClocks c;
    LevelClocks<GameClocks> level(c);
    std::vector<Moment> seen;
    std::size_t next = 0;
    while (ms_since(start) <= kLevelEnd) {
        level.look(ms_since(start), seen);
        const Steady::time_point change = next_clock_change();
        const Steady::time_point happening =
            next < std::size(kLevel) ? start + std::chrono::duration_cast<Steady::duration>(Ms(kLevel[next].at))
                                     : Steady::time_point::max();
        if (happening <= change) {
            fixed_now = std::max(fixed_now, happening);  // a key that came while the game was busy
            level.happen(kLevel[next++]);
        } else {
            fixed_now = change + std::chrono::duration_cast<Steady::duration>(Ms(lateness));
        }
    }
    run_clocks_on(nullptr);
    return seen;
}

TEST(ClocksAsleep, FallStepsAndSecondsComeAtTheMillisecondsTheTimersGaveThem) {
    const std::vector<Moment> timers = looked_at_every_millisecond();
    const std::vector<Moment> woken = asleep(0);
    ASSERT_GT(timers.size(), 25u);
    EXPECT_EQ(woken, timers);
}

// Woken late, the game sees each change late, but sees the clocks as the
// timers would have them by then: no step is lost and no second is
// counted twice.
TEST(ClocksAsleep, AWakingLateSeesWhatTheTimersWouldShowThen) {
    const std::vector<Moment> timers = looked_at_every_millisecond();
    const std::vector<Moment> woken = asleep(0.6);
    auto count = [](const std::vector<Moment>& moments, char what) {
        return std::count_if(moments.begin(), moments.end(), [what](const Moment& m) { return m.what == what; });
    };
    EXPECT_EQ(count(woken, 'f'), count(timers, 'f'));

    ASSERT_EQ(count(woken, 's'), count(timers, 's'));
    for (std::size_t i = 0, j = 0; i < woken.size(); i++) {
        if (woken[i].what != 's') continue;
        while (timers[j].what != 's') j++;
        EXPECT_EQ(woken[i].value, timers[j].value);
        EXPECT_GE(woken[i].at, timers[j].at);
        EXPECT_LT(woken[i].at, timers[j].at + 1);
        j++;
    }
}

}  // namespace
