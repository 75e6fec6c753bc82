// SPDX-License-Identifier: GPL-3.0-or-later
// The desktops players have: two monitors side by side or stacked, of one
// size or two, with a window manager and without; a window manager that
// goes away, or comes, while the game runs; and one that places the window
// partly off the screen, as compositors do.
#include "scaled_game.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace window_tests {
namespace {

using harness::ScreenArea;
using harness::View;

std::string area_text(const ScreenArea& a) {
    return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
           std::to_string(a.y);
}

bool lies_within(const ScreenArea& outer, const ScreenArea& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

template <class Base>
class DesktopGame : public ScaledGame<Base> {
protected:
    explicit DesktopGame(const harness::Screen& screen) : ScaledGame<Base>(screen) {}

    harness::XClient& x_client() {
        if (!client_) client_ = std::make_unique<harness::XClient>(this->x_.display_name());
        return *client_;
    }
    ScreenArea outer_area() { return x_client().outer_area_of(this->game().window()); }

    // The toggle key, then the window at `size` showing the picture as
    // `view` says; the pointer, which stays where it was on the screen, is
    // parked again in the picture.
    void toggle_to(harness::Size size, const View& view) {
        this->press("F11");
        this->wait_for_window_size(size);
        this->game().set_view(view);
        this->game().park_pointer();
        this->wait_for_main_menu();
        this->expect_enlarged_exactly();
    }

    std::unique_ptr<harness::XClient> client_;
};

// ---------------------------------------------------------------------------
// Two monitors.

struct MonitorsCase {
    const char* name;
    harness::Screen screen;
    std::size_t pointer_on;  // the monitor holding the pointer at start
    bool window_manager;
    int factor;       // of the window
    View fullscreen;  // the picture on the monitor filled
};
void PrintTo(const MonitorsCase& c, std::ostream* out) { *out << c.name; }


harness::Screen cut_into(int w, int h, std::vector<ScreenArea> monitors) {
    harness::Screen screen(w, h);
    screen.monitors = std::move(monitors);
    return screen;
}

const harness::Screen kSideBySide = cut_into(3840, 1080, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
const harness::Screen kStacked = cut_into(1920, 2160, {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}});
const harness::Screen kMixed = cut_into(4480, 1440, {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}});

class TwoMonitors : public DesktopGame<::testing::TestWithParam<MonitorsCase>> {
protected:
    TwoMonitors() : DesktopGame(GetParam().screen) {}

    void SetUp() override {
        if (GetParam().window_manager) start_window_manager();
        const ScreenArea& m = monitor();
        x_client().put_pointer(m.x + m.width / 2 + 7, m.y + m.height / 2 + 5);
    }
    const ScreenArea& monitor() const { return GetParam().screen.monitors[GetParam().pointer_on]; }
};

TEST_P(TwoMonitors, TheWindowOpensOnThePointersMonitorAndFillsOnlyIt) {
    const MonitorsCase& c = GetParam();
    const ScreenArea& m = monitor();
    start_at_main_menu_at_scale(with_arguments({}), c.factor);
    expect_enlarged_exactly();

    // Whole on the monitor, in its middle (a frame's title bar may take a
    // few pixels more above than below).
    const ScreenArea opened = outer_area();
    EXPECT_TRUE(lies_within(m, opened)) << area_text(opened) << " on " << area_text(m);
    EXPECT_LE(std::abs((opened.x - m.x) - (m.x + m.width - opened.x - opened.width)), 1) << area_text(opened);
    EXPECT_LE(std::abs((opened.y - m.y) - (m.y + m.height - opened.y - opened.height)), 40) << area_text(opened);
    const harness::Spot place = game().position();

    toggle_to({m.width, m.height}, c.fullscreen);
    const harness::Spot filled = game().position();
    EXPECT_EQ(filled.x, m.x);
    EXPECT_EQ(filled.y, m.y);

    toggle_to({640 * c.factor, 480 * c.factor}, {c.factor, {0, 0}});
    const harness::Spot back = game().position();
    EXPECT_EQ(back.x, place.x);
    EXPECT_EQ(back.y, place.y);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

const View kFullHdFilled{2, {320, 60}};

INSTANTIATE_TEST_SUITE_P(
    Desktops, TwoMonitors,
    ::testing::Values(MonitorsCase{"SideBySideRight", kSideBySide, 1, false, 2, kFullHdFilled},
                      MonitorsCase{"SideBySideLeftWithWindowManager", kSideBySide, 0, true, 2, kFullHdFilled},
                      MonitorsCase{"SideBySideRightWithWindowManager", kSideBySide, 1, true, 2, kFullHdFilled},
                      MonitorsCase{"StackedLower", kStacked, 1, false, 2, kFullHdFilled},
                      MonitorsCase{"StackedLowerWithWindowManager", kStacked, 1, true, 2, kFullHdFilled},
                      MonitorsCase{"MixedLarger", kMixed, 0, false, 2, View{3, {320, 0}}},
                      MonitorsCase{"MixedSmallerWithWindowManager", kMixed, 1, true, 2, kFullHdFilled}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A window manager that goes away, or comes, while the game runs.

const harness::Screen kFullHd{1920, 1080};
const View kWindowed{2, {0, 0}};

struct ManagerGoneCase {
    const char* name;
    int signal;
    bool fullscreen_before;
};
void PrintTo(const ManagerGoneCase& c, std::ostream* out) { *out << c.name; }


class WindowManagerGone : public DesktopGame<::testing::TestWithParam<ManagerGoneCase>> {
protected:
    WindowManagerGone() : DesktopGame(kFullHd) {}
    void SetUp() override { start_window_manager(); }
};

TEST_P(WindowManagerGone, LeavesTheToggleWorkingAndTheModeTrue) {
    start_at_main_menu_at_scale(with_arguments({}), 2);
    if (GetParam().fullscreen_before) toggle_to({1920, 1080}, kFullHdFilled);

    manager_->end(GetParam().signal);
    manager_.reset();

    if (GetParam().fullscreen_before) {
        // Still fullscreen, covering the screen itself.
        wait_for_window_size({1920, 1080});
        wait_for_main_menu();
        expect_enlarged_exactly();
        toggle_to({1280, 960}, kWindowed);
    } else {
        toggle_to({1920, 1080}, kFullHdFilled);
        toggle_to({1280, 960}, kWindowed);
        toggle_to({1920, 1080}, kFullHdFilled);
    }
    const bool ends_fullscreen = !GetParam().fullscreen_before;
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(saved_settings().value("display", "mode"), ends_fullscreen ? "fullscreen" : "window");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowManagerGone,
    ::testing::Values(ManagerGoneCase{"KilledInAWindow", SIGKILL, false},
                      ManagerGoneCase{"KilledInFullscreen", SIGKILL, true},
                      ManagerGoneCase{"EndedInAWindow", SIGTERM, false},
                      ManagerGoneCase{"EndedInFullscreen", SIGTERM, true}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowManagerComes : public DesktopGame<::testing::Test> {
protected:
    WindowManagerComes() : DesktopGame(kFullHd) {}
};

TEST_F(WindowManagerComes, KeepsTheGameFullscreenAndTakesTheToggle) {
    start_at_main_menu_at_scale(with_arguments({}), 2);
    toggle_to({1920, 1080}, kFullHdFilled);
    start_window_manager();
    // Taken into a frame of its own (unmapped and mapped again on the way).
    const auto deadline = harness::Clock::now() + harness::kPatience;
    while (!x_client().is_framed(game().window())) {
        ASSERT_LT(harness::Clock::now(), deadline) << "the window manager never framed the game's window";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    wait_for_window_size({1920, 1080});
    wait_for_main_menu();
    expect_enlarged_exactly();
    toggle_to({1280, 960}, kWindowed);
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(saved_settings().value("display", "mode"), "window");
}

// Without a window manager the keyboard follows the pointer: after the
// whole screen, the window must not be left without it.
TEST_F(WindowManagerComes, NoneThereTheWindowKeepsTheKeysAfterFullscreen) {
    start_at_main_menu_at_scale(with_arguments({}), 2);
    toggle_to({1920, 1080}, kFullHdFilled);
    // Where the window, back at 1280x960 in the middle, will not be.
    x_client().put_pointer(1910, 1070);
    game().press_key_at_focus("F11");
    wait_for_window_size({1280, 960});
    const std::optional<harness::Spot> pointer = x_client().pointer_in(game().window());
    ASSERT_TRUE(pointer);
    EXPECT_TRUE(pointer->x >= 0 && pointer->y >= 0 && pointer->x < 1280 && pointer->y < 960)
        << "the pointer at " << pointer->x << "," << pointer->y << " of the window";
    game().press_key_at_focus("F11");
    wait_for_window_size({1920, 1080});
    game().set_view(kFullHdFilled);
    game().park_pointer();
    wait_for_main_menu();
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(saved_settings().value("display", "mode"), "fullscreen");
}

// ---------------------------------------------------------------------------
// A window placed partly off the screen.

struct PlacedCase {
    const char* name;
    const char* moves;  // what the window manager does with a move
    int factor;         // the window's in the end
    ScreenArea ends_at; // the window with its frame, in the end
};
void PrintTo(const PlacedCase& c, std::ostream* out) { *out << c.name; }


class PlacedOffScreen : public DesktopGame<::testing::TestWithParam<PlacedCase>> {
protected:
    PlacedOffScreen() : DesktopGame(kFullHd) {}
    void SetUp() override {
        // Where weston put the game's window on a 1920x1080 output.
        manager_ = std::make_unique<harness::WindowManager>(
            x_, std::vector<std::string>{QUARVELIN_PLACING_WINDOW_MANAGER, "487", "248", GetParam().moves});
    }
};

TEST_P(PlacedOffScreen, IsBroughtBackOrOpensSmallerWhereItWasPut) {
    const PlacedCase& c = GetParam();
    start_at_main_menu_at_scale(with_arguments({}), c.factor);
    expect_enlarged_exactly();
    const ScreenArea at = outer_area();
    EXPECT_EQ(at.x, c.ends_at.x) << area_text(at);
    EXPECT_EQ(at.y, c.ends_at.y) << area_text(at);
    EXPECT_EQ(at.width, c.ends_at.width) << area_text(at);
    EXPECT_EQ(at.height, c.ends_at.height) << area_text(at);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, PlacedOffScreen,
    ::testing::Values(PlacedCase{"MovedBackInside", "honours-moves", 2, {487, 120, 1280, 960}},
                      PlacedCase{"SmallerWhereMovesAreRefused", "refuses-moves", 1, {487, 248, 640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
