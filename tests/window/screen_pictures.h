// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures the game's screens are made of, drawn in this process with
// Allegro from the built asset pack the way the game draws them, and found
// again in screenshots of its window.
//
// A picture drawn over something (a translucent sprite, lettering) is kept
// as a Pattern: only its pixels that come out the same whatever lies under
// them are compared.  They are found by drawing it twice, over black and
// over white, and keeping the pixels on which both agree.
#ifndef QUARVELIN_WINDOW_SCREEN_PICTURES_H
#define QUARVELIN_WINDOW_SCREEN_PICTURES_H

#include "assets.h"
#include "screen_geometry.h"
#include "harness/image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BITMAP;
struct FONT;
struct RGB;

namespace window_tests {

class Pattern {
public:
    Pattern(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, harness::Rgb colour);
    // Only the pixels set count; the others may show anything.
    const std::optional<harness::Rgb>& at(int x, int y) const;
    std::size_t pixels_that_count() const;
    // Stops counting the pixels of `area` (in the pattern's coordinates):
    // what something else draws there.
    void leave_out(const Area& area);

private:
    int width_, height_;
    std::vector<std::optional<harness::Rgb>> pixels_;
};

// A picture of the pack, loaded in this process as the game loads it.
BITMAP* pack_bitmap(asset::Index picture);
FONT* pack_font(asset::Index font);
RGB* pack_palette(asset::Index palette);

// Draws text in one of the pack's colour fonts, in the colours `palette`
// gives it, its top-left corner at (x, y).
void draw_lettering(BITMAP* canvas, asset::Index font, asset::Index palette, const std::string& text, int x,
                    int y);

// Draws on a 32-bit canvas of the given size.
using Drawing = std::function<void(BITMAP* canvas)>;

// The pixels of `draw` that do not depend on what the canvas held before.
Pattern drawn_pattern(int width, int height, const Drawing& draw);

// A picture of the pack copied as it is (blit).
Pattern pack_picture(asset::Index picture);
// A picture of the pack drawn translucently over anything (draw_trans_sprite).
Pattern pack_sprite(asset::Index picture);
// Text in one of the pack's colour fonts, its top-left corner at (0, 0):
// in the font's own colours taken from `palette`, or all in `colour`.
Pattern lettering(asset::Index font, asset::Index palette, const std::string& text);
Pattern lettering(asset::Index font, const std::string& text, harness::Rgb colour);
// How wide `text` is in `font`.
int text_width(asset::Index font, const std::string& text);

// The pixels of `shot` from (x, y) on that differ from the pattern's; a
// pixel outside the shot differs.
std::size_t differences(const harness::Image& shot, int x, int y, const Pattern& pattern);
bool shows(const harness::Image& shot, int x, int y, const Pattern& pattern);
// Every place where the shot shows the pattern, by its top-left corner.
std::vector<Point> find_all(const harness::Image& shot, const Pattern& pattern);

// A part of a screenshot, for comparing parts of two screens.
harness::Image part_of(const harness::Image& shot, const Area& area);

// How many pixels of the area are brighter than near black in any colour.
std::size_t lit_pixels(const harness::Image& shot, const Area& area);

// How much the brightness (0..255) of an area's pixels spreads (standard
// deviation): low for a flat, greyed picture, high for one with a bevel.
double brightness_spread(const harness::Image& shot, const Area& area);

}  // namespace window_tests

#endif
