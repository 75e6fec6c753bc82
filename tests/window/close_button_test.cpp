// SPDX-License-Identifier: GPL-3.0-or-later
// The window's close button on each screen: it queues four Esc presses
// and raises a flag; the game ends with code 0, writing allegro.cfg, once
// the screen open at that moment gives control back to the main loop.
#include "game_test.h"
#include "lookout.h"
#include "slow_machine.h"

#include <optional>

namespace window_tests {
namespace {

using harness::Image;

using CloseButton = GameTest<>;

TEST_F(CloseButton, InTheMainMenuEndsTheGame) {
    start_at_main_menu();
    EXPECT_EQ(quit_with_close_button(), 0);
    expect_saved_settings();
}

// The settings close as with Cancel: the key set is dropped, even when a
// key field has the focus, since the close button's Esc presses carry no
// scancode and a key field lets them through.
struct SettingsState {
    const char* name;
    bool key_field_focused;
};

void PrintTo(const SettingsState& c, std::ostream* out) { *out << c.name; }

class CloseButtonInTheSettings : public GameTest<::testing::TestWithParam<SettingsState>> {};

TEST_P(CloseButtonInTheSettings, EndsTheGameAsCancelWould) {
    start_at_main_menu();
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    if (GetParam().key_field_focused) {
        click(kLeftField);
        press("a");
        wait_for_dialog([](const Image& shot) { return field_shows(shot, kLeftField, "a"); },
                        "\"a\" in the left key field");
    }
    EXPECT_EQ(quit_with_close_button(), 0);
    expect_saved_settings();
}

INSTANTIATE_TEST_SUITE_P(, CloseButtonInTheSettings,
                         ::testing::Values(SettingsState{"NothingFocused", false},
                                           SettingsState{"KeyFieldFocusedAndChanged", true}),
                         [](const ::testing::TestParamInfo<SettingsState>& info) {
                             return std::string(info.param.name);
                         });

// The help takes Esc for "show this page again", so the game goes on until
// the player leaves the help.  A Tab after the close puts the focus on
// Return: every Esc before it was handled, and the help is still open.
TEST_F(CloseButton, InTheHelpEndsTheGameOnceThePlayerLeavesIt) {
    start_at_main_menu();
    choose(kHelp);
    wait_for_dialog(shows_first_help_page, "help page 1");
    game().close();
    press("Tab");
    wait_for_dialog(
        [](const Image& shot) {
            return shows_pictures_of_page(shot, 1) && shows_focus_lines(shot, kLeaveHelp);
        },
        "help page 1 still open, the focus on Return");

    click(kLeaveHelp);
    EXPECT_EQ(game().wait_for_exit(), 0);
    expect_saved_settings();
}

// The Esc presses end the intro and the game ends before the menu opens.
struct IntroMoment {
    const char* name;
    bool (*shows)(const Image&);
    const char* what;
    bool on_a_slow_machine;  // where the reveal lasts long enough to close the window in
};

void PrintTo(const IntroMoment& c, std::ostream* out) { *out << c.name; }

class CloseButtonInTheIntro : public GameTest<::testing::TestWithParam<IntroMoment>> {};

TEST_P(CloseButtonInTheIntro, EndsTheGameWithoutTheMenu) {
    const IntroMoment& moment = GetParam();
    std::optional<SlowMachine> slow;
    if (moment.on_a_slow_machine) slow.emplace(kGame);
    Lookout lookout(x_.display_name(), {shows_main_menu, {}, "space"});
    start();
    wait_for(moment.shows, moment.what);
    game().close();
    slow.reset();
    EXPECT_EQ(game().wait_for_exit(), 0);
    EXPECT_TRUE(lookout.stop().empty()) << "the main menu showed";
    expect_saved_settings();
}

INSTANTIATE_TEST_SUITE_P(
    , CloseButtonInTheIntro,
    ::testing::Values(IntroMoment{"DuringTheReveal", shows_reveal_under_way, "the name being revealed", true},
                      IntroMoment{"OnItsLastPicture", shows_intro_end, "the intro's last picture", false}),
    [](const ::testing::TestParamInfo<IntroMoment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
