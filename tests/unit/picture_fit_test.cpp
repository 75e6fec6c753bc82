// SPDX-License-Identifier: GPL-3.0-or-later
// How the picture fits a screen: the factor a window gets, where the
// picture lies fullscreen, where a point of the window falls in the
// picture, and the enlargement itself.
#include "picture_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using picture_fit::FRAME_ROOM_H;
using picture_fit::FRAME_ROOM_W;

struct ScreenCase {
    int w, h, factor;
};

// The window and its frame fit; the next factor's would not, or is past 4.
TEST(AutomaticFactor, IsTheLargestWhoseFramedWindowFits) {
    const ScreenCase cases[] = {
        {1366, 768, 1}, {1600, 900, 1}, {1920, 1080, 2}, {2560, 1440, 2}, {3840, 2160, 4},
        {5120, 2880, 4},  // room for 5, but a window is never chosen past 4
        {800, 600, 1},    // too small even for 1: still 1
        {1280 + FRAME_ROOM_W, 960 + FRAME_ROOM_H, 2}, {1280 + FRAME_ROOM_W, 960 + FRAME_ROOM_H - 1, 1},
    };
    for (const ScreenCase& c : cases)
        EXPECT_EQ(picture_fit::automatic_factor(c.w, c.h, FRAME_ROOM_W, FRAME_ROOM_H), c.factor)
            << c.w << "x" << c.h;
}

struct LayoutCase {
    int w, h, factor, left, top;
};

TEST(Layout, CentresTheLargestWholeFactor) {
    const LayoutCase cases[] = {
        {640, 480, 1, 0, 0},       {1280, 960, 2, 0, 0},       {1920, 1080, 2, 320, 60},
        {3840, 2160, 4, 640, 120}, {2560, 1440, 3, 320, 0},    {1366, 768, 1, 363, 144},
        {600, 400, 1, 0, 0},  // smaller than the picture: at the corner, cut off
    };
    for (const LayoutCase& c : cases) {
        const picture_fit::layout l = picture_fit::layout_in(c.w, c.h);
        EXPECT_EQ(l.factor, c.factor) << c.w << "x" << c.h;
        EXPECT_EQ(l.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(l.top, c.top) << c.w << "x" << c.h;
    }
}

// A window too large for the copy the game could make keeps its picture
// at the factor it has, in the middle.
TEST(Layout, HoldsToTheFactorAskedAtMost) {
    const picture_fit::layout l = picture_fit::layout_in(1920, 1080, 1);
    EXPECT_EQ(l.factor, 1);
    EXPECT_EQ(l.left, 640);
    EXPECT_EQ(l.top, 300);
}

// Every window pixel of a block falls on the block's picture pixel; the
// black around the picture falls outside it, left and above included.
TEST(Layout, MapsWindowPointsIntoThePicture) {
    const picture_fit::layout l = picture_fit::layout_in(1920, 1080);  // 2x at (320, 60)
    EXPECT_EQ(picture_fit::picture_x(l, 320), 0);
    EXPECT_EQ(picture_fit::picture_x(l, 321), 0);
    EXPECT_EQ(picture_fit::picture_x(l, 322), 1);
    EXPECT_EQ(picture_fit::picture_x(l, 320 + 1279), 639);
    EXPECT_EQ(picture_fit::picture_x(l, 319), -1);
    EXPECT_EQ(picture_fit::picture_x(l, 0), -160);
    EXPECT_EQ(picture_fit::picture_y(l, 60 + 959), 479);
    EXPECT_EQ(picture_fit::picture_y(l, 1079), 509);
}

// A rectangle of a small picture, enlarged into a larger one: exactly its
// blocks change, each of one colour, and nothing around them.  The
// rectangle is not the whole picture, and the larger picture's rows are
// wider than its pixels, as X pads them; at factor 1 the rectangle is
// copied as it is.
class ScaleRectangle : public ::testing::TestWithParam<int> {};

TEST_P(ScaleRectangle, TurnsEachPixelIntoABlockAndTouchesNothingElse) {
    const int factor = GetParam();
    constexpr int kW = 7, kH = 5;
    const int pitch = kW * factor + 2;
    std::vector<std::uint32_t> from(kW * kH);
    for (int i = 0; i < kW * kH; i++) from[i] = 0xff000000u + std::uint32_t(i);
    constexpr std::uint32_t kUntouched = 0x12345678u;
    std::vector<std::uint32_t> to(std::size_t(pitch) * kH * factor, kUntouched);
    constexpr int kX = 2, kY = 1, kRw = 3, kRh = 2;
    picture_fit::scale_rectangle(from.data(), kW, to.data(), pitch, kX, kY, kRw, kRh, factor);
    for (int y = 0; y < kH * factor; y++)
        for (int x = 0; x < pitch; x++) {
            const int px = x / factor, py = y / factor;
            const bool inside = x < kW * factor && px >= kX && px < kX + kRw && py >= kY && py < kY + kRh;
            EXPECT_EQ(to[std::size_t(y) * pitch + x], inside ? from[py * kW + px] : kUntouched)
                << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaleRectangle, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Factor" + std::to_string(info.param); });

}  // namespace
