// SPDX-License-Identifier: GPL-3.0-or-later
// The intro: the name revealed on black, the blinking eyes, the figure on
// its stage; a key ends it early, and that key never reaches the menu.
#include "game_test.h"
#include "lookout.h"
#include "slow_machine.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace window_tests {
namespace {

using harness::Image;

// The columns of the reveal area that show anything, in window x.
struct LitSpan {
    int left, right;
    int width() const { return right - left + 1; }
    int doubled_middle() const { return left + right; }
};

LitSpan lit_span(const Image& shot) {
    LitSpan span{kRevealArea.x + kRevealArea.w, kRevealArea.x - 1};
    for (int x = kRevealArea.x; x < kRevealArea.x + kRevealArea.w; x++)
        if (lit_pixels(shot, Area{x, kRevealArea.y, 1, kRevealArea.h}) > 0) {
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x);
        }
    return span;
}

// Waits for the main menu, and tells whether any picture on the way showed
// what `unwanted` accepts.
bool seen_on_the_way_to_the_main_menu(const harness::Game& game,
                                      const std::function<bool(const Image&)>& unwanted) {
    bool seen = false;
    game.wait_for_screen(
        [&](const Image& shot) {
            seen = seen || unwanted(shot);
            return shows_main_menu(shot);
        },
        "the main menu, with no further key");
    return seen;
}

using Intro = GameTest<>;

TEST_F(Intro, RevealsTheNameFromItsMiddleThenWaitsOnItsLastPicture) {
    SlowMachine slow(kGame);
    Lookout lookout(x_.display_name(), {shows_reveal_under_way, {}, "space"});
    start();
    wait_for(shows_blink_or_stage, "the eyes after the reveal");
    slow.end();
    const std::vector<Image> reveal = lookout.stop();

    // The shape opens step by step from the middle of the screen out to
    // both sides.
    constexpr std::size_t kSomeSteps = 5;
    constexpr int kMiddle = 320, kLeeway = 6;
    ASSERT_GE(reveal.size(), kSomeSteps) << "the name did not open step by step";
    int widest = 0;
    for (const Image& frame : reveal) {
        const LitSpan span = lit_span(frame);
        EXPECT_NEAR(span.doubled_middle(), 2 * kMiddle, 2 * kLeeway) << span.left << ".." << span.right;
        EXPECT_GE(span.width(), widest) << "the reveal closes again";
        widest = std::max(widest, span.width());
    }

    wait_for([](const Image& shot) { return shows_figure_in_the_middle(shot, asset::FIGURE_POSE2); },
                   "the figure cheering in the middle of the stage");
    wait_for(shows_intro_end, "the intro's last picture: the eyes open, the figure standing on the stage");
    // Nothing moves on without a key.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(shows_intro_end(game().screenshot()));

    // Esc ends the intro; the menu stays open, so Esc did not reach it.
    press("Escape");
    wait_for_main_menu();
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings, opened from the main menu");
    EXPECT_EQ(quit_with_close_button(), 0);
}

TEST_F(Intro, EscapeDuringTheRevealEndsItWithoutEyesOrStage) {
    SlowMachine slow(kGame);
    Lookout lookout(x_.display_name(), {shows_intro_picture, shows_reveal_under_way, "Escape"});
    start();
    const bool seen = seen_on_the_way_to_the_main_menu(game(), shows_blink_or_stage);
    slow.end();
    const std::vector<Image> intro = lookout.stop();
    ASSERT_TRUE(lookout.pressed()) << "the reveal was never seen";
    EXPECT_FALSE(seen);
    ASSERT_FALSE(intro.empty());
    const auto with_eyes_or_stage = std::count_if(intro.begin(), intro.end(), shows_blink_or_stage);
    EXPECT_EQ(with_eyes_or_stage, 0) << "pictures with the eyes or the stage";
    // The reveal stopped on the way: the name was never seen whole.
    EXPECT_LT(lit_span(intro.back()).width(), kRevealArea.w * 3 / 4);

    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings, opened from the main menu");
    EXPECT_EQ(quit_with_close_button(), 0);
}

// The first frame of the reveal is all black: a key already down when the
// intro starts leaves nothing of it to see.
TEST_F(Intro, KeyHeldFromTheStartEndsItBeforeAnythingShows) {
    SlowMachine slow(kGame);
    KeyHeldFromTheStart held(x_.display_name(), "a");
    Lookout lookout(x_.display_name(), {shows_intro_picture, {}, "space"});
    start();
    const bool seen = seen_on_the_way_to_the_main_menu(game(), shows_intro_picture);
    held.release();
    slow.end();
    const std::vector<Image> intro_pictures = lookout.stop();
    EXPECT_GT(held.presses(), 0);
    EXPECT_FALSE(seen);
    EXPECT_TRUE(intro_pictures.empty()) << intro_pictures.size() << " pictures of the intro";
    EXPECT_EQ(quit_from_main_menu(), 0);
}

}  // namespace
}  // namespace window_tests
