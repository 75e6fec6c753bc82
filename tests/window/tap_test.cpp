// SPDX-License-Identifier: GPL-3.0-or-later
// Taps: a click whose press and release reach the game together, as a
// touchpad's tap or a remote desktop's click delivers it, does what a
// click does on a menu button, a slider, a key field and a message box's
// Ok, with the picture at its own size and enlarged; and a double tap is
// two clicks.
#include "scaled_game.h"

#include <string>
#include <vector>

namespace window_tests {
namespace {

using harness::Image;

class Taps : public ScaledGame<::testing::TestWithParam<int>> {
protected:
    Taps() : ScaledGame(harness::Screen{1920, 1080}) {}

    // The main menu, with the picture enlarged as the row says.
    void start_at_main_menu_enlarged() {
        start_at_main_menu_at_scale(with_arguments({"--scale", std::to_string(GetParam())}), GetParam());
    }

    // From the main menu.
    Image tap_settings() {
        tap(menu_button(kSettings));
        return wait_for_dialog(shows_settings, "the settings, after a tap on Settings");
    }
    Image open_settings_with_a_tap() {
        start_at_main_menu_enlarged();
        return tap_settings();
    }
};

// Scores and back with the Ok of Allegro's own message box, whose loop is
// Allegro's too; Settings and back with Cancel.
TEST_P(Taps, OnMenuButtonsOpenTheirScreenAndLeadBack) {
    start_at_main_menu_enlarged();
    tap(menu_button(kScores));
    const std::vector<Point> oks =
        ok_labels(wait_for_dialog(shows_not_implemented, "\"Not implemented yet.\", after a tap on Scores"));
    ASSERT_EQ(oks.size(), 1u) << "the box should have one Ok button";
    tap(oks.front());
    wait_for_main_menu();
    tap_settings();
    tap(kSettingsCancel);
    wait_for_main_menu();
}

TEST_P(Taps, OnASliderPutTheHandleThere) {
    const Image before = open_settings_with_a_tap();
    ASSERT_EQ(before.at(kMusicHandleRightEnd, kMusicHandleRow), harness::kBlack) << "the music slider starts full";
    tap(kMusicSliderPoint);
    const Image after = wait_for_dialog(
        [](const Image& shot) { return shot.at(kMusicSliderPoint.x, kMusicHandleRow) == harness::kBlack; },
        "the music slider's handle where it was tapped");
    EXPECT_NE(after.at(kMusicHandleRightEnd, kMusicHandleRow), harness::kBlack) << "the handle is still at the end";
}

// The slider's click leaves the dialog waiting to tell whether a second
// click makes it a double one; the tap on Ok, come with the pointer's move,
// ends that wait in the pass that first reads it, and its press must last
// into the next pass to reach the button.  (Where the slider's handle ends
// depends on whether the game reads the pointer before it moves on.)
TEST_P(Taps, RightAfterOneOnTheSliderStillPressOk) {
    open_settings_with_a_tap();
    tap_one_after_another({kMusicSliderPoint, kSettingsOk.centre()});
    wait_for_main_menu();
}

TEST_P(Taps, OnAKeyFieldFocusItForTheNextKey) {
    open_settings_with_a_tap();
    tap(kLeftField);
    wait_for_dialog([](const Image& shot) { return look_of(shot, kLeftField) == FieldLook::kFocused; },
                    "the tapped key field in its focused look");
    press("a");
    wait_for_dialog([](const Image& shot) { return field_shows(shot, kLeftField, "a"); },
                    "the tapped key field showing \"a\"");
}

// The box before level 1 and the one after it is given up.
TEST_P(Taps, OnAMessageBoxOkCloseIt) {
    start_at_main_menu_enlarged();
    choose(kPlay);
    wait_for_box(kLevel1Announcement);
    tap(kOkButton);
    wait_for_time_counter();
    press("Escape");
    wait_for_box(kGameAborted);
    tap(kOkButton);
    wait_for_main_menu();
}

// Each tap turns a page: the second one reaches the page the first one
// opened.
TEST_P(Taps, TwoInARowOnTheNextArrowTurnTwoPages) {
    start_at_main_menu_enlarged();
    choose(kHelp);
    wait_for_dialog(shows_first_help_page, "the first help page");
    double_tap(kNextPage);
    wait_for_dialog([](const Image& shot) { return shows_help(shot) && shows_end_of_help_page(shot, 3); },
                    "help page 3");
}

INSTANTIATE_TEST_SUITE_P(Factors, Taps, ::testing::Values(1, 2),
                         [](const auto& info) { return "Factor" + std::to_string(info.param); });

}  // namespace
}  // namespace window_tests
