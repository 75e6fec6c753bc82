// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu: each of its six buttons, clicked where it is drawn, opens
// its screen, and the player comes back to the menu; Quit and Esc end the
// game.
#include "game_test.h"

namespace window_tests {
namespace {

using harness::Image;

enum class WayBack { kButton, kAlertOk, kCloseButton };

struct MenuChoice {
    const char* name;
    MenuButton button;
    bool (*opens)(const Image&);
    const char* what;
    WayBack way_back;
    Area back_button;  // for WayBack::kButton
};

void PrintTo(const MenuChoice& c, std::ostream* out) { *out << c.name; }

bool shows_level_1_announcement(const Image& shot) { return shows_message_box(shot, kLevel1Announcement); }

class MenuButtons : public GameTest<::testing::TestWithParam<MenuChoice>> {};

TEST_P(MenuButtons, OpenTheirScreenAndLeadBack) {
    const MenuChoice& choice = GetParam();
    start_at_main_menu();
    choose(choice.button);
    const Image opened = wait_for_dialog(choice.opens, choice.what);

    switch (choice.way_back) {
    case WayBack::kButton: click(choice.back_button); break;
    case WayBack::kAlertOk: {
        const std::vector<Point> oks = ok_labels(opened);
        ASSERT_EQ(oks.size(), 1u) << "the box should have one Ok button";
        click(oks.front());
        break;
    }
    case WayBack::kCloseButton:
        EXPECT_EQ(quit_with_close_button(), 0);
        return;
    }
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , MenuButtons,
    ::testing::Values(
        MenuChoice{
            "Play", kPlay, shows_level_1_announcement, "\"Prepare for level 1\"", WayBack::kCloseButton, {}},
        MenuChoice{"Settings", kSettings, shows_settings, "the settings", WayBack::kButton, kSettingsCancel},
        MenuChoice{"Help", kHelp, shows_first_help_page, "the first help page", WayBack::kButton, kLeaveHelp},
        MenuChoice{"Scores", kScores, shows_not_implemented, "\"Not implemented yet.\"", WayBack::kAlertOk, {}},
        MenuChoice{
            "Extras", kExtras, shows_not_implemented, "\"Not implemented yet.\"", WayBack::kAlertOk, {}}),
    [](const ::testing::TestParamInfo<MenuChoice>& info) { return std::string(info.param.name); });

struct Leaving {
    const char* name;
    bool by_quit_button;  // else by Esc
};

void PrintTo(const Leaving& c, std::ostream* out) { *out << c.name; }

class LeavingTheMenu : public GameTest<::testing::TestWithParam<Leaving>> {};

TEST_P(LeavingTheMenu, EndsTheGameAndSavesTheSettings) {
    start_at_main_menu();
    if (GetParam().by_quit_button)
        choose(kQuit);
    else
        press("Escape");
    EXPECT_EQ(game().wait_for_exit(), 0);
    expect_saved_settings();
}

INSTANTIATE_TEST_SUITE_P(, LeavingTheMenu,
                         ::testing::Values(Leaving{"QuitButton", true}, Leaving{"Escape", false}),
                         [](const ::testing::TestParamInfo<Leaving>& info) {
                             return std::string(info.param.name);
                         });

// A click on no button leaves the menu waiting to tell a double click (a
// pointer that moves away ends the wait at once; one that stays does not),
// and it reads no key until it knows: the keys pressed after it are still
// read.
using AClickOnNothing = GameTest<>;

TEST_F(AClickOnNothing, LeavesTheKeysToTheMenu) {
    start_at_main_menu();
    game().click_and_stay(20, 460);
    press("Tab");
    game().wait_for_screen([](const Image& shot) { return shows_focus_lines(shot, menu_button(kPlay)); },
                           "the focus on Play");
    press("Escape");
    EXPECT_EQ(game().wait_for_exit(), 0);
}

}  // namespace
}  // namespace window_tests
