// SPDX-License-Identifier: GPL-3.0-or-later
// The built pack holds what the game asks of every object, and its
// pictures keep the promises the game's drawing code relies on.
#include "assets.h"
#include "built_pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using asset::Kind;

// The pictures that must have alpha 255 in every pixel; the other RGBA pictures must have both
// clear and solid pixels.
bool fully_opaque(int index) {
    return index == asset::STAGE || index == asset::BLINK_OPEN || index == asset::BLINK_SHUT;
}

TEST_F(BuiltPack, PassesTheGamesOwnCheck) {
    char why[200] = "";
    EXPECT_TRUE(asset::pack_is_complete(built_pack(), why, sizeof why)) << why;
}

// The game finds objects by index, so an object added, dropped or moved would shift the ones after
// it. Comparing the stored names as well catches two objects of the same type that changed places.
TEST_F(BuiltPack, HoldsExactlyTheTableItsObjectsNamedInOrder) {
    DATAFILE* pack = built_pack();
    int count = 0;
    while (pack[count].type != DAT_END) count++;
    EXPECT_EQ(count, asset::COUNT);
    for (const asset::Shape& s : asset::shapes) {
        EXPECT_STREQ(get_datafile_property(&pack[s.index], DAT_NAME), s.name) << "object " << s.index;
        // An unused index still holds an object, which keeps the later indexes where they are; it
        // must be plain data of less than 100 bytes.
        if (s.kind == Kind::Unused) {
            EXPECT_EQ(pack[s.index].type, DAT_DATA) << s.name;
            EXPECT_LT(pack[s.index].size, 100) << s.name;
        }
    }
}

// Every translucent sprite has see-through and solid parts; the intro's stage
// and portraits are drawn over nothing and must be solid everywhere.
TEST_F(BuiltPack, TranslucentPicturesHaveRealAlpha) {
    for (const asset::Shape& s : asset::shapes) {
        if (s.kind != Kind::RgbaBitmap) continue;
        BITMAP* bmp = picture(s.index);
        int clear = 0, solid = 0;
        for (int y = 0; y < bmp->h; y++)
            for (int x = 0; x < bmp->w; x++) {
                // In a 32-bit bitmap getpixel returns the alpha along with the colour, so it can
                // be taken from the same value.
                const int a = geta32(getpixel(bmp, x, y));
                clear += a == 0;
                solid += a == 255;
            }
        if (fully_opaque(s.index)) {
            EXPECT_EQ(solid, bmp->w * bmp->h) << s.name;
        } else {
            EXPECT_GT(clear, 0) << s.name;
            EXPECT_GT(solid, 0) << s.name;
        }
    }
}

// Which pixels of a 38x32 picture have their centre inside the flat-topped
// hexagon of a board cell: (0,16) (10,0) (28,0) (38,16) (28,32) (10,32).
bool inside_cell_hexagon(int x, int y) {
    // Measured at the pixel's centre. The slant is how far the hexagon's side has moved in at this
    // height: in row 0, py is 0.5 and the slant 9.6875, so columns 10 to 27 are inside; in row 16
    // it is 0.3125 and all 38 columns are.
    const double px = x + 0.5, py = y + 0.5;
    const double slant = 10.0 * std::fabs(py - 16.0) / 16.0;
    return px >= slant && px <= 38.0 - slant;
}

TEST_F(BuiltPack, StonesAndTheirVanishingStayInsideTheirHexagon) {
    for (int index = asset::ROW_DELETE_FIRST; index <= asset::STONE_WHITE; index++) {
        // The sample's index lies within this range, but its data is no bitmap and must not be
        // read as one.
        if (index == asset::BEEP_SAMPLE) continue;
        BITMAP* bmp = picture(index);
        for (int y = 0; y < bmp->h; y++)
            for (int x = 0; x < bmp->w; x++) {
                if (inside_cell_hexagon(x, y)) continue;
                // Only alpha is compared: a clear pixel may hold any colour. ASSERT stops at the
                // first stray pixel instead of reporting each one.
                ASSERT_EQ(geta32(getpixel(bmp, x, y)), 0) << asset::shapes[index].name << " at " << x << "," << y;
            }
    }
    // An empty picture would pass the hexagon check, so the pixel at the middle of each 38x32
    // stone must be solid too.
    for (int type = 1; type <= 9; type++)
        EXPECT_EQ(geta32(getpixel(picture(asset::stone_picture(type)), 19, 16)), 255) << "stone " << type;
}

// What two stones are compared by: the mean colour as red, green and blue, and the pattern of
// light and dark in the middle.
struct StoneLook {
    double mean[3];
    std::vector<double> emblem;  // brightness of the middle of the stone, normalised
};

// Colours are weighted by alpha, so clear pixels count for nothing and soft edges for a part. The
// weight must not end at zero: a wholly transparent stone has no mean colour.
StoneLook look_of(BITMAP* stone) {
    StoneLook look{{0, 0, 0}, {}};
    double weight = 0;
    for (int y = 0; y < stone->h; y++)
        for (int x = 0; x < stone->w; x++) {
            const int p = getpixel(stone, x, y);
            const double a = geta32(p) / 255.0;
            look.mean[0] += a * getr32(p), look.mean[1] += a * getg32(p), look.mean[2] += a * getb32(p);
            weight += a;
        }
    for (double& m : look.mean) m /= weight;
    // A 16x16 square around the middle (19,16) of a 38x32 stone, giving 256 values in the same
    // order for every stone, so that they can be compared one by one.
    for (int y = 8; y < 24; y++)
        for (int x = 11; x < 27; x++) look.emblem.push_back(luminance(getpixel(stone, x, y)));
    double mean = 0, spread = 0;
    for (double v : look.emblem) mean += v / look.emblem.size();
    for (double v : look.emblem) spread += (v - mean) * (v - mean);
    // Spread is the sum of squares, not their mean, so the values end up with mean 0 and length 1.
    // An emblem that is merely brighter or has more contrast then gives the same numbers.
    for (double& v : look.emblem) v = (v - mean) / std::sqrt(spread);
    return look;
}

// The nine types must be told apart at a glance: by colour, and by the
// emblem in the middle also without colour (brightness alone).
TEST_F(BuiltPack, TheNineStonesDifferInColourAndInShape) {
    std::vector<StoneLook> looks;
    for (int type = 1; type <= 9; type++) looks.push_back(look_of(picture(asset::stone_picture(type))));
    // Starting b after a compares each pair once and no stone with itself: 36 pairs for nine
    // stones.
    for (int a = 0; a < 9; a++)
        for (int b = a + 1; b < 9; b++) {
            double colour = 0, likeness = 0;
            // Squared distance between the mean colours. Means 30 apart in red and in green give
            // about 42.4 after the root and pass; 20 apart in all three channels give about 34.6
            // and fail.
            for (int c = 0; c < 3; c++) colour += std::pow(looks[a].mean[c] - looks[b].mean[c], 2);
            // The product of two normalised emblems is their correlation: 1 for the same pattern,
            // near 0 for unrelated ones, negative for inverted ones. Only a high positive value
            // fails.
            for (size_t i = 0; i < looks[a].emblem.size(); i++) likeness += looks[a].emblem[i] * looks[b].emblem[i];
            EXPECT_GT(std::sqrt(colour), 40.0) << "stones " << a + 1 << " and " << b + 1 << " share a colour";
            EXPECT_LT(likeness, 0.85) << "stones " << a + 1 << " and " << b + 1 << " share an emblem";
        }
}

TEST_F(BuiltPack, PalettesHoldColours) {
    for (int index : {asset::PLAY_PALETTE, asset::BUTTON_PALETTE, asset::KEY_PALETTE, asset::TEXT_PALETTE}) {
        const RGB* pal = static_cast<const RGB*>(built_pack()[index].dat);
        int distinct = 0;
        // Counts the entries that differ from the one before, not the different colours: ten runs
        // of equal entries give 9 and pass, nine runs give 8 and fail.
        for (int i = 1; i < 256; i++)
            distinct += pal[i].r != pal[i - 1].r || pal[i].g != pal[i - 1].g || pal[i].b != pal[i - 1].b;
        EXPECT_GT(distinct, 8) << asset::shapes[index].name;
    }
}

// How much the picture changes across its left/right and top/bottom edges,
// against how much it changes between neighbouring pixels inside.
void expect_seamless(int index) {
    BITMAP* t = picture(index);
    auto step = [](int p, int q) { return std::fabs(luminance(p) - luminance(q)); };
    double inside = 0, across = 0;
    for (int y = 0; y < t->h; y++) {
        // Dividing by the number of steps adds one average step per row, so that inside can be set
        // against across, which gets one step per row.
        for (int x = 1; x < t->w; x++) inside += step(getpixel(t, x - 1, y), getpixel(t, x, y)) / (t->w - 1);
        across += step(getpixel(t, t->w - 1, y), getpixel(t, 0, y));
    }
    // The edge may change twice as much as the inside, plus 3 levels a row, which leaves room for
    // a nearly flat tile. With an average inside step of 2, the edge step may average just under
    // 7.
    EXPECT_LT(across, 2.0 * inside + 3.0 * t->h) << asset::shapes[index].name << " left to right";
    // Both sums start again for the columns; the left-to-right totals must not leak into this
    // check.
    inside = across = 0;
    for (int x = 0; x < t->w; x++) {
        for (int y = 1; y < t->h; y++) inside += step(getpixel(t, x, y - 1), getpixel(t, x, y)) / (t->h - 1);
        across += step(getpixel(t, x, t->h - 1), getpixel(t, x, 0));
    }
    EXPECT_LT(across, 2.0 * inside + 3.0 * t->w) << asset::shapes[index].name << " top to bottom";
}

TEST_F(BuiltPack, TilesRepeatWithoutSeams) {
    expect_seamless(asset::BACKGROUND_TILE);
    expect_seamless(asset::BUTTON_TILE);
    const double tile = mean_luminance(picture(asset::BUTTON_TILE), 0, 0, 48, 48);
    EXPECT_GT(tile, 60.0) << "the button tile is brightened and darkened: it must be mid-tone";
    EXPECT_LT(tile, 170.0);
}

// The counters, the preview and the board are drawn on: they must be dark
// under the bright counter digits and the stones.
TEST_F(BuiltPack, PlayScreenDisplaysAreDark) {
    BITMAP* screen_picture = picture(asset::PLAY_SCREEN);
    const struct {
        const char* what;
        int x, y, w, h;
    } displays[] = {{"preview", 358, 169, 52, 113},
                    {"time", 448, 203, 91, 46},
                    {"stones", 448, 290, 91, 46},
                    {"score", 448, 377, 162, 46},
                    {"board, middle column", 162 + 8, 41 + 8, 22, 13 * 32 - 16}};
    // The board's sample is inset by 8 pixels on each side, which keeps the cell borders out of
    // it: 38 - 16 = 22 wide and 13 * 32 - 16 = 400 high, starting at (170,49).
    for (const auto& d : displays) EXPECT_LT(mean_luminance(screen_picture, d.x, d.y, d.w, d.h), 60.0) << d.what;
}

TEST_F(BuiltPack, MessagePanelIsLightWhereItsLinesGo) {
    EXPECT_GT(mean_luminance(picture(asset::ALERT_BACKGROUND), 25, 81, 200, 75), 180.0);
}

TEST_F(BuiltPack, IntroBandStartsWithTheBackgroundAndEndsTransparent) {
    BITMAP* band = picture(asset::INTRO_BAND);
    // Magenta is Allegro's mask colour at this depth, which masked drawing skips. The comparisons
    // below leave out the top byte, so alpha makes no difference.
    const int magenta = makecol32(255, 0, 255);
    const int background = getpixel(band, 0, 0);
    // If the background were magenta itself, a band of one colour would pass the row checks.
    EXPECT_NE(background & 0xFFFFFF, magenta & 0xFFFFFF);
    for (int y = 0; y < band->h; y++) {
        EXPECT_EQ(getpixel(band, 0, y) & 0xFFFFFF, background & 0xFFFFFF) << "row " << y;
        EXPECT_EQ(getpixel(band, band->w - 1, y) & 0xFFFFFF, magenta & 0xFFFFFF) << "row " << y;
    }
}

TEST_F(BuiltPack, IntroMaskHasSmoothEdges) {
    BITMAP* mask = picture(asset::INTRO_MASK);
    int clear = 0, solid = 0, between = 0;
    for (int y = 0; y < mask->h; y++)
        for (int x = 0; x < mask->w; x++) {
            const int v = getpixel(mask, x, y);
            // Each pixel falls into one of three groups: 0 is clear, 255 is solid, and 1 to 254 is
            // a partly covered edge.
            clear += v == 0, solid += v == 255, between += v > 0 && v < 255;
        }
    const int all = mask->w * mask->h;
    EXPECT_GT(solid, all / 5) << "the name should fill a good part of the mask";
    EXPECT_GT(clear, all / 5);
    EXPECT_GT(between, 1000) << "edges should be antialiased";
}

}  // namespace
