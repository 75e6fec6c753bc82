// SPDX-License-Identifier: GPL-3.0-or-later
// A game played through the window as a player plays it: past the intro to
// the main menu, into a game, through its message boxes and back out, and
// the game log it leaves.
#ifndef QUARVELIN_WINDOW_PLAY_SESSION_H
#define QUARVELIN_WINDOW_PLAY_SESSION_H

#include "game_test.h"
#include "play_screens.h"

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace window_tests {

constexpr const char* kLogName = "games.txt";

// The log's lines; every line ends with a newline, the last one too.
std::vector<std::string> lines_of(const std::string& text);
// The number in a line "prefix<number>", if the line is exactly that.
std::optional<int> number_after(const std::string& prefix, const std::string& line);

// The game's default keys.
constexpr const char* kLeftKey = "j";
constexpr const char* kRightKey = "l";
constexpr const char* kShiftKey = "k";
constexpr const char* kDropKey = "m";

// Presses `key` every `every` until the screen shows what `shows` accepts
// and returns that screen; after `limit` the last screen is saved in the run
// folder and the wait fails.
struct Pressing {
    std::string key;
    std::chrono::milliseconds every;
    std::chrono::seconds limit;
};
harness::Image press_until(const harness::Game& game, const harness::RunFolder& run, const Pressing& pressing,
                           const std::function<bool(const harness::Image&)>& shows, const std::string& what);

// The seconds the time counter shows, if 0 to 200.
std::optional<int> time_shown(const harness::Image& shot);

// What level 1 announces before it starts.
const MessageBox kLevel1Announcement{"Prepare for level 1", "4 different stones", "Easy one", ""};
// The box of a paused level.
const MessageBox kPausedBox{"Paused", "Press Ok to go on", "", ""};
// The box of a lost game: why, "You completed ..." and the score.
MessageBox loss_box(const std::string& reason, const std::string& completed, int score);

template <class Base = ::testing::Test>
class PlayTest : public GameTest<Base> {
protected:
    harness::Game& launch(const harness::LaunchOptions& options = {}) {
        if (!this->run_.exists(kPackName)) this->put_good_pack();
        this->game_ = std::make_unique<harness::Game>(this->x_, this->run_, kGame, options);
        return *this->game_;
    }

    // Cuts the intro short with a key and waits for the main menu, the
    // pointer parked off its buttons.  A game just started may put X's
    // pointer where it believes its own is, so the parking is kept up.
    harness::Image to_main_menu() {
        game().park_pointer();
        press_until(game(), this->run_, {"space", std::chrono::seconds(2), std::chrono::seconds(60)},
                    [&](const harness::Image& shot) {
                        game().keep_pointer_parked();
                        return shows_main_menu(shot);
                    },
                    "the main menu");
        return wait_for_main_menu();
    }

    // Presses Play; the pointer is parked where it covers nothing a test
    // reads.
    void choose_play() { game().press_button(kMenuButtonX, menu_button_y(0)); }

    harness::Image wait_for_box(const MessageBox& box) {
        std::ostringstream what;
        what << box;
        return game().wait_for_screen([&](const harness::Image& shot) { return shows_message_box(shot, box); },
                                      what.str());
    }

    harness::Image wait_for_main_menu() {
        return game().wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
    }

    // From the main menu into level 1, its announcement closed with Enter.
    void start_level_1() {
        to_main_menu();
        choose_play();
        wait_for_box(kLevel1Announcement);
        game().press_key("Return");
    }

    // The first play screen that shows a value in the time counter.
    harness::Image wait_for_time_counter() {
        return game().wait_for_screen(
            [&](const harness::Image& shot) { return time_shown(shot).has_value(); },
            "the time counter of the play screen");
    }

    // Esc on the main menu quits; the exit code.
    int quit_from_menu() {
        wait_for_main_menu();
        game().press_key("Escape");
        return game().wait_for_exit();
    }

    std::vector<std::string> log_lines() const { return lines_of(this->run_.read(kLogName)); }

    // The score the log holds for the end of the last level, once it does.
    std::optional<int> logged_points_at_end() const {
        if (!this->run_.exists(kLogName)) return std::nullopt;
        const auto lines = log_lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (auto points = number_after("Points at end: ", *line)) return points;
        return std::nullopt;
    }

    // Presses a key until a message box comes up, which must tell that the
    // level is lost for `reason`, with the score that the log has for the
    // level's end and that the score counter shows.  Returns that score.
    int lose_level(const Pressing& pressing, const std::string& reason, const std::string& completed) {
        press_until(game(), this->run_, pressing, shows_message_panel, "a message box");
        game().wait_for_screen([&](const harness::Image& shot) { return shows_box_heading(shot, reason); },
                               "a box headed \"" + reason + "\"");
        const std::optional<int> points = logged_points_at_end();
        if (!points) throw std::runtime_error("the level ended without \"Points at end\" in the log");
        const harness::Image box = wait_for_box(loss_box(reason, completed, *points));
        EXPECT_TRUE(counter_shows(box, kScoreCounter, *points)) << "the score counter does not show " << *points;
        return *points;
    }

    harness::Game& game() { return *this->game_; }
};

}  // namespace window_tests

#endif
