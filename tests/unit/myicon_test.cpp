// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of a picture button.
#include "fake_pack.h"
#include "myprocs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Reads pixels of picture buttons back as hue, saturation and value and compares them with
// worked-out figures. The fixture holds a FakePack, which starts Allegro, and a solid pattern
// bitmap that outlives each icon built from it. Some tests apply change_value or change_contrast
// to a single pixel; the others build a whole myicon and examine its normal picture bm1, pressed
// picture bm0 and disabled picture bmx. Values are compared within one 8-bit step, because going
// through HSV and back rounds.
struct Hsv {
    float h, s, v;
};

Hsv hsv_at(BITMAP* bm, int x, int y) {
    const int c = getpixel(bm, x, y);
    Hsv p;
    rgb_to_hsv(getr32(c), getg32(c), getb32(c), &p.h, &p.s, &p.v);
    return p;
}

class Icon : public ::testing::Test {
protected:
    FakePack pack;
    BITMAP* pattern = nullptr;
    static constexpr int R = 200, G = 120, B = 40;  // the pattern's colour
    // The value in HSV is the largest channel over 255, here 200 / 255, about 0.784.
    float pattern_value = R / 255.0f;

    void SetUp() override {
        // create_bitmap and makecol follow the current colour depth, while hsv_at unpacks pixels
        // as 32-bit, so the depth is set first.
        set_color_depth(32);
        pattern = create_bitmap(7, 5);
        clear_to_color(pattern, makecol(R, G, B));
    }
    void TearDown() override { destroy_bitmap(pattern); }

    // One pixel of colour (r, g, b) after `change`.
    template <typename Change>
    float value_after(int r, int g, int b, Change change) {
        BITMAP* bm = create_bitmap(1, 1);
        putpixel(bm, 0, 0, makecol(r, g, b));
        change(bm);
        const float v = hsv_at(bm, 0, 0).v;
        destroy_bitmap(bm);
        return v;
    }
};

constexpr float ONE_STEP = 1.0f / 255;

// A step up covers a fifth of the distance to 1, a step down takes off a fifth of the value: 0
// with step 3 gives 0.6, 255 with step -3 gives 0.4, and 255 with step 2 stays at 1.
TEST_F(Icon, ValueStepsMoveByFifths) {
    struct Case {
        int grey, val;
        float value;
    };
    const Case cases[] = {
        {0, 3, 0.6f},   {0, -1, 0.0f},     {0, -3, 0.0f},   {0, 0, 0.0f},
        {255, 0, 1.0f}, {255, 2, 1.0f},    {255, 3, 1.0f},  {255, -1, 0.8f},
        {255, -2, 0.6f}, {255, -3, 0.4f},  {100, 0, 100 / 255.0f},
    };
    for (const Case& k : cases) {
        const float v = value_after(k.grey, k.grey, k.grey, [&](BITMAP* bm) {
            myicon::change_value(bm, 0, 0, k.val);
        });
        EXPECT_NEAR(v, k.value, ONE_STEP) << "grey " << k.grey << " step " << k.val;
    }
}

TEST_F(Icon, HalvedContrastKeepsValuesBetweenAQuarterAndThreeQuarters) {
    struct Case {
        int grey;
        float value;
    };
    // Half contrast maps a value v to 0.25 + v / 2, so grey 128 ends near 0.501.
    for (Case k : {Case{0, 0.25f}, Case{255, 0.75f}, Case{128, 0.25f + 128 / 510.0f}}) {
        const float v = value_after(k.grey, k.grey, k.grey, [](BITMAP* bm) {
            myicon::change_contrast(bm, 0, 0, 0.5f);
        });
        EXPECT_NEAR(v, k.value, ONE_STEP) << "grey " << k.grey;
    }
}

TEST_F(Icon, StepsKeepHueAndSaturation) {
    BITMAP* bm = create_bitmap(1, 1);
    putpixel(bm, 0, 0, makecol(R, G, B));
    const Hsv before = hsv_at(bm, 0, 0);
    myicon::change_value(bm, 0, 0, -2);
    const Hsv after = hsv_at(bm, 0, 0);
    EXPECT_NEAR(after.h, before.h, 2.0f);
    EXPECT_NEAR(after.s, before.s, 0.03f);
    EXPECT_NEAR(after.v, 0.6f * before.v, ONE_STEP);
    destroy_bitmap(bm);
}

// The value each bevel ring gives the pattern's colour, by picture and edge.
TEST_F(Icon, BevelRingsRaiseTheNormalPictureAndSinkThePressedOne) {
    myicon icon(pattern, "", 136, 36);
    const float v = pattern_value;
    // With v about 0.784, the outermost raised ring comes to 0.914 and the outermost lowered one
    // to 0.314; the fourth ring keeps the pattern's value.
    const float raised[4] = {v + (1 - v) * 0.6f, v + (1 - v) * 0.4f, v + (1 - v) * 0.2f, v};
    const float lowered[4] = {0.4f * v, 0.6f * v, 0.8f * v, v};
    const float shadow[4] = {0.6f * v, 0.6f * v, 0.6f * v, 0.8f * v};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(testing::Message() << "ring " << i);
        const int mid_x = 68, mid_y = 18, right = 135 - i, bottom = 35 - i;
        EXPECT_NEAR(hsv_at(icon.bm1, mid_x, i).v, raised[i], ONE_STEP);       // top
        EXPECT_NEAR(hsv_at(icon.bm1, i, mid_y).v, raised[i], ONE_STEP);       // left
        EXPECT_NEAR(hsv_at(icon.bm1, mid_x, bottom).v, lowered[i], ONE_STEP); // bottom
        EXPECT_NEAR(hsv_at(icon.bm1, right, mid_y).v, lowered[i], ONE_STEP);  // right
        EXPECT_NEAR(hsv_at(icon.bm0, mid_x, i).v, shadow[i], ONE_STEP);
        EXPECT_NEAR(hsv_at(icon.bm0, i, mid_y).v, shadow[i], ONE_STEP);
        EXPECT_NEAR(hsv_at(icon.bm0, mid_x, bottom).v, v, ONE_STEP);
        EXPECT_NEAR(hsv_at(icon.bm0, right, mid_y).v, v, ONE_STEP);
    }
    // Corners change once: the top row wins over the side edges.
    EXPECT_NEAR(hsv_at(icon.bm1, 135, 0).v, raised[0], ONE_STEP);
    // The bottom row wins over the left edge too: this corner is darkened, not raised.
    EXPECT_NEAR(hsv_at(icon.bm1, 0, 35).v, lowered[0], ONE_STEP);
    // Past the rings the pattern is untouched.
    EXPECT_NEAR(hsv_at(icon.bm1, 4, 30).v, v, ONE_STEP);
}

TEST_F(Icon, DisabledPictureHasHalfTheContrast) {
    myicon icon(pattern, "", 40, 20);
    EXPECT_NEAR(hsv_at(icon.bmx, 20, 10).v, 0.25f + pattern_value / 2, ONE_STEP);
    EXPECT_NEAR(hsv_at(icon.bmx, 20, 0).v, 0.25f + pattern_value / 2, ONE_STEP);  // no bevel
}

// Whatever the random texture offsets, no pixel of any picture is left
// unpainted: each shows the pattern's hue and saturation.
TEST_F(Icon, EveryPixelOfEveryPictureIsCovered) {
    const Hsv want = hsv_at(pattern, 0, 0);
    bool tried_offset_zero = false;
    for (unsigned seed = 0; seed < 400; seed++) {
        std::srand(seed);
        // These draws give offsets of 0 to 19 across and 0 to 14 down. Seeding again afterwards
        // starts the icon's own draws from the same point of the sequence.
        const int left = std::rand() % 20, top = std::rand() % 15;
        tried_offset_zero |= left == 0 && top == 0;
        std::srand(seed);
        myicon icon(pattern, "", 20, 20);
        for (BITMAP* bm : {icon.bm1, icon.bm0, icon.bmx})
            for (int y = 0; y < 20; y++)
                for (int x = 0; x < 20; x++) {
                    const Hsv p = hsv_at(bm, x, y);
                    ASSERT_NEAR(p.h, want.h, 3.0f) << "seed " << seed << " at " << x << "," << y;
                    ASSERT_NEAR(p.s, want.s, 0.05f) << "seed " << seed << " at " << x << "," << y;
                }
    }
    // Guards the sweep itself: without a seed that gives 0, 0, the unshifted texture would go
    // untried.
    EXPECT_TRUE(tried_offset_zero);
}

TEST_F(Icon, ThePressedLabelLiesOnePixelRightAndDown) {
    myicon icon(pattern, "Play", 136, 36);
    const int plain = getpixel(icon.bm1, 60, 30);
    int label_pixels = 0;
    // Rows 4 to 30 and columns 4 to 130 leave out the four bevel rings, whose shades would count
    // as label. The scan stops one short of the inner edge, so that x + 1 and y + 1 miss the
    // pressed picture's rings as well.
    for (int y = 4; y < 31; y++)
        for (int x = 4; x < 131; x++) {
            const bool in_label = getpixel(icon.bm1, x, y) != plain;
            label_pixels += in_label;
            if (in_label) {
                EXPECT_EQ(getpixel(icon.bm0, x + 1, y + 1), getpixel(icon.bm1, x, y))
                    << "at " << x << "," << y;
            }
        }
    // Without a minimum, a button with no label at all would pass the loop above.
    EXPECT_GT(label_pixels, 20);
    // The label's top row is row 5 of the normal picture.
    bool row5 = false, row4 = false;
    for (int x = 4; x < 131; x++) {
        row5 |= getpixel(icon.bm1, x, 5) != plain;
        row4 |= getpixel(icon.bm1, x, 4) != plain;
    }
    EXPECT_TRUE(row5);
    EXPECT_FALSE(row4);
}

}  // namespace
