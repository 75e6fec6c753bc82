// SPDX-License-Identifier: GPL-3.0-or-later
// The game as display_cpu and key_latency measure it: started with the
// picture enlarged `factor` times on a 1920x1080 X server of its own, with
// the music on or off, and the steps that take it to the screens they
// measure on.  The waits and checks are the window tests' (tests/window).
#ifndef QUARVELIN_BENCH_GAME_SCREENS_H
#define QUARVELIN_BENCH_GAME_SCREENS_H

#include "harness/game.h"
#include "harness/run_folder.h"
#include "harness/x_server.h"

#include <memory>
#include <string>

namespace bench {

enum class Music { kOff, kOn };
const char* name_of(Music music);

class GameOnX {
public:
    // Started, with its window drawn; the intro is on.  The run folder's
    // HOME sends the sound to a file (harness::RunFolder), so the game has
    // a sound device with no card.
    GameOnX(const std::string& executable, int factor, Music music);
    GameOnX(const GameOnX&) = delete;
    GameOnX& operator=(const GameOnX&) = delete;

    const harness::Game& game() const { return *game_; }
    const harness::RunFolder& run() const { return run_; }
    const harness::XServer& x() const { return x_; }
    int factor() const { return factor_; }
    // The game says on its error output when it found no sound device.
    bool has_sound() const;

    // Closes the game's window; the game must end well.
    void quit();

private:
    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::Game> game_;
    int factor_;
};

// Past the intro, cut short with Space, to the main menu, the pointer
// parked off its buttons.
void to_main_menu(const GameOnX& game);
// From the main menu to the settings, and back with Cancel.
void open_settings(const GameOnX& game);
void leave_settings(const GameOnX& game);
// From the main menu (Play) to the announcement of level 1, then into the
// level: the announcement closed and the time counter drawn.
void open_announcement(const GameOnX& game);
void start_level_after_announcement(const GameOnX& game);
// The seconds the level's time counter shows.
int level_time(const GameOnX& game);
// Throws unless the level is still on: its clock moved since it showed
// `seconds_before`, and the log has not recorded its end.
void check_level_still_on(const GameOnX& game, int seconds_before);
// Esc in a level, and Ok on the box of the game given up: the main menu.
void give_up_level(const GameOnX& game);

}  // namespace bench

#endif
