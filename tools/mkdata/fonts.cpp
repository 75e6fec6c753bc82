// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the four colour fonts glyph by glyph and makes their palettes.
#include "fonts.h"

#include "text.h"

#include <algorithm>
#include <cmath>

namespace fonts {

namespace {

constexpr int FIRST_CHAR = 32, LAST_CHAR = 126;
constexpr int BANDS = 8, STEPS = 4;
constexpr uint8_t OUTLINE = 1;

uint8_t letter_index(int band, int step) { return uint8_t(2 + band * STEPS + (step - 1)); }

struct Style {
    const art::Typeface& face;
    int pixel_size;
    int width_percent;    // below 100 for narrower letters
    float outline;        // radius in pixels, 0 for none
    int shadow;           // without an outline: the outline colour down-right,
                          // where the cell has room for it
    int above, below;     // rows of a glyph above and below the baseline
    bool tabular_digits;  // all digits as wide as the widest
};

// Where a character's ink lies in its cell.
struct Placement {
    art::Glyph glyph;
    int width, ink_x;
};

int pad_of(const Style& s) { return int(std::ceil(s.outline)); }

art::Glyph glyph_of(const Style& s, char ch) { return s.face.glyph(ch, s.pixel_size, s.width_percent); }

// A cell is as wide as the character's advance, so text keeps the
// typeface's spacing and neighbouring outlines may touch; only a character
// whose ink and outline would not fit gets a wider cell (a shadow never
// widens it).
Placement place(const Style& s, char ch) {
    art::Glyph g = glyph_of(s, ch);
    const int pad = pad_of(s);
    if (g.coverage.w() == 0) return Placement{g, std::max(1, g.advance), 0};
    const int width = std::max(g.advance, g.coverage.w() + 2 * pad);
    return Placement{g, width, std::clamp(g.left, pad, width - g.coverage.w() - pad)};
}

int widest_digit(const Style& s) {
    int widest = 0;
    for (char d = '0'; d <= '9'; d++) widest = std::max(widest, place(s, d).width);
    return widest;
}

art::Indexed glyph_cell(const Style& s, const Placement& p, int width, int ink_x) {
    const int height = s.above + s.below;
    const int cap = s.face.cap_height(s.pixel_size);
    art::Mask body(width, height);
    for (int y = 0; y < p.glyph.coverage.h(); y++)
        for (int x = 0; x < p.glyph.coverage.w(); x++) {
            const int cx = ink_x + x, cy = s.above - p.glyph.top + y;
            if (cx >= 0 && cy >= 0 && cx < width && cy < height) body.set(cx, cy, p.glyph.coverage.at(x, y));
        }
    const art::Mask rim = s.outline > 0 ? body.dilated(s.outline) : body.shifted(s.shadow, s.shadow);

    art::Indexed cell(width, height);
    for (int y = 0; y < height; y++) {
        // Bands run from the top of the capitals to the baseline.
        const float from_cap = float(y - (s.above - cap)) / float(cap);
        const int band = std::clamp(int(std::floor(from_cap * BANDS)), 0, BANDS - 1);
        for (int x = 0; x < width; x++) {
            const int step = int(std::lround(body.at(x, y) * STEPS));
            if (step > 0)
                cell.set(x, y, letter_index(band, step));
            else if (rim.at(x, y) >= 0.2f)  // the rim of faint edge pixels too
                cell.set(x, y, OUTLINE);
        }
    }
    return cell;
}

pack::ColourFont make_font(const Style& s) {
    pack::ColourFont font;
    font.first = FIRST_CHAR;
    const int digit_width = s.tabular_digits ? widest_digit(s) : 0;
    for (int ch = FIRST_CHAR; ch <= LAST_CHAR; ch++) {
        const Placement p = place(s, char(ch));
        const bool digit = ch >= '0' && ch <= '9';
        if (digit && s.tabular_digits) {
            const int centred = (digit_width - p.glyph.coverage.w()) / 2;
            font.glyphs.push_back(glyph_cell(s, p, digit_width, centred));
        } else {
            font.glyphs.push_back(glyph_cell(s, p, p.width, p.ink_x));
        }
    }
    return font;
}

pack::Palette font_palette(art::Colour outline, art::Colour top, art::Colour bottom) {
    auto bytes = [](const art::Colour& c) {
        auto b = [](float v) { return uint8_t(std::lround(art::clamp01(v) * 255.0f)); };
        return std::array<uint8_t, 3>{b(c.r), b(c.g), b(c.b)};
    };
    pack::Palette pal;
    pal.rgb[OUTLINE] = bytes(outline);
    for (int band = 0; band < BANDS; band++) {
        const art::Colour letter = art::mix(top, bottom, float(band) / float(BANDS - 1));
        for (int step = 1; step <= STEPS; step++)
            pal.rgb[letter_index(band, step)] = bytes(art::mix(outline, letter, float(step) / STEPS));
    }
    return pal;
}

// Shared by the font and the key palette: the grey of the key fields and
// panels that dark letters are drawn on.
const art::Colour PANEL_GREY = art::rgb(221, 221, 221);

Style counter_style() {
    const art::Typeface& face = art::sans_bold();
    const int size = 31, cap = face.cap_height(size);
    return Style{face, size, 84, 1.6f, 0, cap + 6, 9, true};
}

Style button_style() {
    const art::Typeface& face = art::sans_bold();
    const int size = 17, cap = face.cap_height(size);
    return Style{face, size, 100, 1.0f, 0, cap + 6, 5, false};
}

Style small_style() {
    const art::Typeface& face = art::sans_bold();
    const int size = 10;
    return Style{face, size, 90, 0.0f, 1, face.cap_height(size) + 3, 4, false};
}

Style text_style() {
    const art::Typeface& face = art::sans();
    const int size = 12;
    return Style{face, size, 100, 0.0f, 0, face.ascender(size), face.descender(size), false};
}

}  // namespace

pack::ColourFont counter_font() { return make_font(counter_style()); }
pack::ColourFont button_font() { return make_font(button_style()); }
pack::ColourFont small_font() { return make_font(small_style()); }
pack::ColourFont text_font() { return make_font(text_style()); }

pack::Palette play_palette() {
    return font_palette(art::rgb(34, 16, 0), art::rgb(255, 248, 178), art::rgb(242, 146, 18));
}

pack::Palette button_palette() {
    return font_palette(art::rgb(26, 20, 44), art::rgb(255, 255, 255), art::rgb(248, 212, 120));
}

pack::Palette key_palette() {
    return font_palette(PANEL_GREY, art::rgb(20, 24, 52), art::rgb(44, 50, 92));
}

pack::Palette text_palette() {
    return font_palette(PANEL_GREY, art::rgb(16, 18, 40), art::rgb(36, 42, 78));
}

}  // namespace fonts
