// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts fit the places the game writes in, and read well on what they
// are drawn over under their palettes.
#include "assets.h"
#include "built_pack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The cast is not checked: the index must be that of a font, and in palette_of that of a palette.
FONT* font_of(int index) { return static_cast<FONT*>(built_pack()[index].dat); }
RGB* palette_of(int index) { return static_cast<RGB*>(built_pack()[index].dat); }

TEST_F(BuiltPack, FontsHoldEveryPrintableCharacter) {
    for (int index : {asset::COUNTER_FONT, asset::BUTTON_FONT, asset::SMALL_FONT, asset::TEXT_FONT}) {
        FONT* f = font_of(index);
        // A colour font's glyphs hold palette indexes, so the selected palette decides how they
        // look; a mono font would ignore it.
        EXPECT_TRUE(is_color_font(f)) << asset::shapes[index].name;
        // Range -1 asks about the whole font: its lowest character here, its highest below.
        EXPECT_LE(get_font_range_begin(f, -1), ' ') << asset::shapes[index].name;
        EXPECT_GE(get_font_range_end(f, -1), '~') << asset::shapes[index].name;
    }
}

// The highest values follow from the places: 5 pixels down and 41 high just fills the 46-pixel
// counter, as 5 + 31 fills the 36-pixel button and 5 + 15 the 20-pixel key field. The lowest
// values keep the lettering from getting too small.
TEST_F(BuiltPack, FontHeightsSuitTheirPlaces) {
    const struct {
        int font, lowest, highest;
        const char* place;
    } heights[] = {
        {asset::COUNTER_FONT, 24, 41, "46-pixel counter, text 5 pixels down"},
        {asset::BUTTON_FONT, 18, 31, "36-pixel button, text 5 pixels down"},
        {asset::SMALL_FONT, 10, 15, "20-pixel key field, text 5 pixels down"},
        {asset::TEXT_FONT, 13, 16, "lines 30 pixels apart and help text"},
    };
    for (const auto& h : heights) {
        const int height = text_height(font_of(h.font));
        EXPECT_GE(height, h.lowest) << asset::shapes[h.font].name << ": " << h.place;
        EXPECT_LE(height, h.highest) << asset::shapes[h.font].name << ": " << h.place;
    }
}

// Widths are in pixels as text_length measures them. Key fields and the small button keep 4 pixels
// free: 68 - 4 = 64 and 40 - 4 = 36. A new or longer text in one of these places needs its own row
// here.
TEST_F(BuiltPack, LongestTextsFitTheirBoxes) {
    const struct {
        int font;
        const char* text;
        int widest;
    } texts[] = {
        {asset::COUNTER_FONT, "888", 81},                    // time and stones counters
        {asset::COUNTER_FONT, "8888888", 150},               // the score
        {asset::BUTTON_FONT, "Prepare for level 16", 230},   // message-box headings
        {asset::BUTTON_FONT, "Level 16 completed!", 230},
        {asset::BUTTON_FONT, "You're out of time!", 230},
        {asset::TEXT_FONT, "You scored 123456 points", 195},  // message-box lines
        {asset::SMALL_FONT, "LSHIFT", 64},                   // 68-pixel key fields
        {asset::SMALL_FONT, "RSHIFT", 64},
        {asset::SMALL_FONT, "Return", 36},                   // 40-pixel button
    };
    for (const auto& t : texts)
        EXPECT_LE(text_length(font_of(t.font), t.text), t.widest) << asset::shapes[t.font].name << ": " << t.text;
    for (int digit = '0'; digit <= '9'; digit++) {
        const char text[2] = {char(digit), 0};
        // Every digit must be as wide as the 8, which also makes the rows of eights above stand
        // for any number of that many digits.
        EXPECT_EQ(text_length(font_of(asset::COUNTER_FONT), text), text_length(font_of(asset::COUNTER_FONT), "8"))
            << "counters should not jitter as digits change";
    }
}

// How strongly lettering stands out: the change of brightness that at least
// half of the pixels it touches undergo.
double contrast(int font, int palette, const std::function<int(int, int)>& backdrop) {
    BITMAP* canvas = create_bitmap_ex(32, 240, 60);
    for (int y = 0; y < canvas->h; y++)
        for (int x = 0; x < canvas->w; x++) putpixel(canvas, x, y, backdrop(x, y));
    // Must come before the text is drawn: the glyphs' palette indexes are turned into 32-bit
    // colours through the palette selected at that moment. It stays selected afterwards, so each
    // call selects its own.
    select_palette(palette_of(palette));
    // Colour -1 draws the glyphs in their own colours, and background -1 leaves the backdrop
    // showing between them.
    textout_ex(canvas, font_of(font), "Hexagon 0123", 4, 4, -1, -1);
    std::vector<double> changes;
    for (int y = 0; y < canvas->h; y++)
        for (int x = 0; x < canvas->w; x++) {
            const double change = std::fabs(luminance(getpixel(canvas, x, y)) - luminance(backdrop(x, y)));
            // Pixels whose brightness stays the same are left out; the large untouched area would
            // otherwise pull the median to 0.
            if (change > 0) changes.push_back(change);
        }
    destroy_bitmap(canvas);
    // Lettering that changes nothing counts as no contrast and fails the test, and the median
    // below needs at least one value.
    if (changes.empty()) return 0;
    // Puts the middle value in its place without sorting the rest. For changes of 10, 20, 70 and
    // 80 it is index 2, so 70, which half of them reach.
    std::nth_element(changes.begin(), changes.begin() + changes.size() / 2, changes.end());
    return changes[changes.size() / 2];
}

std::function<int(int, int)> flat(int r, int g, int b) {
    const int c = makecol32(r, g, b);
    return [c](int, int) { return c; };
}

std::function<int(int, int)> tiled(int index) {
    BITMAP* tile = picture(index);
    // The remainder repeats the tile over the canvas: in a tile 48 wide, x = 50 reads column 2.
    // The lambda holds only a pointer to the pack's bitmap, so the pack must stay loaded.
    return [tile](int x, int y) { return getpixel(tile, x % tile->w, y % tile->h); };
}

std::function<int(int, int)> part_of(int index, int left, int top) {
    BITMAP* whole = picture(index);
    // Shifts canvas coordinates to the place in the picture where the lettering goes, so canvas
    // (0,0) reads the pixel at (left, top).
    return [whole, left, top](int x, int y) { return getpixel(whole, left + x, top + y); };
}

TEST_F(BuiltPack, LetteringReadsOnWhatItIsDrawnOver) {
    const struct {
        const char* where;
        int font, palette;
        std::function<int(int, int)> backdrop;
    } cases[] = {
        {"counter digits on a counter", asset::COUNTER_FONT, asset::PLAY_PALETTE, part_of(asset::PLAY_SCREEN, 448, 377)},
        {"button label on a button", asset::BUTTON_FONT, asset::BUTTON_PALETTE, tiled(asset::BUTTON_TILE)},
        // The message box draws its heading under the text palette.
        {"heading on the message box", asset::BUTTON_FONT, asset::TEXT_PALETTE, part_of(asset::ALERT_BACKGROUND, 8, 28)},
        {"key name in a key field", asset::SMALL_FONT, asset::KEY_PALETTE, flat(221, 221, 221)},
        {"small label on a button", asset::SMALL_FONT, asset::BUTTON_PALETTE, tiled(asset::BUTTON_TILE)},
        {"text on a grey panel", asset::TEXT_FONT, asset::TEXT_PALETTE, flat(221, 221, 221)},
        {"text on the message box", asset::TEXT_FONT, asset::TEXT_PALETTE, part_of(asset::ALERT_BACKGROUND, 8, 78)},
        {"label on the menu background", asset::TEXT_FONT, asset::TEXT_PALETTE, tiled(asset::BACKGROUND_TILE)},
    };
    // The palette is part of each case because the same font is drawn under different ones: the
    // button font must stand out under both the button and the text palette.
    for (const auto& c : cases) EXPECT_GT(contrast(c.font, c.palette, c.backdrop), 60.0) << c.where;
}

}  // namespace
