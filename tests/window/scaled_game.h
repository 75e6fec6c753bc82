// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the tests that look at the enlarged picture: the game
// started at a factor or fullscreen, waited for at its window's size, and
// the window held to be exactly the picture enlarged, black around it.
#ifndef QUARVELIN_WINDOW_TESTS_SCALED_GAME_H
#define QUARVELIN_WINDOW_TESTS_SCALED_GAME_H

#include "game_test.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace window_tests {

inline harness::LaunchOptions with_arguments(std::vector<std::string> arguments) {
    harness::LaunchOptions options;
    options.arguments = std::move(arguments);
    return options;
}

// A clock that starts at the same moment on every run: the same tiles
// under every button and panel.
inline harness::LaunchOptions at_fixed_clock(std::vector<std::string> arguments) {
    harness::LaunchOptions options = with_arguments(std::move(arguments));
    options.prefix = {"faketime", "--exclude-monotonic", "-f", "@2026-01-01 00:00:00"};
    return options;
}

inline std::string size_text(harness::Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Every pixel of `shot` outside the picture `view` places in it is black.
inline std::size_t count_lit_pixels_around(const harness::Image& shot, const harness::View& view) {
    const int right = view.offset.x + harness::Game::kWidth * view.factor;
    const int bottom = view.offset.y + harness::Game::kHeight * view.factor;
    std::size_t lit = 0;
    for (int y = 0; y < shot.height(); y++)
        for (int x = 0; x < shot.width(); x++) {
            const bool in_picture = x >= view.offset.x && x < right && y >= view.offset.y && y < bottom;
            if (!in_picture && shot.at(x, y) != harness::kBlack) lit++;
        }
    return lit;
}

// The part of a window shot that holds the picture.
inline harness::Image picture_part(const harness::Image& shot, const harness::View& view) {
    harness::Image part(harness::Game::kWidth * view.factor, harness::Game::kHeight * view.factor);
    for (int y = 0; y < part.height(); y++)
        for (int x = 0; x < part.width(); x++) part.set(x, y, shot.at(view.offset.x + x, view.offset.y + y));
    return part;
}

template <class Base = ::testing::Test>
class ScaledGame : public GameTest<Base> {
protected:
    explicit ScaledGame(const harness::Screen& screen) : GameTest<Base>(screen) {}

    void start_window_manager() { manager_ = std::make_unique<harness::WindowManager>(this->x_); }

    // The game started, its window grown to `size` and showing the
    // picture as `view` says, then past the intro.
    void start_at_main_menu_in(const harness::LaunchOptions& options, harness::Size size, const harness::View& view) {
        this->start(options);
        wait_for_window_size(size);
        this->game().set_view(view);
        this->to_main_menu();
    }
    void start_at_main_menu_at_scale(const harness::LaunchOptions& options, int factor) {
        start_at_main_menu_in(options, {640 * factor, 480 * factor}, {factor, {0, 0}});
    }

    // Waits until the window has `size` (the game sizes it once it is open,
    // and the window manager may take a moment).
    void wait_for_window_size(harness::Size size) const {
        const auto deadline = harness::Clock::now() + harness::kPatience;
        for (harness::Size now = this->game().size(); now.width != size.width || now.height != size.height;
             now = this->game().size()) {
            if (harness::Clock::now() >= deadline)
                throw std::runtime_error("the window stayed " + size_text(now) + ", not " + size_text(size));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The window holds exactly the picture the view describes: each of its
    // pixels a factor x factor block, black around it; returns the picture.
    harness::Image expect_enlarged_exactly() const {
        const harness::Image shot = this->game().window_shot();
        const harness::View& view = this->game().view();
        EXPECT_EQ(count_lit_pixels_around(shot, view), 0u) << "pixels that are not black around the picture";
        const harness::Image part = picture_part(shot, view);
        EXPECT_EQ(harness::count_uneven_blocks(part, view.factor), 0u)
            << "blocks of more than one colour at factor " << view.factor;
        return harness::shrunk(part, view.factor);
    }

    std::unique_ptr<harness::WindowManager> manager_;
};

}  // namespace window_tests

#endif
