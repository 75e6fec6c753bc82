// SPDX-License-Identifier: GPL-3.0-or-later
// FreeType faces, lines of text rendered as coverage masks, and their
// measures.
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

// Turns characters into coverage masks through one shared FreeType library and one face per font
// file. A Typeface sets size and transform on its face, loads a character into the face's single
// glyph slot and copies the bitmap out before the next load replaces it. glyph() renders one
// hinted character; line() first places and measures unhinted ones, then adds them into one mask.
// The const methods still change the face, so each measurement sets its size anew.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType does not start");
        return l;
    }();
    return lib;
}

Mask mask_from(const FT_Bitmap& bm) {
    Mask m(int(bm.width), int(bm.rows));
    // Rows lie pitch bytes apart, which can differ from the width.
    for (int y = 0; y < int(bm.rows); y++)
        for (int x = 0; x < int(bm.width); x++)
            m.set(x, y, bm.buffer[y * bm.pitch + x] / 255.0f);
    return m;
}

// One glyph of a line, placed in line coordinates (baseline at y = 0).
struct Placed {
    Mask coverage{0, 0};
    int x, y;
};

}  // namespace

struct Typeface::Impl {
    FT_Face face = nullptr;
    std::string path;

    void set_size(float pixel_size, int width_percent = 100) const {
        // FreeType sizes are in 64ths, and at 72 dpi a point is one pixel: 12.5 pixels give 800,
        // or 720 wide at 90 percent.
        const FT_F26Dot6 height = FT_F26Dot6(std::lround(pixel_size * 64.0f));
        if (FT_Set_Char_Size(face, height * width_percent / 100, height, 72, 72) != 0)
            throw std::runtime_error("cannot size typeface " + path);
    }
    void load(char ch, FT_Int32 flags) const {
        // Without the cast, a byte above 127 would turn into a huge code where char is signed.
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), flags | FT_LOAD_RENDER) != 0)
            throw std::runtime_error(std::string("cannot render '") + ch + "' from " + path);
    }
};

Typeface::Typeface(const std::string& path) : impl_(new Impl) {
    impl_->path = path;
    if (FT_New_Face(library(), path.c_str(), 0, &impl_->face) != 0)
        throw std::runtime_error("cannot load typeface " + path +
                                 " (is its Debian package installed?)");
}

// Impl does not release its face itself. The library is never shut down, so faces destroyed at
// exit can still use it.
Typeface::~Typeface() {
    if (impl_->face) FT_Done_Face(impl_->face);
}

Glyph Typeface::glyph(char ch, int pixel_size, int width_percent) const {
    impl_->set_size(float(pixel_size), width_percent);
    // A transform stays on the face between loads; line() skips its own reset if a load throws.
    FT_Set_Transform(impl_->face, nullptr, nullptr);
    impl_->load(ch, FT_LOAD_TARGET_NORMAL);
    const FT_GlyphSlot slot = impl_->face->glyph;
    Glyph g;
    g.coverage = mask_from(slot->bitmap);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // Rounds to the nearest pixel: 480/64 is 7.5 and gives 8.
    g.advance = int((slot->advance.x + 32) >> 6);
    return g;
}

int Typeface::ascender(int pixel_size) const {
    impl_->set_size(float(pixel_size));
    return int((impl_->face->size->metrics.ascender + 63) >> 6);
}

int Typeface::descender(int pixel_size) const {
    impl_->set_size(float(pixel_size));
    // FreeType's descender is negative below the baseline; negated, it rounds up, so -150 gives 3.
    return int((-impl_->face->size->metrics.descender + 63) >> 6);
}

int Typeface::cap_height(int pixel_size) const { return glyph('H', pixel_size).top; }

Lettering Typeface::line(const std::string& text, float pixel_size, int margin) const {
    impl_->set_size(pixel_size);
    std::vector<Placed> placed;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    float pen = 0.0f;
    for (char ch : text) {
        // The fractional part of the pen goes to FreeType, so the glyph is
        // rendered at its true sub-pixel position.
        const float whole = std::floor(pen);
        // A pen at 12.3 gives whole 12 and a shift of 19/64.
        FT_Vector delta{FT_Pos(std::lround((pen - whole) * 64.0f)), 0};
        FT_Set_Transform(impl_->face, nullptr, &delta);
        impl_->load(ch, FT_LOAD_NO_HINTING);
        const FT_GlyphSlot slot = impl_->face->glyph;
        // bitmap_top counts upwards, while y here grows downwards.
        Placed p{mask_from(slot->bitmap), int(whole) + slot->bitmap_left, -slot->bitmap_top};
        // A space has no bitmap, but still advances the pen.
        if (p.coverage.w() > 0 && p.coverage.h() > 0) {
            left = std::min(left, p.x);
            right = std::max(right, p.x + p.coverage.w());
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y + p.coverage.h());
            placed.push_back(std::move(p));
        }
        // The unhinted 16.16 advance keeps its fraction, so rounding errors do not add up along
        // the line.
        pen += float(slot->linearHoriAdvance) / 65536.0f;
    }
    FT_Set_Transform(impl_->face, nullptr, nullptr);
    // Without ink the bounds still hold their INT_MAX and INT_MIN start values.
    if (placed.empty()) return Lettering{Mask(2 * margin, 2 * margin), margin};

    // With top -30 and margin 4, the baseline is row 34.
    Lettering out{Mask(right - left + 2 * margin, bottom - top + 2 * margin), margin - top};
    for (const Placed& p : placed)
        for (int y = 0; y < p.coverage.h(); y++)
            for (int x = 0; x < p.coverage.w(); x++) {
                const int mx = p.x - left + margin + x, my = p.y - top + margin + y;
                // Neighbouring glyphs may overlap, so their sum is capped at full coverage.
                out.mask.set(mx, my, std::min(1.0f, out.mask.at(mx, my) + p.coverage.at(x, y)));
            }
    return out;
}

namespace {

const Typeface& typeface(const char* path) {
    // One loaded face per file for the whole run.
    static std::vector<std::unique_ptr<Typeface>> loaded;
    static std::vector<std::string> paths;
    for (size_t i = 0; i < paths.size(); i++)
        if (paths[i] == path) return *loaded[i];
    // Loading comes first: if it throws, both vectors keep matching indices. References stay valid
    // as the vector grows, since it holds pointers.
    loaded.push_back(std::make_unique<Typeface>(path));
    paths.push_back(path);
    return *loaded.back();
}

}  // namespace

const Typeface& sans() { return typeface("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
const Typeface& sans_bold() {
    return typeface("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}
const Typeface& serif_bold() {
    return typeface("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
}
const Typeface& display() {
    return typeface("/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf");
}

}  // namespace art
