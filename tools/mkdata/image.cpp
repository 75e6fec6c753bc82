// SPDX-License-Identifier: GPL-3.0-or-later
// Blending, drawing and flattening of RGBA images; dilation, blurring and
// resizing of masks; 8-bit images.
#include "image.h"

#include <algorithm>
#include <cmath>

namespace art {

Colour rgb(int r, int g, int b, float a) { return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// `t` is not clamped, so a value outside 0..1 runs past the two end colours.
Colour mix(const Colour& from, const Colour& to, float t) {
    return Colour{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                  from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Colour shade(const Colour& c, float k) {
    // Clamping each channel on its own can shift the hue: 0.8 times 1.5 stops at 1, while 0.4
    // still grows to 0.6.
    return Colour{clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a};
}

Colour with_alpha(const Colour& c, float a) { return Colour{c.r, c.g, c.b, a}; }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The edges must differ, or the division is by zero. With edge0 above edge1 the ramp runs
// downwards as x grows.
float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

Image::Image(int w, int h, Colour fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}

void Image::blend(int x, int y, const Colour& c, float coverage) {
    // `index` does no range check, so this test is what lets shapes hang over the border.
    if (!contains(x, y)) return;
    const float sa = clamp01(c.a * coverage);
    if (sa <= 0.0f) return;
    Colour& d = px_[index(x, y)];
    // What the old pixel still contributes once the new paint covers it. Half-opaque paint on a
    // half-opaque pixel gives sa 0.5, da 0.25 and out_a 0.75, so the new colour weighs two thirds.
    // Dividing by out_a keeps the stored colour straight, not premultiplied.
    const float da = d.a * (1.0f - sa);
    const float out_a = sa + da;
    if (out_a <= 0.0f) return;
    d.r = (c.r * sa + d.r * da) / out_a;
    d.g = (c.g * sa + d.g * da) / out_a;
    d.b = (c.b * sa + d.b * da) / out_a;
    d.a = out_a;
}

void Image::draw(const Image& top, int dx, int dy, float opacity) {
    for (int y = 0; y < top.h(); y++)
        for (int x = 0; x < top.w(); x++) blend(x + dx, y + dy, top.at(x, y), opacity);
}

void Image::flatten(const Colour& backdrop) {
    for (Colour& c : px_) {
        // The backdrop counts as opaque whatever its own alpha.
        Colour under = with_alpha(backdrop, 1.0f);
        const float a = clamp01(c.a);
        c = Colour{under.r + (c.r - under.r) * a, under.g + (c.g - under.g) * a,
                   under.b + (c.b - under.b) * a, 1.0f};
    }
}

void Mask::raise(int x, int y, float v) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float& old = v_[size_t(y) * w_ + x];
    old = std::max(old, v);
}

Mask Mask::dilated(float radius) const {
    Mask out(w_, h_);
    // The weight reaches zero at distance radius + 0.5, so nothing further out matters. For radius
    // 2, distance 1 counts fully, distance 2 by half, and reach is 3.
    const int reach = int(std::ceil(radius + 0.5f));
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            float best = 0.0f;
            for (int j = -reach; j <= reach; j++)
                for (int i = -reach; i <= reach; i++) {
                    const float v = at(x + i, y + j);
                    // `fall` is at most 1, so such a value could not raise `best`; skipping it
                    // saves the square root.
                    if (v <= best) continue;
                    const float fall = clamp01(radius + 0.5f - std::sqrt(float(i * i + j * j)));
                    best = std::max(best, v * fall);
                }
            out.set(x, y, best);
        }
    return out;
}

namespace {

// One pass of a box blur along rows (dx=1) or columns.
Mask box_pass(const Mask& in, int radius, bool along_rows) {
    Mask out(in.w(), in.h());
    // The divisor stays the full window width at the borders, where outside pixels read as 0, so
    // shapes touching an edge fade there.
    const float norm = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < in.h(); y++)
        for (int x = 0; x < in.w(); x++) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; k++)
                sum += along_rows ? in.at(x + k, y) : in.at(x, y + k);
            out.set(x, y, sum * norm);
        }
    return out;
}

}  // namespace

Mask Mask::blurred(int radius) const {
    Mask m = *this;
    if (radius <= 0) return m;
    // Rows then columns equal a square box for fewer reads: 10 instead of 25 a pixel at radius 2.
    // Three rounds spread a shape by up to 3 * radius, and what passes the border is lost.
    for (int pass = 0; pass < 3; pass++) m = box_pass(box_pass(m, radius, true), radius, false);
    return m;
}

Mask Mask::shifted(int dx, int dy) const {
    Mask out(w_, h_);
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) out.set(x, y, at(x - dx, y - dy));
    return out;
}

namespace {

// The area of the source span [lo, hi) that falls on source pixel `p`.
float overlap(float lo, float hi, int p) {
    return std::max(0.0f, std::min(hi, float(p + 1)) - std::max(lo, float(p)));
}

}  // namespace

Mask Mask::resized(int new_w, int new_h) const {
    Mask out(new_w, new_h);
    const float sx = float(w_) / float(new_w), sy = float(h_) / float(new_h);
    for (int y = 0; y < new_h; y++) {
        const float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < new_w; x++) {
            const float x0 = x * sx, x1 = (x + 1) * sx;
            float sum = 0.0f;
            // Rounding outwards includes partly covered source pixels. Shrinking 3 columns to 2
            // gives sx 1.5, so the first output takes column 0 whole and half of column 1.
            for (int j = int(y0); j < int(std::ceil(y1)); j++) {
                const float wy = overlap(y0, y1, j);
                for (int i = int(x0); i < int(std::ceil(x1)); i++)
                    sum += at(i, j) * wy * overlap(x0, x1, i);
            }
            // Dividing by the area of the source span turns the weighted sum into an average.
            out.set(x, y, sum / (sx * sy));
        }
    }
    return out;
}

}  // namespace art
