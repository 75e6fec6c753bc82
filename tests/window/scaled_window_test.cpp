// SPDX-License-Identifier: GPL-3.0-or-later
// The picture enlarged to fit the player's screen: the factor chosen for
// the screen, every screen the 1x picture pixel for pixel, clicks where the
// player sees them, fullscreen in and out (with a window manager and
// without), a level running through it, a window laid over the game and
// taken away, the window's own name and icon, and the plain window where
// enlarging cannot work.
#include "scaled_game.h"

#include "window_icon.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace window_tests {
namespace {

using harness::Image;
using harness::Screen;
using harness::View;

const Screen kFullHd{1920, 1080};
const Screen kUltraHd{3840, 2160};

// Where the window shows the picture on a whole 1920x1080 screen: twice its
// size, in the middle.
const View kFullHdFullscreen{2, {320, 60}};
const harness::Size kFullHdSize{1920, 1080};

// ---------------------------------------------------------------------------
// The factor chosen for the screen.

struct ScreenCase {
    Screen screen;
    int factor;
};

class AutomaticScale : public ScaledGame<::testing::TestWithParam<ScreenCase>> {
protected:
    AutomaticScale() : ScaledGame(GetParam().screen) {}
};

TEST_P(AutomaticScale, IsTheLargestWhoseWindowFitsTheScreen) {
    start_at_main_menu_at_scale(with_arguments({}), GetParam().factor);
    expect_enlarged_exactly();
    EXPECT_EQ(quit_from_main_menu(), 0);
    const harness::ConfigFile saved = saved_settings();
    EXPECT_EQ(saved.value("display", "scale"), "auto");
    EXPECT_EQ(saved.value("display", "mode"), "window");
}

INSTANTIATE_TEST_SUITE_P(Screens, AutomaticScale,
                         ::testing::Values(ScreenCase{{1366, 768}, 1}, ScreenCase{kFullHd, 2},
                                           ScreenCase{{2560, 1440}, 2}, ScreenCase{kUltraHd, 4}),
                         [](const auto& info) {
                             return size_text({info.param.screen.width, info.param.screen.height});
                         });

// The settings file's [display] scale: a factor the screen has room for
// is taken; anything else counts as automatic, and the game says so.
struct SavedScaleCase {
    const char* name;
    const char* settings;
    Screen screen;
    int factor;
    const char* note;  // on the error output; empty: nothing said
};

class SavedScale : public ScaledGame<::testing::TestWithParam<SavedScaleCase>> {
protected:
    SavedScale() : ScaledGame(GetParam().screen) {}
};

TEST_P(SavedScale, IsTakenOrFallsBackToAutomatic) {
    run_.write(kSettingsName, GetParam().settings);
    start_at_main_menu_at_scale(with_arguments({}), GetParam().factor);
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::string said = game().error_output();
    if (*GetParam().note)
        EXPECT_NE(said.find(GetParam().note), std::string::npos) << said;
    else
        EXPECT_EQ(said.find("[display]"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SavedScale,
    ::testing::Values(SavedScaleCase{"Three", "[display]\nscale = 3\n", kUltraHd, 3, ""},
                      SavedScaleCase{"One", "[display]\nscale = 1\nmode = window\n", kFullHd, 1, ""},
                      SavedScaleCase{"Nine", "[display]\nscale = 9\n", kFullHd, 2, "[display] scale = 9"},
                      SavedScaleCase{"Word", "[display]\nscale = big\nmode = sideways\n", kFullHd, 2,
                                     "[display] mode = sideways"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every screen the 1x picture, pixel for pixel.

class EnlargedScreens : public ScaledGame<::testing::TestWithParam<int>> {
protected:
    EnlargedScreens() : ScaledGame(kUltraHd) {}

    // The main menu, the settings, the first help page and the
    // announcement of level 1, seen in that order at `factor`.
    std::vector<Image> visit_screens(int factor) {
        start_at_main_menu_at_scale(at_fixed_clock({"--scale", std::to_string(factor)}), factor);
        std::vector<Image> seen;
        const auto look = [&](const Recogniser& shows, const std::string& what) {
            wait_for_dialog(shows, what);
            seen.push_back(expect_enlarged_exactly());
        };
        look(shows_main_menu, "the main menu");
        choose(kSettings);
        look(shows_settings, "the settings");
        click(kSettingsCancel);
        wait_for_main_menu();
        choose(kHelp);
        look(shows_first_help_page, "the first help page");
        click(kLeaveHelp);
        wait_for_main_menu();
        choose(kPlay);
        look([](const Image& shot) { return shows_message_box(shot, kLevel1Announcement); },
             "the announcement of level 1");
        game().close();
        game().wait_for_exit();
        return seen;
    }
};

TEST_P(EnlargedScreens, AreThePicturesOfFactorOne) {
    const std::vector<Image> plain = visit_screens(1);
    const std::vector<Image> enlarged = visit_screens(GetParam());
    ASSERT_EQ(plain.size(), enlarged.size());
    const char* const names[] = {"main menu", "settings", "help page", "message box"};
    for (std::size_t i = 0; i < plain.size(); i++)
        EXPECT_EQ(harness::count_differing_pixels(plain[i], enlarged[i]), 0u) << names[i];
}

INSTANTIATE_TEST_SUITE_P(Factors, EnlargedScreens, ::testing::Values(2, 3),
                         [](const auto& info) { return "Factor" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// Clicks and drags land where the player sees them.

class EnlargedClicks : public ScaledGame<::testing::TestWithParam<int>> {
protected:
    EnlargedClicks() : ScaledGame(kUltraHd) {}
};

TEST_P(EnlargedClicks, PressTheButtonsAndDragTheSliderSeen) {
    start_at_main_menu_at_scale(with_arguments({"--scale", std::to_string(GetParam())}), GetParam());
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    drag(kMusicSliderRightEnd, kMusicSliderLeftEnd,
         [](const Image& shot) { return shot.at(kMusicHandleLeftEnd, kMusicHandleRow) == harness::kBlack; },
         "the music slider's handle at its left end");
    click(kSettingsCancel);
    EXPECT_EQ(quit_from_main_menu(), 0);
    expect_saved_settings();  // Cancel, not Ok, was pressed: the volume stays
}

INSTANTIATE_TEST_SUITE_P(Factors, EnlargedClicks, ::testing::Values(2, 3),
                         [](const auto& info) { return "Factor" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// Fullscreen.

struct ToggleCase {
    const char* name;
    const char* key;
    bool window_manager;
};

class Fullscreen : public ScaledGame<::testing::TestWithParam<ToggleCase>> {
protected:
    Fullscreen() : ScaledGame(kFullHd) {}

    void SetUp() override {
        if (GetParam().window_manager) start_window_manager();
    }

    // The pointer, which stays where it was on the screen, is parked
    // again where the picture now lies: in a level nothing else moves it
    // off the board.
    void toggle_into_fullscreen() {
        press(GetParam().key);
        wait_for_window_size(kFullHdSize);
        game().set_view(kFullHdFullscreen);
        game().park_pointer();
    }
    void toggle_back(const View& windowed) {
        press(GetParam().key);
        wait_for_window_size({640 * windowed.factor, 480 * windowed.factor});
        game().set_view(windowed);
        game().park_pointer();
    }
};

TEST_P(Fullscreen, TogglesInAndOutWithThePictureCentredOnBlack) {
    const View windowed{2, {0, 0}};
    start_at_main_menu_at_scale(with_arguments({}), windowed.factor);
    const harness::Spot place = game().position();

    toggle_into_fullscreen();
    wait_for_main_menu();
    expect_enlarged_exactly();

    toggle_back(windowed);
    wait_for_main_menu();
    expect_enlarged_exactly();
    const harness::Spot back = game().position();
    EXPECT_EQ(back.x, place.x);
    EXPECT_EQ(back.y, place.y);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

TEST_P(Fullscreen, KeepsTheLevelRunningAndDrawn) {
    start_at_main_menu_at_scale(with_arguments({"--scale", "1"}), 1);
    start_level_1();
    const std::optional<int> before = time_shown(wait_for_time_counter());
    ASSERT_TRUE(before);

    toggle_into_fullscreen();
    // The clocks go on and the board is drawn whole, not hidden by a pause.
    const Image running = wait_for(
        [&](const Image& shot) {
            const std::optional<int> now = time_shown(shot);
            return now && *now < *before && !shows_message_panel(shot) && read_board(shot).readable();
        },
        "the time counter going down and the board in fullscreen");
    expect_enlarged_exactly();
    const std::optional<int> in_fullscreen = time_shown(running);

    toggle_back({1, {0, 0}});
    wait_for(
        [&](const Image& shot) {
            const std::optional<int> now = time_shown(shot);
            return now && *now < *in_fullscreen && !shows_message_panel(shot) && read_board(shot).readable();
        },
        "the time counter going down and the board in the window again");
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Fullscreen,
                         ::testing::Values(ToggleCase{"F11", "F11", false}, ToggleCase{"AltEnter", "alt+Return", false},
                                           ToggleCase{"F11WithWindowManager", "F11", true},
                                           ToggleCase{"AltEnterWithWindowManager", "alt+Return", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class FullscreenStart : public ScaledGame<> {
protected:
    FullscreenStart() : ScaledGame(kFullHd) {}
};

// The toggle keys are the window's: a key field waiting for a key lets
// them by, and takes the next key as before.
TEST_F(FullscreenStart, ToggleKeysNeverReachAKeyField) {
    start_at_main_menu_at_scale(with_arguments({"--scale", "1"}), 1);
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    click(kLeftField);
    wait_for_dialog([](const Image& shot) { return look_of(shot, kLeftField) == FieldLook::kFocused; },
                    "the left key field waiting for a key");
    for (const char* key : {"F11", "alt+Return"}) {
        press(key);
        wait_for_window_size(kFullHdSize);
        game().set_view(kFullHdFullscreen);
        press(key);
        wait_for_window_size({640, 480});
        game().set_view({1, {0, 0}});
    }
    wait_for_dialog([](const Image& shot) { return field_shows(shot, kLeftField, kLeftKey); },
                    "the left key field still showing j");
    press("a");
    wait_for_dialog([](const Image& shot) { return field_shows(shot, kLeftField, "a"); },
                    "the left key field taking the next key");
    click(kSettingsCancel);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

// The mode the game ends in is the mode it starts in next; --window and
// --fullscreen choose one for a run.
TEST_F(FullscreenStart, StartsInTheModeItLastEndedIn) {
    start_at_main_menu_in(with_arguments({"--fullscreen"}), kFullHdSize, kFullHdFullscreen);
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(saved_settings().value("display", "mode"), "fullscreen");

    start_at_main_menu_in(with_arguments({}), kFullHdSize, kFullHdFullscreen);
    expect_enlarged_exactly();
    EXPECT_EQ(quit_from_main_menu(), 0);

    start_at_main_menu_at_scale(with_arguments({"--window"}), 2);
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(saved_settings().value("display", "mode"), "window");
}

// ---------------------------------------------------------------------------
// Another window over the game.

TEST_F(FullscreenStart, AWindowLaidOverAndTakenAwayLeavesThePicture) {
    start_at_main_menu_at_scale(with_arguments({"--scale", "2"}), 2);
    wait_for_main_menu();
    const Image before = game().window_shot();
    const harness::WindowId cover = game().lay_window_over();
    game().take_window_away(cover);
    const auto deadline = harness::Clock::now() + harness::kPatience;
    std::size_t differing = 0;
    while ((differing = harness::count_differing_pixels(before, game().window_shot())) != 0 &&
           harness::Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(differing, 0u) << "pixels not drawn again after the window over the game went";
    EXPECT_EQ(quit_from_main_menu(), 0);
}

// ---------------------------------------------------------------------------
// The window's own name and icon, and the plain window where enlarging
// cannot work.

using GameWindow = GameTest<>;

TEST_F(GameWindow, CarriesTheGamesClassAndIcon) {
    start();
    game().wait_until_drawn();
    EXPECT_EQ(game().window_class(), (std::vector<std::string>{"quarvelin", "Quarvelin"}));
    const std::vector<unsigned long> icon = game().window_icon();
    const std::vector<unsigned long> expected(window_icon_cardinals, window_icon_cardinals + window_icon_cardinal_count);
    EXPECT_EQ(icon, expected);
    EXPECT_EQ(quit_with_close_button(), 0);
}

struct PlainCase {
    const char* name;
    Screen screen;
    const char* reason;
    const char* hidden_name = nullptr;  // one of Allegro's names the game cannot find
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

harness::LaunchOptions hiding(const char* name) {
    harness::LaunchOptions options = with_arguments({});
    if (name) options.env = {{"LD_PRELOAD", HIDDEN_NAME}, {"QUARVELIN_HIDDEN_NAME", name}};
    return options;
}

std::size_t count_lines(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// The game started where it cannot enlarge the picture: it opens the plain
// 640x480 window, plays, and says why in one line.
class PlainWindowGame : public ScaledGame<::testing::TestWithParam<PlainCase>> {
protected:
    PlainWindowGame() : ScaledGame(GetParam().screen) {}

    void opens_at_640x480_and_says_why() {
        start(hiding(GetParam().hidden_name));
        game().wait_until_drawn();
        EXPECT_EQ(game().size().width, 640);
        EXPECT_EQ(game().size().height, 480);
        EXPECT_EQ(quit_with_close_button(), 0);
        const std::string said = game().error_output();
        EXPECT_NE(said.find(std::string("quarvelin: the picture stays at 640x480: ") + GetParam().reason),
                  std::string::npos)
            << said;
        EXPECT_EQ(count_lines(said), 1u) << said;
    }
};

class PlainWindow : public PlainWindowGame {};

TEST_P(PlainWindow, OpensAt640x480AndSaysWhy) { opens_at_640x480_and_says_why(); }

INSTANTIATE_TEST_SUITE_P(
    Displays, PlainWindow,
    ::testing::Values(PlainCase{"SixteenBitColour", {1920, 1080, 16, {}}, "the display is not 32-bit TrueColor"},
                      PlainCase{"NoSharedMemory", {1920, 1080, 24, {"-extension", "MIT-SHM"}},
                                "the display offers no shared memory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another build of the library, without one of the names the game looks up:
// the game still starts.  (Kept out of the ThreadSanitizer tree: the
// preloaded lookup stands in front of the sanitizer's own.)
class OtherLibraryBuild : public PlainWindowGame {};

TEST_P(OtherLibraryBuild, StartsAt640x480AndSaysWhy) { opens_at_640x480_and_says_why(); }

INSTANTIATE_TEST_SUITE_P(
    Builds, OtherLibraryBuild,
    ::testing::Values(PlainCase{"WithoutItsWindowRecord", {1920, 1080, 24, {}},
                                "the Allegro library has no _xwin,", "_xwin"},
                      PlainCase{"WithoutItsInputHook", {1920, 1080, 24, {}},
                                "the Allegro library has no _xwin_input_handler,", "_xwin_input_handler"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another build of the library, whose background thread the game cannot
// replace: Allegro's own runs, the game polls as it always did and says so
// in one line; the picture is still enlarged and a level plays.  (Kept out
// of the ThreadSanitizer tree, as above.)
class OtherLibraryThread : public ScaledGame<> {
protected:
    OtherLibraryThread() : ScaledGame(Screen{1920, 1080, 24, {}}) {}
};

TEST_F(OtherLibraryThread, PollsAsBeforeAndSaysWhy) {
    start_at_main_menu_at_scale(hiding("_bg_man_pthreads"), 2);
    start_level_1();
    wait_for_time_counter();
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::string said = game().error_output();
    EXPECT_NE(said.find("quarvelin: the game polls for input every millisecond: the Allegro library has no "
                        "_bg_man_pthreads, which the game sleeps through"),
              std::string::npos)
        << said;
    EXPECT_EQ(count_lines(said), 1u) << said;
}

}  // namespace
}  // namespace window_tests
