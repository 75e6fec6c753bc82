#include "game_test.h"

namespace window_tests {
namespace {

using StartUp = GameTest<>;

// start() waits for a window titled exactly "Quarvelin 0.5" and fails,
// naming the titles it saw, when none appears.
TEST_F(StartUp, WindowOfTheGameIs640x480AndClosesCleanly) {
    put_good_pack();
    harness::Game& game = start();

    const harness::Size size = game.size();
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    EXPECT_EQ(quit_with_close_button(), 0);
}

}  // namespace
}  // namespace window_tests
