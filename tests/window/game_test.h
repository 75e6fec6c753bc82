// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of every test that runs the real game: a private X server, an
// empty run folder, the game started there, and a player's steps on it, so
// that a test reads as what a player does and sees:
//
//     start_at_main_menu();
//     choose(kSettings);
//     wait_for_dialog(shows_settings, "the settings");
//     click(kSettingsCancel);
//     EXPECT_EQ(quit_from_main_menu(), 0);
//
// Every wait fails the test with the screen it last saw, kept in the run
// folder when QUARVELIN_KEEP_RUN_FOLDERS is set.
#ifndef QUARVELIN_WINDOW_GAME_TEST_H
#define QUARVELIN_WINDOW_GAME_TEST_H

#include "player.h"
#include "screens.h"

#include "harness/config_file.h"
#include "harness/game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace window_tests {

// The six entries the game writes to allegro.cfg, and their values when
// nothing was changed: full volume, the keys J, L, K and M (Allegro
// scancodes).
struct SettingsEntry {
    const char* section;
    const char* key;
    const char* default_value;
};
constexpr SettingsEntry kSettingsEntries[] = {
    {"SOUND", "sfx_vol", "255"},     {"SOUND", "music_vol", "255"},    {"CONTROLS", "left_key", "10"},
    {"CONTROLS", "right_key", "12"}, {"CONTROLS", "rotate_key", "11"}, {"CONTROLS", "down_key", "13"},
};
using SettingsValues = std::map<std::string, std::string>;  // key -> value

template <class Base = ::testing::Test>
class GameTest : public Base {
protected:
    // The test's X server has a 1024x768 screen unless the test asks for
    // another.
    explicit GameTest(const harness::Screen& screen = {}) : x_(screen) {}

    // -----------------------------------------------------------------------
    // Starting.

    void put_good_pack() const { run_.write(kPackName, good_pack_bytes()); }

    // The game started in the run folder, with the build's pack unless the
    // test has put a pack there itself, and the pointer parked.
    harness::Game& start(const harness::LaunchOptions& options = {}) {
        if (!run_.exists(kPackName)) put_good_pack();
        return start_without_the_good_pack(options);
    }
    // The same with no pack, or with the damaged one the test put there.
    harness::Game& start_without_the_good_pack(const harness::LaunchOptions& options = {}) {
        game_ = std::make_unique<harness::Game>(x_, run_, kGame, options);
        game_->park_pointer();
        return *game_;
    }

    harness::Image to_main_menu(std::chrono::milliseconds key_every = std::chrono::seconds(2)) {
        return window_tests::to_main_menu(game(), run_, key_every);
    }
    harness::Image start_at_main_menu(const harness::LaunchOptions& options = {}) {
        start(options);
        return to_main_menu();
    }

    // -----------------------------------------------------------------------
    // Looking.  Each wait polls the window until `shows` accepts it.

    // Any screen: the intro, a level, a message box.
    harness::Image wait_for(const Recogniser& shows, const std::string& what) const {
        return game().wait_for_screen(shows, what);
    }
    // A dialog of the menus (the main menu, the settings, the help, an
    // alert), over which the game draws the pointer: also waits until the
    // pointer is drawn parked, so that the picture holds it nowhere else.
    harness::Image wait_for_dialog(const Recogniser& shows, const std::string& what) const {
        return game().wait_for_screen_with_pointer_parked(shows, what);
    }
    harness::Image wait_for_main_menu() const { return wait_for_dialog(shows_main_menu, "the main menu"); }
    harness::Image wait_for_box(const MessageBox& box) const { return window_tests::wait_for_box(game(), box); }
    // The first play screen that shows a value in the time counter.
    harness::Image wait_for_time_counter() const {
        return wait_for([](const harness::Image& shot) { return time_shown(shot).has_value(); },
                        "the time counter of the play screen");
    }

    // -----------------------------------------------------------------------
    // Acting.

    void click(const Area& area) const { window_tests::click(game(), area); }
    void click(Point where) const { window_tests::click(game(), where); }
    // A click whose press and release come together, as a touchpad's tap
    // (harness::Game::tap); a double tap is two of them, one after the other.
    void tap(Point where) const { game().tap(where.x, where.y); }
    void tap(const Area& area) const { tap(area.centre()); }
    void double_tap(const Area& area) const { game().tap(area.centre_x(), area.centre_y(), 2); }
    void tap_one_after_another(const std::vector<Point>& places) const {
        std::vector<harness::Spot> spots;
        for (const Point& place : places) spots.push_back({place.x, place.y});
        game().tap_one_after_another(spots);
    }
    void choose(MenuButton button) const { click(menu_button(button)); }
    void press(const std::string& key) const { game().press_key(key); }
    void press_keys(const std::vector<std::string>& keys) const { game().press_keys(keys); }
    harness::Image press_until(const Pressing& pressing, const Recogniser& shows, const std::string& what) const {
        return window_tests::press_until(game(), run_, pressing, shows, what);
    }
    // Presses at `from`, moves to `to` with the button held until the screen
    // shows what `held` accepts, and lets go.
    void drag(Point from, Point to, const Recogniser& held, const std::string& what) const {
        game().hold_button_and_move(from.x, from.y, to.x, to.y);
        wait_for(held, what);
        game().release_button();
    }
    // The window's close button, once the game has drawn its first screen.
    int quit_with_close_button() {
        game().wait_until_drawn();
        game().close();
        return game().wait_for_exit();
    }
    // Esc on the main menu, which quits; the exit code.
    int quit_from_main_menu() {
        wait_for_main_menu();
        press("Escape");
        return game().wait_for_exit();
    }

    // -----------------------------------------------------------------------
    // Playing.

    // From the main menu into level 1, its announcement closed.
    void start_level_1() {
        choose(kPlay);
        close_announcement_of_level_1(game());
    }
    void give_up_level() const { window_tests::give_up_level(game()); }

    // Presses a key until a message box comes up, which must tell that the
    // level is lost for `reason`, with the score that the log has for the
    // level's end and that the score counter shows.  Returns that score.
    int lose_level(const Pressing& pressing, const std::string& reason, const std::string& completed) {
        press_until(pressing, shows_message_panel, "a message box");
        wait_for([&](const harness::Image& shot) { return shows_box_heading(shot, reason); },
                 "a box headed \"" + reason + "\"");
        const std::optional<int> points = logged_points_at_end();
        if (!points) throw std::runtime_error("the level ended without \"Points at end\" in the log");
        const harness::Image box = wait_for_box(loss_box(reason, completed, *points));
        EXPECT_TRUE(counter_shows(box, kScoreCounter, *points)) << "the score counter does not show " << *points;
        return *points;
    }

    // -----------------------------------------------------------------------
    // The game's files.

    std::vector<std::string> log_lines() const { return lines_of(run_.read(kLogName)); }

    // The score the log holds for the end of the last level, once it does.
    std::optional<int> logged_points_at_end() const {
        if (!run_.exists(kLogName)) return std::nullopt;
        const auto lines = log_lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (auto points = number_after("Points at end: ", *line)) return points;
        return std::nullopt;
    }

    harness::ConfigFile saved_settings() const { return harness::ConfigFile::parse(run_.read(kSettingsName)); }

    // Each entry of allegro.cfg, as `changed` says or else its default.
    void expect_saved_settings(const SettingsValues& changed = {}) const {
        const harness::ConfigFile saved = saved_settings();
        for (const SettingsEntry& entry : kSettingsEntries) {
            const auto value = changed.find(entry.key);
            EXPECT_EQ(saved.value(entry.section, entry.key),
                      value == changed.end() ? entry.default_value : value->second)
                << "[" << entry.section << "] " << entry.key;
        }
    }

    harness::Game& game() const {
        if (!game_) throw std::logic_error("the test has not started the game");
        return *game_;
    }

    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::Game> game_;
};

}  // namespace window_tests

#endif
