// SPDX-License-Identifier: GPL-3.0-or-later
// The stones: cut gems in the board's hexagon, each type with its own colour
// AND its own emblem, so that no two types rely on colour alone.
#include "art.h"
#include "decor.h"
#include "paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;

enum class Finish {
    Glass,    // one colour
    Rainbow,  // the colour turns with the angle around the centre
    Onyx,     // dark, with a strong sheen
    Pearl     // bright, with a faint shimmer
};

struct Look {
    Colour base;
    Finish finish;
    Colour emblem;
    Colour emblem_shadow;
};

// In the stone's own 38x32 box.
constexpr float CX = 19.0f, CY = 16.0f;
constexpr float BEVEL = 4.6f;

Field emblem_shape(int type) {
    switch (type) {
    case 1:  // a heart
        return unite(unite(circle(CX - 3.0f, CY - 2.2f, 3.7f), circle(CX + 3.0f, CY - 2.2f, 3.7f)),
                     polygon({{CX - 6.4f, CY - 1.0f}, {CX + 6.4f, CY - 1.0f}, {CX, CY + 6.6f}}));
    case 2: return polygon({{CX, CY - 7.0f}, {CX + 7.0f, CY + 5.6f}, {CX - 7.0f, CY + 5.6f}});
    case 3: return box(CX - 5.0f, CY - 5.0f, CX + 5.0f, CY + 5.0f, 1.0f);
    case 4: return star(CX, CY + 0.6f, 7.6f, 3.1f, 5);
    case 5:
        return unite(box(CX - 1.9f, CY - 6.6f, CX + 1.9f, CY + 6.6f),
                     box(CX - 6.6f, CY - 1.9f, CX + 6.6f, CY + 1.9f));
    case 6: return polygon({{CX, CY - 7.4f}, {CX + 5.2f, CY}, {CX, CY + 7.4f}, {CX - 5.2f, CY}});
    case 7: return star(CX, CY, 8.0f, 2.0f, 4);
    case 8: return ring(circle(CX, CY, 4.7f), 1.6f);
    case 9: return subtract(circle(CX, CY, 6.2f), circle(CX + 3.2f, CY - 2.2f, 5.0f));
    }
    throw std::runtime_error("no stone type " + std::to_string(type));
}

Look look_of(int type) {
    switch (type) {
    case 1: return {rgb(214, 36, 40), Finish::Glass, rgb(255, 228, 214), rgb(70, 0, 0)};
    case 2: return {rgb(36, 168, 56), Finish::Glass, rgb(226, 255, 214), rgb(0, 52, 8)};
    case 3: return {rgb(38, 84, 226), Finish::Glass, rgb(222, 234, 255), rgb(0, 12, 70)};
    case 4: return {rgb(246, 200, 24), Finish::Glass, rgb(255, 252, 226), rgb(120, 70, 0)};
    case 5: return {rgb(150, 52, 206), Finish::Glass, rgb(246, 226, 255), rgb(44, 0, 70)};
    case 6: return {rgb(24, 196, 214), Finish::Glass, rgb(232, 255, 255), rgb(0, 64, 80)};
    case 7: return {rgb(255, 255, 255), Finish::Rainbow, rgb(255, 255, 255), rgb(40, 20, 60)};
    case 8: return {rgb(44, 44, 56), Finish::Onyx, rgb(214, 220, 232), rgb(0, 0, 0)};
    case 9: return {rgb(238, 236, 230), Finish::Pearl, rgb(214, 164, 54), rgb(96, 70, 30)};
    }
    throw std::runtime_error("no stone type " + std::to_string(type));
}

Colour hue(float turns, float saturation, float value) {
    const float h = (turns - std::floor(turns)) * 6.0f;
    const int sector = int(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1 - saturation), q = value * (1 - saturation * f),
                t = value * (1 - saturation * (1 - f));
    const std::array<std::array<float, 3>, 6> rgbs = {{{value, t, p}, {q, value, p}, {p, value, t},
                                                       {p, q, value}, {t, p, value}, {value, p, q}}};
    return Colour{rgbs[sector][0], rgbs[sector][1], rgbs[sector][2], 1.0f};
}

// The colour of the stone's body at (u, v) before lighting.
Colour body_colour(const Look& look, float u, float v) {
    const float angle = std::atan2(v - CY, u - CX) / (2 * PI);
    switch (look.finish) {
    case Finish::Glass:
    case Finish::Onyx: return look.base;
    case Finish::Rainbow: return hue(angle + 0.08f, 0.78f, 1.0f);
    case Finish::Pearl:
        return mix(look.base, hue(angle * 2.0f, 0.22f, 1.0f), 0.35f);
    }
    return look.base;
}

struct Surface {
    float edge_distance;  // to the outer edge, positive inside
    Point normal;         // outward normal of the nearest edge
};

Surface surface_at(const std::vector<Point>& hex, float u, float v) {
    Surface s{1e9f, {0, 0}};
    for (size_t i = 0; i < hex.size(); i++) {
        const Point a = hex[i], b = hex[(i + 1) % hex.size()];
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        const Point n{dy / len, -dx / len};
        const float d = (a.x - u) * n.x + (a.y - v) * n.y;
        if (d < s.edge_distance) s = Surface{d, n};
    }
    return s;
}

// A facet sloping down towards its edge's outward normal n.
float facet_light(Point n) { return light_on(-n.x * 1.1f, -n.y * 1.1f); }

Colour lit_body(const Look& look, float u, float v, const Surface& s) {
    const Colour body = body_colour(look, u, v);
    const bool onyx = look.finish == Finish::Onyx;
    if (s.edge_distance < BEVEL) {
        const float light = facet_light(s.normal);
        Colour c = shade(body, 0.35f + 0.75f * light);
        if (light > 1.0f) c = mix(c, rgb(255, 255, 255), std::min(1.0f, (light - 1.0f) * (onyx ? 1.3f : 0.9f)));
        // A bright seam where a facet meets the table.
        const float seam = 1.0f - std::fabs(s.edge_distance - BEVEL) / 0.9f;
        if (seam > 0.0f) c = mix(c, rgb(255, 255, 255), seam * (onyx ? 0.35f : 0.25f));
        return c;
    }
    // The table: lit from the upper left, deepening to the lower right.
    const float reach = std::sqrt((u - 13.0f) * (u - 13.0f) + (v - 9.0f) * (v - 9.0f)) / 24.0f;
    return shade(body, (onyx ? 1.25f : 1.12f) - 0.42f * reach);
}

// The glossy reflection across the table's upper part.
float gloss(float u, float v) {
    const float d = std::sqrt((u - 15.0f) * (u - 15.0f) / 64.0f + (v - 9.2f) * (v - 9.2f) / 9.0f);
    return 0.42f * (1.0f - smoothstep(0.55f, 1.0f, d));
}

struct Pixel {
    Colour colour;
    float cover;
};

Pixel gem_pixel(const Look& look, const Field& emblem, bool white_emblem,
                const std::vector<Point>& hex, float u, float v, float scale) {
    const Surface s = surface_at(hex, u, v);
    const float cover = coverage(-s.edge_distance * scale);
    if (cover <= 0.0f) return {Colour{}, 0.0f};
    Colour c = lit_body(look, u, v, s);

    // The emblem, raised: a dark rim offset down-right, then the face.
    const float shadow = coverage((emblem(u - 0.6f, v - 0.8f) - 0.9f) * scale);
    c = mix(c, look.emblem_shadow, shadow * 0.8f);
    const float face = coverage(emblem(u, v) * scale);
    if (face > 0.0f) {
        const float depth = clamp01((v - (CY - 7.0f)) / 14.0f);
        const Colour face_colour = white_emblem ? mix(rgb(255, 255, 255), rgb(255, 240, 180), depth)
                                                : shade(look.emblem, 1.05f - 0.22f * depth);
        c = mix(c, face_colour, face);
    }
    c = mix(c, rgb(255, 255, 255), gloss(u, v));

    // A dark line round the edge keeps stones apart on any background.
    c = mix(c, shade(body_colour(look, u, v), 0.3f), 0.6f * (1.0f - smoothstep(0.3f, 1.3f, s.edge_distance)));
    return {with_alpha(c, 1.0f), cover};
}

const std::vector<Point>& stone_hexagon() {
    static const std::vector<Point> hex = hexagon_corners(0.6f, 0.6f, 36.8f, 30.8f);
    return hex;
}

// Calls paint(px, py, u, v) for every pixel of the box (x, y, w, h), with
// (u, v) the point in the stone's own 38x32 box.
template <class Painter>
void for_stone_box(float x, float y, float w, float h, Painter paint) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const int x1 = int(std::ceil(x + w)), y1 = int(std::ceil(y + h));
    const float sx = w / 38.0f, sy = h / 32.0f;
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < x1; px++) paint(px, py, (px + 0.5f - x) / sx, (py + 0.5f - y) / sy);
}

void draw_gem(Image& img, const Look& look, const Field& emblem, bool white_emblem, float x, float y,
              float w, float h) {
    const float scale = std::min(w / 38.0f, h / 32.0f);  // for the width of edges
    for_stone_box(x, y, w, h, [&](int px, int py, float u, float v) {
        const Pixel p = gem_pixel(look, emblem, white_emblem, stone_hexagon(), u, v, scale);
        if (p.cover > 0.0f) img.blend(px, py, p.colour, p.cover);
    });
}

}  // namespace

void draw_stone(Image& img, int type, float x, float y, float scale) {
    draw_gem(img, look_of(type), emblem_shape(type), type == 7, x, y, 38 * scale, 32 * scale);
}

void draw_plain_gem(Image& img, Colour base, float x, float y, float w, float h) {
    const Field nothing = [](float, float) { return 1e9f; };
    draw_gem(img, Look{base, Finish::Glass, base, base}, nothing, false, x, y, w, h);
}

Image stone(int type) {
    Image img(38, 32);
    draw_stone(img, type, 0, 0);
    return img;
}


namespace {

// Shard `i` of a bursting stone is the triangle from the centre to edge i.
// At burst phase t it has shrunk about its own middle and moved outwards.
struct Shard {
    Point middle, push;
    float shrink;
};

Shard shard_at(const std::vector<Point>& hex, size_t i, float t) {
    const Point a = hex[i], b = hex[(i + 1) % hex.size()];
    const Point middle{(CX + a.x + b.x) / 3, (CY + a.y + b.y) / 3};
    const float dx = middle.x - CX, dy = middle.y - CY, len = std::sqrt(dx * dx + dy * dy);
    const float travel = 3.2f * t + 0.35f * float(i % 3) * t;
    return Shard{middle, {dx / len * travel, dy / len * travel}, 1.0f - 0.32f * t};
}

// The sample of the burst at (u, v): which shard covers it, and its colour.
bool burst_sample(const std::vector<Point>& hex, float t, bool flash, float u, float v, Colour& out) {
    if (surface_at(hex, u, v).edge_distance < 0.0f) return false;
    for (size_t i = 0; i < hex.size(); i++) {
        const Shard s = shard_at(hex, i, t);
        const Point q{s.middle.x + (u - s.push.x - s.middle.x) / s.shrink,
                      s.middle.y + (v - s.push.y - s.middle.y) / s.shrink};
        const Surface at = surface_at(hex, q.x, q.y);
        if (at.edge_distance < 0.0f) continue;
        const Point a = hex[i], b = hex[(i + 1) % hex.size()];
        const float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
        if (std::fabs(at.normal.x - ey / len) > 1e-3f || std::fabs(at.normal.y + ex / len) > 1e-3f)
            continue;  // q lies in another shard's sector
        // Cracks: the shard's rim glows where it broke off.
        const float rim = std::min({at.edge_distance, segment({CX, CY}, a, 0.0f)(q.x, q.y),
                                    segment({CX, CY}, b, 0.0f)(q.x, q.y)});
        const float light = facet_light({at.normal.x * 0.5f, at.normal.y * 0.5f});
        Colour c = shade(rgb(176, 214, 255), 0.55f + 0.6f * light);
        c = mix(c, rgb(255, 255, 255), 0.25f + (flash ? 0.45f : 0.1f) + 0.3f * (1.0f - smoothstep(0.0f, 2.5f, rim)));
        out = with_alpha(c, 1.0f - 0.45f * t);
        return true;
    }
    return false;
}

// A four-pointed twinkle.
Field twinkle(float x, float y, float size, float angle) { return star(x, y, size, size * 0.22f, 4, angle); }

}  // namespace

Image row_delete(int frame) {
    const float t = float(frame) / float(7);
    const bool flash = frame % 2 == 0;
    const std::vector<Point>& hex = stone_hexagon();
    Image img(38, 32);
    constexpr int N = 4;  // samples a side
    for (int py = 0; py < img.h(); py++)
        for (int px = 0; px < img.w(); px++) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < N; j++)
                for (int i = 0; i < N; i++) {
                    Colour c;
                    if (!burst_sample(hex, t, flash, px + (i + 0.5f) / N, py + (j + 0.5f) / N, c)) continue;
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            if (a > 0.0f) img.set(px, py, Colour{r / a, g / a, b / a, a / (N * N)});
        }
    // Light bursting out of the middle, brighter on every other picture.
    const Field inside = hexagon(0.6f, 0.6f, 36.8f, 30.8f);
    const float glow = (flash ? 0.85f : 0.45f) * (1.0f - 0.5f * t);
    fill(img, inside, [&](float u, float v) {
        const float d = std::sqrt((u - CX) * (u - CX) + (v - CY) * (v - CY) * 1.4f) / 16.0f;
        return Colour{1.0f, 1.0f, 0.94f, glow * (1.0f - smoothstep(0.0f, 1.0f, d))};
    });
    for (int k = 0; k < 3; k++) {
        const float sx = 8 + 22 * hash01(uint32_t(frame), uint32_t(k), 11u);
        const float sy = 7 + 18 * hash01(uint32_t(frame), uint32_t(k), 12u);
        fill(img, intersect(twinkle(sx, sy, 3.0f + 2.5f * hash01(uint32_t(frame), uint32_t(k)), 0.3f), inside),
             rgb(255, 255, 255));
    }
    return img;
}

void draw_ring_delete(Image& img, int frame, float x, float y, float scale) {
    static const float pulse[4] = {1.0f, 1.12f, 1.24f, 1.12f};
    const Look gold{shade(rgb(236, 178, 36), pulse[frame]), Finish::Glass, rgb(255, 255, 236),
                    rgb(110, 50, 0)};
    draw_gem(img, gold, star(CX, CY, 8.4f, 1.9f, 4, float(frame) * PI / 8), true, x, y, 38 * scale, 32 * scale);

    // A warm halo from the middle and twinkles circling it, all kept
    // inside the stone's hexagon.
    const Field inside = grow(hexagon(x + 0.6f * scale, y + 0.6f * scale, 36.8f * scale, 30.8f * scale), 0.0f);
    const float cx = x + CX * scale, cy = y + CY * scale;
    const float strength = 0.25f + 0.15f * float(frame % 3);
    fill(img, inside, [&](float px, float py) {
        const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) / (15.0f * scale);
        return Colour{1.0f, 0.97f, 0.78f, strength * (1.0f - smoothstep(0.1f, 1.0f, d))};
    });
    for (int k = 0; k < 3; k++) {
        const float a = float(frame) * 0.5f + float(k) * 2.0f * PI / 3;
        const float r = 9.5f * scale;
        const Field spark = twinkle(cx + r * 1.15f * std::cos(a), cy + r * 0.8f * std::sin(a),
                                    (2.6f + float((frame + k) % 3)) * scale, 0.0f);
        fill(img, intersect(spark, inside), rgb(255, 255, 240));
    }
}

Image ring_delete(int frame) {
    Image img(38, 32);
    draw_ring_delete(img, frame, 0, 0, 1.0f);
    return img;
}

}  // namespace art
