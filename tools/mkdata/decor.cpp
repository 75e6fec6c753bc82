// SPDX-License-Identifier: GPL-3.0-or-later
// The light direction, gold, gilded rims, drop shadows and lettering with
// outlines and shadows.
#include "decor.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
constexpr float PI = 3.14159265358979f;
}

float light_on(float sx, float sy) {
    const float lx = -0.42f, ly = -0.70f, lz = 0.58f;
    // The surface normal of z = sx*x + sy*y is (-sx, -sy, 1).
    const float len = std::sqrt(sx * sx + sy * sy + 1.0f);
    // The light vector is close to unit length, so dividing by lz makes a flat surface exactly 1
    // and one squarely facing the light about 1.7. Slopes turned far away go below 0, which gold()
    // clamps.
    return (-sx * lx - sy * ly + lz) / len / lz;
}

Point outward(const Field& f, float x, float y) {
    const float h = 0.35f;
    const float gx = f(x + h, y) - f(x - h, y), gy = f(x, y + h) - f(x, y - h);
    const float len = std::sqrt(gx * gx + gy * gy);
    // Where the field is level there is no direction to give; the zero vector avoids a division by
    // zero, and light_on() then sees a flat surface.
    return len > 1e-6f ? Point{gx / len, gy / len} : Point{0, 0};
}

Honeycomb honeycomb(float x, float y, float step_x, float step_y) {
    // Cells are wider than the column step (38 to 28), so neighbouring columns interlock and the
    // point may belong to a cell of the column beside col0.
    const float w = step_x * 38.0f / 28.0f;
    const int col0 = int(std::floor(x / step_x));
    for (int col = col0 - 1; col <= col0 + 1; col++) {
        // Testing for != 0 also catches negative odd columns, as -1 % 2 is -1.
        const float lower = (col % 2 != 0) ? step_y / 2 : 0.0f;
        const int row0 = int(std::floor((y - lower) / step_y));
        for (int row = row0 - 1; row <= row0 + 1; row++) {
            const Field cell = hexagon(float(col) * step_x, float(row) * step_y + lower, w, step_y);
            const float d = cell(x, y);
            if (d <= 0.0f) return Honeycomb{-d, outward(cell, x, y)};
        }
    }
    return Honeycomb{0.0f, {0, 0}};
}

Colour gold(float light) {
    const Colour shadow = rgb(70, 40, 12), body = rgb(214, 160, 54), glare = rgb(255, 244, 196);
    return light < 1.0f ? mix(shadow, body, clamp01(light)) : mix(body, glare, clamp01(light - 1.0f));
}

void gilded_rim(Image& img, const Field& shape, float width) {
    // The negated shape cuts away the inside, leaving distances from 0 to width.
    const Field band = intersect(grow(shape, width), [shape](float x, float y) { return -shape(x, y); });
    fill(img, band, [&](float x, float y) {
        const float d = clamp01(shape(x, y) / width);
        const Point n = outward(shape, x, y);
        // Across the band the ridge rises, then falls: a rounded moulding.
        const float slope = 1.6f * std::cos(PI * d);
        Colour c = gold(light_on(n.x * slope, n.y * slope) * 0.95f);
        // Dark lines where the moulding meets what it frames.
        const float edge = std::min(d, 1.0f - d) * width;
        return mix(c, rgb(40, 22, 6), 0.55f * (1.0f - smoothstep(0.2f, 1.2f, edge)));
    });
}

void drop_shadow(Image& img, const Field& shape, float reach, float strength) {
    const Field moved = [shape](float x, float y) { return shape(x - 2.0f, y - 3.0f); };
    fill(img, grow(moved, reach), [&](float x, float y) {
        // Inside the moved shape d is 0, so the shadow has full strength there too: draw it before
        // the shape itself. Halfway out a quarter of the strength is left.
        const float d = clamp01(moved(x, y) / reach);
        return Colour{0.0f, 0.0f, 0.02f, strength * (1.0f - d) * (1.0f - d)};
    });
}

float letter(Image& img, const Typeface& face, float size, const std::string& text, float x, float y,
             const Ink& ink, bool centred) {
    const int margin = int(std::ceil(ink.outline_width)) + 4;
    const Lettering l = face.line(text, size, margin);
    const float cap = float(face.cap_height(int(std::lround(size))));
    const int left = int(std::lround(centred ? x - l.mask.w() / 2.0f : x - margin));
    const int top = int(std::lround(y + cap)) - l.baseline;
    // Taken back from the rounded top so that the gradient follows the pixels drawn: y = 10.4 with
    // cap = 9 puts the baseline at 19 and cap_top at 10.
    const float cap_top = float(top + l.baseline) - cap;
    if (ink.shadow.a > 0.0f) fill(img, l.mask.dilated(ink.outline_width).blurred(1), left + 2, top + 2, ink.shadow);
    if (ink.outline_width > 0.0f) fill(img, l.mask.dilated(ink.outline_width), left, top, ink.outline);
    fill(img, l.mask, left, top, vertical_gradient(cap_top, ink.top, cap_top + cap, ink.bottom));
    return float(l.mask.w() - 2 * margin);
}

}  // namespace art
