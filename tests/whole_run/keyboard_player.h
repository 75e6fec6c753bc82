// SPDX-License-Identifier: GPL-3.0-or-later
// A player that goes through the game with the keyboard alone, shared by
// the whole run and the soak (bench/soak.cpp).  A key waits in Allegro's
// buffer until the game reads it, however slowly the game runs, while a
// click can come and go between two looks at the mouse of a dialog slowed
// down by valgrind or a busy machine.
#ifndef QUARVELIN_WHOLE_RUN_KEYBOARD_PLAYER_H
#define QUARVELIN_WHOLE_RUN_KEYBOARD_PLAYER_H

#include "play_screens.h"
#include "screens.h"

#include "harness/game.h"

#include <chrono>
#include <memory>
#include <string>

namespace window_tests {

const MessageBox kGameAborted{"Game aborted!", "", "", ""};

// Starts the game in `run` (with the pack of this build put in) and ends
// its intro with a key pressed every `intro_key_every`, until the main
// menu shows; the pointer is then off every picture the player looks at.
std::unique_ptr<harness::Game> start_at_main_menu(const harness::XServer& x, const harness::RunFolder& run,
                                                  const harness::LaunchOptions& options,
                                                  std::chrono::milliseconds intro_key_every);

// Presses Tab `tabs` times, waits for the focus lines on `button` (so the
// dialog has taken every Tab) and presses Return.  The focus starts on no
// button: Tab goes through the buttons in their order.
void choose_with_keys(const harness::Game& game, int tabs, const screens::Area& button, const std::string& name);
void choose_from_main_menu(const harness::Game& game, screens::MenuButton button);

// From the main menu to level 1 under way, its announcement closed.
void start_level_1(const harness::Game& game);

}  // namespace window_tests

#endif
