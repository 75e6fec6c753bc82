// SPDX-License-Identifier: GPL-3.0-or-later
// The game on an X server of its own, and the ways to its screens.
#include "game_screens.h"

#include "player.h"

#include <stdexcept>

namespace bench {

using namespace window_tests;

namespace {

// The settings file the game reads at start: music at full volume, or at
// 0, where a game plays none.
std::string settings_with(Music music) {
    return std::string("[SOUND]\nmusic_vol = ") + (music == Music::kOn ? "255" : "0") + "\n";
}

// Factor 2 becomes the arguments "--scale 2".
harness::LaunchOptions at_factor(int factor) {
    harness::LaunchOptions options;
    options.arguments = {"--scale", std::to_string(factor)};
    return options;
}

}  // namespace

const char* name_of(Music music) { return music == Music::kOn ? "music on" : "music off"; }

GameOnX::GameOnX(const std::string& executable, int factor, Music music)
    : x_(harness::Screen{1920, 1080}), factor_(factor) {
    // Both files must be in the run folder before the game is started, since it reads its settings
    // only then.
    run_.write(kPackName, good_pack_bytes());
    run_.write(kSettingsName, settings_with(music));
    game_ = std::make_unique<harness::Game>(x_, run_, executable, at_factor(factor));
    // The view carries the same factor as --scale and is set before the first wait and pointer
    // move.
    game_->set_view({factor, {0, 0}});
    game_->wait_until_drawn();
    game_->park_pointer();
}

// Sound is inferred from the absence of this message, so the text must match what the game prints;
// a changed wording would make every game count as having sound.
bool GameOnX::has_sound() const {
    return game_->error_output().find("no sound device could be opened") == std::string::npos;
}

void GameOnX::quit() {
    game_->close();
    const int exit_code = game_->wait_for_exit();
    if (exit_code != 0) throw std::runtime_error("the game quit with exit code " + std::to_string(exit_code));
}

// The qualifier is needed: inside bench the function of the same name hides the window tests' one.
void to_main_menu(const GameOnX& game) { window_tests::to_main_menu(game.game(), game.run(), std::chrono::seconds(2)); }

void open_settings(const GameOnX& game) {
    click(game.game(), menu_button(kSettings));
    game.game().wait_for_screen_with_pointer_parked(shows_settings, "the settings");
}

void leave_settings(const GameOnX& game) {
    click(game.game(), kSettingsCancel);
    game.game().wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
}

void open_announcement(const GameOnX& game) {
    click(game.game(), menu_button(kPlay));
    wait_for_box(game.game(), kLevel1Announcement);
}

// level_time is called for its wait alone: the number is dropped, but the return means that the
// counter can be read.
void start_level_after_announcement(const GameOnX& game) {
    game.game().press_key("Return");
    level_time(game);
}

int level_time(const GameOnX& game) {
    // The wait ends on a picture in which time_shown found a number, so the optional is
    // dereferenced below without another check.
    const harness::Image shot = game.game().wait_for_screen(
        [](const harness::Image& seen) { return time_shown(seen).has_value(); }, "the level's time counter");
    return *time_shown(shot);
}

// A level lost, or paused, would have been measured as a message box.
void check_level_still_on(const GameOnX& game, int seconds_before) {
    // Only a change counts, in either direction: 12 before and 12 now throws, 12 and 27 passes.
    // The two readings must therefore lie more than a second apart.
    if (level_time(game) == seconds_before) throw std::runtime_error("the level's clock stood still");
    const std::vector<std::string> log = lines_of(game.run().read(kLogName));
    // "Level 1" must still be the last line of the log, as anything written after it is taken for
    // the level's end. The empty log is tested first because back() needs an element.
    if (log.empty() || log.back() != "Level 1") throw std::runtime_error("level 1 ended during the measurement");
}

void give_up_level(const GameOnX& game) {
    window_tests::give_up_level(game.game());
    game.game().wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
}

}  // namespace bench
