// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the screens share: the game started with its pack, a
// player's clicks, and waits for screens, with the pointer parked, that fail
// with the screen shown.
#ifndef QUARVELIN_WINDOW_SCREEN_TEST_H
#define QUARVELIN_WINDOW_SCREEN_TEST_H

#include "game_test.h"
#include "screens.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace window_tests::screens {

// The six entries the game writes to allegro.cfg, and their values when
// nothing was changed.
struct SettingsEntry {
    const char* section;
    const char* key;
    const char* default_value;
};
constexpr SettingsEntry kSettingsEntries[] = {
    {"SOUND", "sfx_vol", "255"},     {"SOUND", "music_vol", "255"},    {"CONTROLS", "left_key", "10"},
    {"CONTROLS", "right_key", "12"}, {"CONTROLS", "rotate_key", "11"}, {"CONTROLS", "down_key", "13"},
};

template <class Base = ::testing::Test>
class ScreenTest : public GameTest<Base> {
protected:
    using Shows = std::function<bool(const harness::Image&)>;

    harness::Game& start_game() {
        this->put_good_pack();
        harness::Game& game = this->start();
        game.park_pointer();
        return game;
    }

    // The intro cut short by a key as soon as the window is there.
    harness::Image start_at_main_menu() {
        start_game();
        this->game_->press_key("space");
        return wait_for(shows_main_menu, "the main menu");
    }

    // Waits for a screen that `shows` accepts, with the pointer parked: from
    // the main menu on the game draws the pointer into every screen.
    harness::Image wait_for(const Shows& shows, const std::string& what) const {
        return this->game_->wait_for_screen_with_pointer_parked(shows, what);
    }
    // The intro draws no pointer.
    harness::Image wait_for_intro(const Shows& shows, const std::string& what) const {
        return this->game_->wait_for_screen(shows, what);
    }

    void click(int x, int y) const { this->game_->press_button(x, y); }
    void click(const Area& area) const { click(area.centre_x(), area.centre_y()); }

    void press(const std::string& key) const { this->game_->press_key(key); }

    // Quits from the main menu with Esc and returns the exit code.
    int quit_from_main_menu() {
        wait_for(shows_main_menu, "the main menu");
        press("Escape");
        return this->game_->wait_for_exit();
    }

    // Each entry of allegro.cfg, as `changed` says or else its default.
    void expect_saved_settings(const std::vector<std::pair<std::string, std::string>>& changed = {}) const {
        const harness::ConfigFile saved = this->saved_settings();
        for (const SettingsEntry& entry : kSettingsEntries) {
            std::string expected = entry.default_value;
            for (const auto& [key, value] : changed)
                if (key == entry.key) expected = value;
            EXPECT_EQ(saved.value(entry.section, entry.key), expected)
                << "[" << entry.section << "] " << entry.key;
        }
    }

};

}  // namespace window_tests::screens

#endif
