// SPDX-License-Identifier: GPL-3.0-or-later
// A level played to its end: its time run out, or its stones collected by
// a bot that reads the board off the screen.
#include "game_test.h"
#include "level_bot.h"

namespace window_tests {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

using LevelEnd = GameTest<>;

// A block pushed against the wall does not fall while the pushes go on, so
// the board never fills and level 1's 120 seconds run out.
TEST_F(LevelEnd, TimeRunsOutWhileTheBlockIsHeldAgainstTheWall) {
    start_at_main_menu();
    start_level_1();
    const int score = lose_level({kLeftKey, 250ms, 150s}, "You're out of time!", "You completed 0 levels");
    EXPECT_TRUE(counter_shows(game().screenshot(), kTimeCounter, 0));
    press("Return");
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(log_lines(), (Lines{"Level 1", "Points at end: " + std::to_string(score), "You're out of time!",
                                  "End of game!", ""}));
}

// The clock is fixed at the start, so the stones come in the same order on
// every run, and so do the bot's moves.
const harness::LaunchOptions kFixedClock{{"faketime", "-f", "@2026-01-01 00:00:00"}, {}};

// Level 1 completed: the time bonus is 100 points for every second the time
// counter shows at the end, and the level's 1000 points come after its box.
// Level 2, filled by drops, is then lost with the score of both.
TEST_F(LevelEnd, CompletedLevelEarnsItsBonusesAndLeadsToTheNext) {
    start_at_main_menu(kFixedClock);
    start_level_1();
    LevelBot bot(game());
    const harness::Image done = bot.play_until(
        [](const harness::Image& shot) { return shows_box_heading(shot, "Level 1 completed!"); },
        "a box headed \"Level 1 completed!\"");
    const std::optional<int> seconds_left = counter_value(done, kTimeCounter, 0, 120);
    ASSERT_TRUE(seconds_left) << "the time counter shows no number of seconds";
    EXPECT_TRUE(counter_shows(done, kStonesCounter, 0)) << "the stones counter does not show 0";
    const int bonus = 100 * *seconds_left;
    wait_for_box({"Level 1 completed!", "Level points: 1000", "Time bonus: " + std::to_string(bonus), ""});
    const std::optional<int> level_1_points = logged_points_at_end();
    ASSERT_TRUE(level_1_points);
    EXPECT_TRUE(counter_shows(done, kScoreCounter, *level_1_points));

    press("Return");
    wait_for_box({"Prepare for level 2", "5 different stones", "", ""});
    press("Return");
    const int level_2_start = *level_1_points + bonus + 1000;
    wait_for([&](const harness::Image& shot) { return counter_shows(shot, kScoreCounter, level_2_start); },
                           "the score " + std::to_string(level_2_start) + " at the start of level 2");

    const int score = lose_level({kDropKey, 300ms, 90s}, "You got stucked!", "You completed 1 level");
    EXPECT_GE(score, level_2_start);
    press("Return");
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(log_lines(), (Lines{"Level 1", "Points at end: " + std::to_string(*level_1_points), "Level 2",
                                  "Points at end: " + std::to_string(score), "You got stucked!", "End of game!", ""}));
    RecordProperty("blocks_to_complete_level_1", bot.blocks_placed());
}

}  // namespace
}  // namespace window_tests
