// SPDX-License-Identifier: GPL-3.0-or-later
// The game this build made, the files it keeps in its folder, and a
// player's steps on it: clicks, keys pressed until a screen shows, the way
// past the intro, the keyboard's way through the dialogs, a level given up.
// The window tests take these through their fixture (game_test.h); the whole
// run and the soak, which drive the game with the keyboard alone, call them
// directly.
#ifndef QUARVELIN_WINDOW_PLAYER_H
#define QUARVELIN_WINDOW_PLAYER_H

#include "screens.h"

#include "harness/game.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace window_tests {

// ---------------------------------------------------------------------------
// The game and its files.

constexpr const char* kGame = QUARVELIN_GAME;
constexpr const char* kGoodPack = QUARVELIN_PACK;
constexpr const char* kPackName = "data.dat";
constexpr const char* kSettingsName = "allegro.cfg";
constexpr const char* kLogName = "games.txt";

// The complete asset pack the build made; a test that needs it fails
// without it.
std::string good_pack_bytes();

// The log's lines; every line ends with a newline, the last one too.
std::vector<std::string> lines_of(const std::string& text);
// The number in a line "prefix<number>", if the line is exactly that.
std::optional<int> number_after(const std::string& prefix, const std::string& line);

// The game's default keys.
constexpr const char* kLeftKey = "j";
constexpr const char* kRightKey = "l";
constexpr const char* kShiftKey = "k";
constexpr const char* kDropKey = "m";

// ---------------------------------------------------------------------------
// Steps.

// A left click, the pointer parked afterwards (harness::Game::press_button).
void click(const harness::Game& game, Point where);
void click(const harness::Game& game, const Area& area);

// Presses `key` every `every` until the screen shows what `shows` accepts
// and returns that screen; after `limit` the last screen is saved in the run
// folder and the wait fails.
struct Pressing {
    std::string key;
    std::chrono::milliseconds every;
    std::chrono::seconds limit;
};
harness::Image press_until(const harness::Game& game, const harness::RunFolder& run, const Pressing& pressing,
                           const Recogniser& shows, const std::string& what);

// Cuts the intro short with Space, pressed every `key_every` until the
// intro is over (a Space left over would reach the menu), for `limit` at
// most, and waits for the main menu with the pointer parked off its buttons.
constexpr std::chrono::seconds kIntroLimit{60};
harness::Image to_main_menu(const harness::Game& game, const harness::RunFolder& run,
                            std::chrono::milliseconds key_every, std::chrono::seconds limit = kIntroLimit);

harness::Image wait_for_box(const harness::Game& game, const MessageBox& box);

// Presses Tab `tabs` times, waits for the focus lines on `button` (so the
// dialog has taken every Tab) and presses Return.  The focus starts on no
// button: Tab goes through the buttons in their order.  A key waits in
// Allegro's buffer until the game reads it, however slowly the game runs,
// where a click can come and go between two looks of a slowed dialog.
void choose_with_keys(const harness::Game& game, int tabs, const Area& button, const std::string& name);
void choose_with_keys(const harness::Game& game, MenuButton button);

// Closes level 1's announcement with Return once it shows.
void close_announcement_of_level_1(const harness::Game& game);

// Esc during a level, then Return on the box of the game given up.
void give_up_level(const harness::Game& game);

}  // namespace window_tests

#endif
