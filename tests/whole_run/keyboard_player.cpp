// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard steps through the intro, the menu, a level and its boxes.
#include "keyboard_player.h"

#include "game_test.h"
#include "play_session.h"

namespace window_tests {

namespace {

using harness::Image;

// The intro keeps the top of the screen black; every screen after it shows
// the tiled background there.
bool past_the_intro(const Image& shot) {
    // One lit pixel in the full-width strip above kRevealArea is enough.
    return screens::lit_pixels(shot, {0, 0, harness::Game::kWidth, screens::kRevealArea.y}) > 0;
}

}  // namespace

// The caller owns the returned game, which by then has shown the main menu with the pointer
// parked.
std::unique_ptr<harness::Game> start_at_main_menu(const harness::XServer& x, const harness::RunFolder& run,
                                                  const harness::LaunchOptions& options,
                                                  std::chrono::milliseconds intro_key_every) {
    // The pack has to be in the run folder before the game is constructed on that folder.
    run.write(kPackName, good_pack_bytes());
    auto game = std::make_unique<harness::Game>(x, run, kGame, options);
    game->wait_until_drawn();
    // The cast drops any part of a second: a patience of 2500 ms would give a limit of 2 s.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(options.patience);
    press_until(*game, run, {"space", intro_key_every, limit}, past_the_intro, "the end of the intro");
    game->park_pointer();
    game->wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
    return game;
}

// `tabs` counts from wherever the focus is at the call, so the caller must know that place.
void choose_with_keys(const harness::Game& game, int tabs, const screens::Area& button, const std::string& name) {
    for (int i = 0; i < tabs; i++) game.press_key("Tab");
    // Return is held back until the focus lines show on `button`; sent straight after the Tabs, it
    // could reach the game with the focus elsewhere.
    game.wait_for_screen([&](const Image& shot) { return screens::shows_focus_lines(shot, button); },
                         "the focus on " + name);
    game.press_key("Return");
}

void choose_from_main_menu(const harness::Game& game, screens::MenuButton button) {
    game.wait_for_screen(shows_main_menu, "the main menu");
    // The enumerator's value is the button's place in the Tab order: value 0 takes one Tab, value
    // 2 takes three. Reordering MenuButton or the menu's focus order breaks this.
    choose_with_keys(game, 1 + button, screens::menu_button(button), screens::label_of(button));
}

void start_level_1(const harness::Game& game) {
    choose_from_main_menu(game, screens::kPlay);
    game.wait_for_screen([](const Image& shot) { return shows_message_box(shot, kLevel1Announcement); },
                         "the announcement of level 1");
    // No wait follows this key, so a caller that needs the level on the screen has to wait for it.
    game.press_key("Return");
}

}  // namespace window_tests
