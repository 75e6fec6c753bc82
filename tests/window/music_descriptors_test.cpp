// SPDX-License-Identifier: GPL-3.0-or-later
// The game's open descriptors do not grow as music starts again and again:
// the music slider of the settings starts the preview tune at every step it
// passes, and every game starts the game music.  A descriptor lost at each
// start would, in a long session, leave the game unable to open games.txt.
#include "game_test.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace window_tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


// What each descriptor the process holds open leads to.
std::vector<std::string> open_descriptors(pid_t pid) {
    std::vector<std::string> targets;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error) targets.push_back(target.string());  // else closed meanwhile
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::size_t leading_to(const std::vector<std::string>& targets, const std::string& file_name) {
    return std::count_if(targets.begin(), targets.end(),
                         [&](const std::string& t) { return fs::path(t).filename() == file_name; });
}


class MusicDescriptors : public GameTest<> {
protected:
    // Presses on the music slider, moves across it to the other end, waits
    // until the handle is there, and lets go.
    void drag_music_slider(Point from, Point to, int handle_at) {
        drag(from, to, [&](const harness::Image& shot) { return shot.at(handle_at, kMusicHandleRow) == harness::kBlack; },
             "the music slider's handle at x " + std::to_string(handle_at));
    }

    // Ok with the keyboard: a click could come while the slider, which
    // follows the pointer until it sees the button up, still holds it.
    void settings_ok() {
        press("Tab");  // from the music slider to Ok
        wait_for_dialog([](const harness::Image& shot) { return shows_focus_lines(shot, kSettingsOk); },
                        "the focus on Ok");
        press("Return");
        wait_for_main_menu();
    }

    void play_a_game_and_give_up() {
        start_level_1();
        wait_for_time_counter();
        give_up_level();
        wait_for_main_menu();
    }
};

TEST_F(MusicDescriptors, StayAsManyAfterTwentySliderDragsAndFiveGames) {
    start_at_main_menu();
    const pid_t pid = game().pid();
    const std::vector<std::string> before = open_descriptors(pid);

    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    // The music volume is 255: the handle starts at the right end.
    for (int i = 0; i < 10; i++) {
        drag_music_slider(kMusicSliderRightEnd, kMusicSliderLeftEnd, kMusicHandleLeftEnd);
        drag_music_slider(kMusicSliderLeftEnd, kMusicSliderRightEnd, kMusicHandleRightEnd);
    }
    game().park_pointer();
    settings_ok();
    for (int round = 0; round < 5; round++) play_a_game_and_give_up();

    const std::vector<std::string> after = open_descriptors(pid);
    EXPECT_LE(after.size(), before.size()) << "before: " << ::testing::PrintToString(before)
                                           << "\nafter: " << ::testing::PrintToString(after);
    EXPECT_LE(leading_to(after, "patches.dat"), 1u) << ::testing::PrintToString(after);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

}  // namespace
}  // namespace window_tests
