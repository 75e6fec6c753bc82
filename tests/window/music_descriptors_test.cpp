// SPDX-License-Identifier: GPL-3.0-or-later
// The game's open descriptors do not grow as music starts again and again:
// the music slider of the settings starts the preview tune at every step it
// passes, and every game starts the game music.  A descriptor lost at each
// start would, in a long session, leave the game unable to open games.txt.
#include "play_session.h"
#include "screens.h"

#include "harness/child_process.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace window_tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const MessageBox kGameAborted{"Game aborted!", "", "", ""};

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

// Allegro's slider with no handle picture: a handle 7 pixels wide at the
// slider's left end plus its position in pixels (0 to 133 across a 140 pixel
// slider), its middle column black from row 2 down; the slot runs along rows
// 5 to 7 only, so row 3 is black where the handle is and nowhere else.
constexpr int kHandleWidth = 7;
constexpr int kHandleRow = screens::kMusicSlider.y + 3;
constexpr int kHandleLeftEnd = screens::kMusicSlider.x + kHandleWidth / 2;
constexpr int kHandleRightEnd = screens::kMusicSlider.x + screens::kMusicSlider.w - kHandleWidth + kHandleWidth / 2;
// Where the pointer presses and lets go: on the slider, past the middle of
// each end's handle, so that a press lands on the slider and moves the handle
// to that end; on the slider's bottom row, below the pixel read.
constexpr int kPressLeft = screens::kMusicSlider.x + 1;
constexpr int kPressRight = screens::kMusicSlider.x + screens::kMusicSlider.w - 1;
constexpr int kPressRow = screens::kMusicSlider.y + screens::kMusicSlider.h - 1;

class MusicDescriptors : public PlayTest<> {
protected:
    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        harness::SpawnOptions options;
        options.env = {{"DISPLAY", x_.display_name()}};
        harness::run_to_completion(arguments, options);
    }

    // Presses on the music slider, moves across it to the other end, waits
    // until the handle is there, and lets go.
    void drag_music_slider(int from_x, int to_x, int handle_at) {
        const std::string window = std::to_string(game().window());
        xdotool({"mousemove", "--window", window, std::to_string(from_x), std::to_string(kPressRow), "mousedown",
                 "1", "mousemove", "--window", window, std::to_string(to_x), std::to_string(kPressRow)});
        game().wait_for_screen([&](const harness::Image& shot) { return shot.at(handle_at, kHandleRow) == harness::kBlack; },
                               "the music slider's handle at x " + std::to_string(handle_at));
        xdotool({"mouseup", "1"});
    }

    // Ok with the keyboard: a click could come while the slider, which
    // follows the pointer until it sees the button up, still holds it.
    void settings_ok() {
        game().press_key("Tab");  // from the music slider to Ok
        game().wait_for_screen([](const harness::Image& shot) { return screens::shows_focus_lines(shot, screens::kSettingsOk); },
                               "the focus on Ok");
        game().press_key("Return");
        wait_for_main_menu();
    }

    void play_a_game_and_give_up() {
        choose_play();
        wait_for_box(kLevel1Announcement);
        game().press_key("Return");
        wait_for_time_counter();
        game().press_key("Escape");
        wait_for_box(kGameAborted);
        game().press_key("Return");
        wait_for_main_menu();
    }
};

TEST_F(MusicDescriptors, StayAsManyAfterTwentySliderDragsAndFiveGames) {
    launch();
    to_main_menu();
    const pid_t pid = game().pid();
    const std::vector<std::string> before = open_descriptors(pid);

    game().press_button(kMenuButtonX, menu_button_y(1));  // Settings, pointer parked after
    game().wait_for_screen(screens::shows_settings, "the settings");
    // The music volume is 255: the handle starts at the right end.
    for (int drag = 0; drag < 10; drag++) {
        drag_music_slider(kPressRight, kPressLeft, kHandleLeftEnd);
        drag_music_slider(kPressLeft, kPressRight, kHandleRightEnd);
    }
    game().park_pointer();
    settings_ok();
    for (int round = 0; round < 5; round++) play_a_game_and_give_up();

    const std::vector<std::string> after = open_descriptors(pid);
    EXPECT_LE(after.size(), before.size()) << "before: " << ::testing::PrintToString(before)
                                           << "\nafter: " << ::testing::PrintToString(after);
    EXPECT_LE(leading_to(after, "patches.dat"), 1u) << ::testing::PrintToString(after);
    EXPECT_EQ(quit_from_menu(), 0);
}

}  // namespace
}  // namespace window_tests
