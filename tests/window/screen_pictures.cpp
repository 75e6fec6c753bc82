// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the screens' pieces from the built pack and finds them in a
// screenshot.
#include "screen_pictures.h"

#include "game_test.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace window_tests {

namespace {

using harness::Image;
using harness::Rgb;

// The pack as the game loads it: 32-bit pictures keep their alpha, the
// colour fonts stay 8-bit.
DATAFILE* load_pack() {
    good_pack_bytes();  // fails with a clear message when the build made no pack
    // A system_driver already set means Allegro is running, so it is not installed twice.
    // SYSTEM_NONE is enough here: the drawing goes to memory bitmaps and needs no window.
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        throw std::runtime_error("Allegro did not start");
    // The game's window on Xvfb keeps red in the third byte of a pixel.  The
    // blenders mix red and blue in one word, so translucent pixels come out
    // a step apart unless this process lays pixels out the same way.
    _rgb_r_shift_32 = 16;
    _rgb_g_shift_32 = 8;
    _rgb_b_shift_32 = 0;
    _rgb_a_shift_32 = 24;
    // The shifts above have to be in place before load_datafile, which packs each 32-bit pixel
    // with them as it reads the pictures.
    set_color_depth(32);
    set_color_conversion(COLORCONV_NONE);
    DATAFILE* loaded = load_datafile(kGoodPack);
    if (!loaded) throw std::runtime_error(std::string("Allegro cannot load ") + kGoodPack);
    return loaded;
}

DATAFILE* pack() {
    // Loaded on first use and kept until the process ends, so pointers into the pack stay valid.
    // If load_pack throws, the static stays unset and the next call tries again.
    static DATAFILE* const loaded = load_pack();
    return loaded;
}

FONT* font_of(asset::Index index) { return static_cast<FONT*>(pack()[index].dat); }
RGB* palette_of(asset::Index index) { return static_cast<RGB*>(pack()[index].dat); }

struct BitmapDeleter {
    void operator()(BITMAP* bmp) const { destroy_bitmap(bmp); }
};
using Canvas = std::unique_ptr<BITMAP, BitmapDeleter>;

Canvas filled_canvas(int w, int h, int colour) {
    Canvas made(create_bitmap_ex(32, w, h));
    if (!made) throw std::runtime_error("no memory for a canvas");
    clear_to_color(made.get(), colour);
    return made;
}

// Unpacks with the shifts set in load_pack, so the pack must be loaded first. The alpha byte is
// dropped.
Rgb rgb_of(int pixel) {
    return Rgb{static_cast<std::uint8_t>(getr32(pixel)), static_cast<std::uint8_t>(getg32(pixel)),
               static_cast<std::uint8_t>(getb32(pixel))};
}

double brightness(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}  // namespace

// The cast is unchecked: the index must name a bitmap. The pack keeps ownership, so callers must
// not destroy the result.
BITMAP* pack_bitmap(asset::Index picture) { return static_cast<BITMAP*>(pack()[picture].dat); }
FONT* pack_font(asset::Index font) { return font_of(font); }
RGB* pack_palette(asset::Index palette) { return palette_of(palette); }

// Every pixel starts empty, which means it does not count until set() gives it a colour.
Pattern::Pattern(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

// Pixels lie row by row: in a pattern 10 wide, (3, 2) is element 23.
void Pattern::set(int x, int y, Rgb colour) { pixels_.at(static_cast<std::size_t>(y) * width_ + x) = colour; }

const std::optional<Rgb>& Pattern::at(int x, int y) const {
    return pixels_.at(static_cast<std::size_t>(y) * width_ + x);
}

std::size_t Pattern::pixels_that_count() const {
    return static_cast<std::size_t>(std::count_if(pixels_.begin(), pixels_.end(),
                                                  [](const std::optional<Rgb>& p) { return p.has_value(); }));
}

void Pattern::leave_out(const Area& area) {
    // Clipped to the pattern, so an area may stick out over its edges; one wholly outside changes
    // nothing.
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, height_); y++)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, width_); x++)
            pixels_[static_cast<std::size_t>(y) * width_ + x].reset();
}

Pattern drawn_pattern(int width, int height, const Drawing& draw) {
    // Starts Allegro and fixes the pixel layout before makecol32 packs the two background colours.
    pack();
    Canvas on_black = filled_canvas(width, height, makecol32(0, 0, 0));
    Canvas on_white = filled_canvas(width, height, makecol32(255, 255, 255));
    // `draw` runs once per canvas and must draw the same thing both times, or pixels drop out of
    // the pattern.
    draw(on_black.get());
    draw(on_white.get());
    Pattern pattern(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int pixel = getpixel(on_black.get(), x, y);
            // An opaque pixel comes out equal on both canvases and is kept. Half-transparent red
            // gives about (127, 0, 0) on black but (255, 127, 127) on white, and an untouched
            // pixel stays black on one and white on the other; both are left empty.
            if (pixel == getpixel(on_white.get(), x, y)) pattern.set(x, y, rgb_of(pixel));
        }
    // An empty pattern would match at every position, so a test using it could not fail.
    if (pattern.pixels_that_count() == 0) throw std::logic_error("a pattern without a single pixel to compare");
    return pattern;
}

Pattern pack_picture(asset::Index picture) {
    BITMAP* source = pack_bitmap(picture);
    // blit overwrites both canvases alike, so every pixel of the picture counts.
    return drawn_pattern(source->w, source->h,
                         [source](BITMAP* canvas) { blit(source, canvas, 0, 0, 0, 0, source->w, source->h); });
}

Pattern pack_sprite(asset::Index picture) {
    BITMAP* source = pack_bitmap(picture);
    return drawn_pattern(source->w, source->h, [source](BITMAP* canvas) {
        // The blender is global state in Allegro. Setting it inside the drawing makes
        // draw_trans_sprite use the picture's own alpha, whatever was drawn before.
        set_alpha_blender();
        draw_trans_sprite(canvas, source, 0, 0);
    });
}

int text_width(asset::Index font, const std::string& text) { return text_length(font_of(font), text.c_str()); }

void draw_lettering(BITMAP* canvas, asset::Index font, asset::Index palette, const std::string& text, int x,
                    int y) {
    // The font's glyphs are 8-bit, and their colours on a 32-bit canvas come from the palette
    // selected at that moment. It stays selected afterwards.
    select_palette(palette_of(palette));
    // The first -1 keeps the font's own colours, the second leaves the background undrawn.
    textout_ex(canvas, font_of(font), text.c_str(), x, y, -1, -1);
}

Pattern lettering(asset::Index font, asset::Index palette, const std::string& text) {
    FONT* f = font_of(font);
    return drawn_pattern(text_length(f, text.c_str()), text_height(f),
                         [&](BITMAP* canvas) { draw_lettering(canvas, font, palette, text, 0, 0); });
}

Pattern lettering(asset::Index font, const std::string& text, Rgb colour) {
    FONT* f = font_of(font);
    return drawn_pattern(text_length(f, text.c_str()), text_height(f), [&](BITMAP* canvas) {
        // With a text colour given, the glyphs are drawn in that one colour, so no palette needs
        // selecting.
        textout_ex(canvas, f, text.c_str(), 0, 0, makecol32(colour.r, colour.g, colour.b), -1);
    });
}

std::size_t differences(const Image& shot, int x, int y, const Pattern& pattern) {
    std::size_t count = 0;
    for (int j = 0; j < pattern.height(); j++)
        for (int i = 0; i < pattern.width(); i++) {
            const auto& wanted = pattern.at(i, j);
            if (!wanted) continue;
            const int sx = x + i, sy = y + j;
            // The bounds tests come first, so shot.at is reached only inside the shot. A fully set
            // pattern 5 wide at x = 638 of a 640 wide shot has three columns outside, adding 3 per
            // row.
            if (sx < 0 || sy < 0 || sx >= shot.width() || sy >= shot.height() || shot.at(sx, sy) != *wanted)
                count++;
        }
    return count;
}

// Stops at the first mismatch. Unlike differences(), it does no bounds test of its own, so the
// pattern must lie wholly inside the shot, as find_all ensures.
bool shows(const Image& shot, int x, int y, const Pattern& pattern) {
    for (int j = 0; j < pattern.height(); j++)
        for (int i = 0; i < pattern.width(); i++) {
            const auto& wanted = pattern.at(i, j);
            if (wanted && shot.at(x + i, y + j) != *wanted) return false;
        }
    return true;
}

std::vector<Point> find_all(const Image& shot, const Pattern& pattern) {
    std::vector<Point> found;
    // The last position tried still fits: a pattern 38 wide in a 640 wide shot is tried up to x =
    // 602. One larger than the shot gives an empty result. Matches come row by row from the top,
    // and overlapping ones are all reported.
    for (int y = 0; y + pattern.height() <= shot.height(); y++)
        for (int x = 0; x + pattern.width() <= shot.width(); x++)
            if (shows(shot, x, y, pattern)) found.push_back({x, y});
    return found;
}

// The area must lie inside the shot; its corner becomes (0, 0) of the part.
Image part_of(const Image& shot, const Area& area) {
    Image part(area.w, area.h);
    for (int y = 0; y < area.h; y++)
        for (int x = 0; x < area.w; x++) part.set(x, y, shot.at(area.x + x, area.y + y));
    return part;
}

std::size_t lit_pixels(const Image& shot, const Area& area) {
    constexpr int kNearBlack = 16;
    std::size_t count = 0;
    for (int y = area.y; y < area.y + area.h; y++)
        for (int x = area.x; x < area.x + area.w; x++) {
            const Rgb c = shot.at(x, y);
            // The strongest channel decides, not the brightness: (0, 0, 17) counts although its
            // weighted brightness is only about 2, while (16, 16, 16) does not.
            if (std::max({c.r, c.g, c.b}) > kNearBlack) count++;
        }
    return count;
}

double brightness_spread(const Image& shot, const Area& area) {
    double sum = 0, sum_of_squares = 0;
    for (int y = area.y; y < area.y + area.h; y++)
        for (int x = area.x; x < area.x + area.w; x++) {
            const double b = brightness(shot.at(x, y));
            sum += b;
            sum_of_squares += b * b;
        }
    const double n = static_cast<double>(area.w) * area.h;
    const double mean = sum / n;
    // The variance is the mean of the squares less the square of the mean: half the pixels at 0
    // and half at 200 give 20000 - 10000, a spread of 100. On a flat area rounding can push it
    // just below zero, where sqrt would return NaN, hence the max.
    return std::sqrt(std::max(0.0, sum_of_squares / n - mean * mean));
}

}  // namespace window_tests
