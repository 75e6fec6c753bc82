// SPDX-License-Identifier: GPL-3.0-or-later
// Distance fields of boxes, ellipses, polygons and stars, their
// combinations, and antialiased filling.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance from p to the segment a-b.
float distance_to_segment(Point p, Point a, Point b) {
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float wx = p.x - a.x, wy = p.y - a.y;
    const float len2 = vx * vx + vy * vy;
    // The projection onto the line is clamped to the segment's ends. For a = (0,0), b = (10,0) and
    // p = (13,4), t is 130/100, clamped to 1, and the distance from b is 5. When a and b coincide,
    // t stays 0, which avoids dividing by zero and measures to a.
    const float t = len2 > 0.0f ? clamp01((wx * vx + wy * vy) / len2) : 0.0f;
    return length(wx - vx * t, wy - vy * t);
}

}  // namespace

Field circle(float cx, float cy, float r) {
    return [=](float x, float y) { return length(x - cx, y - cy) - r; };
}

Field ellipse(float cx, float cy, float rx, float ry) {
    // Distance in the stretched space, scaled back by the smaller radius:
    // close enough near the edge, which is all that antialiasing needs.
    const float k = std::min(rx, ry);
    // Both radii must be non-zero. Along the longer radius the result is too small: with radii 10
    // and 5, a point 11 from the centre along x gives 0.1 * 5 = 0.5, not 1.
    return [=](float x, float y) { return (length((x - cx) / rx, (y - cy) / ry) - 1.0f) * k; };
}

// Measures to a box shrunk by the corner radius, then takes the radius off again, which rounds the
// corners. The radius should be at most half the shorter side, or the half sizes turn negative.
Field box(float x0, float y0, float x1, float y1, float corner_radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - corner_radius, hy = (y1 - y0) / 2 - corner_radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        // Nonzero only outside the shrunk box. For box(0, 0, 20, 10, 2) the half sizes are 8 and
        // 3; at (22, 5) qx is 4 and qy is -3, so the result is 4 + 0 - 2 = 2.
        const float outside = length(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Nonzero only within the shrunk box, where the nearest side counts. At the centre of the
        // same box this is -3, and the result -5 is the distance to the top or bottom edge.
        const float inside = std::min(std::max(qx, qy), 0.0f);
        return outside + inside - corner_radius;
    };
}

Field segment(Point a, Point b, float half_width) {
    return [=](float x, float y) { return distance_to_segment({x, y}, a, b) - half_width; };
}

Field polygon(std::vector<Point> corners) {
    return [c = std::move(corners)](float x, float y) {
        float best = 1e30f;
        bool inside = false;
        // Starting j at the last corner includes the closing edge. With no corners the loop never
        // runs, and the huge distance paints nothing.
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            best = std::min(best, distance_to_segment({x, y}, c[j], c[i]));
            // Counts the edges crossed by a ray going right; an odd count means inside. The strict
            // tests count a corner shared by two edges consistently, and they reject horizontal
            // edges before the division by their zero height.
            if ((c[i].y > y) != (c[j].y > y) &&
                x < (c[j].x - c[i].x) * (y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

Field star(float cx, float cy, float outer, float inner, int points, float angle) {
    std::vector<Point> corners;
    for (int i = 0; i < 2 * points; i++) {
        // Tips and notches alternate at half the tip spacing: five points give a corner every 36
        // degrees, even ones on the outer radius. Sine for x and minus cosine for y put angle 0 at
        // the top, since y grows downwards.
        const float a = angle + PI * float(i) / float(points);
        const float r = i % 2 ? inner : outer;
        corners.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return polygon(std::move(corners));
}

std::vector<Point> hexagon_corners(float x, float y, float w, float h) {
    const float slant = w * 10.0f / 38.0f;
    return {{x, y + h / 2},         {x + slant, y},     {x + w - slant, y},
            {x + w, y + h / 2},     {x + w - slant, y + h}, {x + slant, y + h}};
}

Field hexagon(float x, float y, float w, float h) { return polygon(hexagon_corners(x, y, w, h)); }

Field unite(Field a, Field b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Field intersect(Field a, Field b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Negating the cut swaps its inside and outside, so the maximum is negative only inside the first
// shape and outside the cut.
Field subtract(Field from, Field cut) {
    return [=](float x, float y) { return std::max(from(x, y), -cut(x, y)); };
}

// Lowering every distance moves the edge outwards: a point 3 pixels outside, grown by 4, gets -1
// and is now inside.
Field grow(Field f, float by) {
    return [=](float x, float y) { return f(x, y) - by; };
}

// The band reaches half_width to both sides of the edge, so its full thickness is twice that.
Field ring(Field f, float half_width) {
    return [=](float x, float y) { return std::fabs(f(x, y)) - half_width; };
}

void fill(Image& img, const Field& shape, const Paint& paint) {
    for (int y = 0; y < img.h(); y++)
        for (int x = 0; x < img.w(); x++) {
            // Fields are sampled at pixel centres. An edge running through the centre gives
            // coverage 0.5, and from half a pixel outside nothing is painted.
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float cov = coverage(shape(cx, cy));
            if (cov > 0.0f) img.blend(x, y, paint(cx, cy), cov);
        }
}

void fill(Image& img, const Field& shape, const Colour& c) { fill(img, shape, solid(c)); }

void fill(Image& img, const Mask& mask, int dx, int dy, const Paint& paint) {
    for (int y = 0; y < mask.h(); y++)
        for (int x = 0; x < mask.w(); x++) {
            const float cov = mask.at(x, y);
            // The paint is asked at image coordinates, not mask coordinates, so a gradient must be
            // given in the image's own rows.
            if (cov > 0.0f) img.blend(x + dx, y + dy, paint(x + dx + 0.5f, y + dy + 0.5f), cov);
        }
}

void fill(Image& img, const Mask& mask, int dx, int dy, const Colour& c) {
    fill(img, mask, dx, dy, solid(c));
}

Mask mask_of(const Field& shape, int w, int h) {
    Mask m(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) m.set(x, y, coverage(shape(x + 0.5f, y + 0.5f)));
    return m;
}

Paint solid(Colour c) {
    return [=](float, float) { return c; };
}

Paint vertical_gradient(float y0, Colour top, float y1, Colour bottom) {
    // The two heights must differ. Rows beyond them keep the end colours; between 136 and 448, row
    // 292 is mixed half and half.
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
    // Unsigned arithmetic wraps by definition, so the same inputs give the same picture on every
    // machine. The offsets keep zero arguments from cancelling out their terms.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A float holds 24 bits exactly, so using the top 24 keeps the result below 1 without rounding up
// to it.
float hash01(uint32_t a, uint32_t b, uint32_t c) { return float(hash(a, b, c) >> 8) / float(1u << 24); }

float noise(float x, float y, int period_x, int period_y, uint32_t seed) {
    // Floor, not truncation, keeps the fractions in 0..1 for negative coordinates too.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    auto corner = [&](int cx, int cy) {
        // The remainder of a negative number is negative in C++, hence the second step: cell -1
        // with period 6 becomes 5, the neighbour of cell 0 across the seam. Both periods must be
        // positive.
        const int wx = ((cx % period_x) + period_x) % period_x;
        const int wy = ((cy % period_y) + period_y) % period_y;
        return hash01(uint32_t(wx), uint32_t(wy), seed);
    };
    // These weights flatten out at the grid points, which hides the creases that plain linear
    // blending leaves: 0.25 becomes about 0.156.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
    const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

float fractal_noise(float x, float y, int tile_w, int tile_h, int cell, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    // Each octave halves the cell size and the weight, and the loop ends early once a cell would
    // be under one pixel. The period is worked out anew each time: a 64 pixel tile has 4 cells of
    // 16, then 8 of 8. The repeat is exact only where the cell size divides the tile.
    for (int o = 0; o < octaves && cell >= 1; o++, cell /= 2, weight *= 0.5f) {
        sum += weight * noise(x / float(cell), y / float(cell), std::max(1, tile_w / cell),
                              std::max(1, tile_h / cell), seed + uint32_t(o) * 7919u);
        total += weight;
    }
    // Dividing by the weights used, 1.75 for three octaves, keeps the result in 0..1 however many
    // ran. At least one must run, or this is 0 / 0.
    return sum / total;
}

}  // namespace art
