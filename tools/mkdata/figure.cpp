// SPDX-License-Identifier: GPL-3.0-or-later
// The intro's little figure, built of gems: its three poses, its stage and
// its portrait.
#include "art.h"
#include "decor.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;

const Colour HEAD = rgb(34, 190, 168), BODY = rgb(140, 72, 204), LIMB = rgb(46, 44, 104);
const Colour INK = rgb(24, 16, 40);
// The width of the gilded frames of the stage and the portrait.
constexpr float kFrame = 4.0f;

// A limb: a dark rounded stroke with a lighter core.
void limb(Image& img, Point a, Point b, float width) {
    fill(img, segment(a, b, width / 2), shade(LIMB, 0.7f));
    fill(img, segment({a.x - 0.5f, a.y - 0.5f}, {b.x - 0.5f, b.y - 0.5f}, width / 2 - 1.2f), LIMB);
}

void hand(Image& img, Point at, float r) {
    fill(img, circle(at.x, at.y, r), rgb(120, 64, 10));
    fill(img, circle(at.x - 0.4f, at.y - 0.4f, r - 1.0f), [&](float, float y) {
        return mix(rgb(255, 236, 150), rgb(222, 150, 30), clamp01((y - (at.y - r)) / (2 * r)));
    });
}

// Eyes for a face `scale` times the figure's own size, centred on the
// head at (cx, cy), drawn `size` times larger than the figure's own.
void eyes(Image& img, float cx, float cy, float scale, bool open, float size = 1.0f) {
    for (float side : {-1.0f, 1.0f}) {
        const float ex = cx + side * 6.5f * scale, ey = cy - 1.5f * scale;
        const float k = scale * size;
        if (open) {
            fill(img, ellipse(ex, ey, 3.6f * k, 4.4f * k), INK);
            fill(img, ellipse(ex, ey, 2.9f * k, 3.7f * k), rgb(255, 255, 255));
            fill(img, circle(ex + 0.6f * k, ey + 0.6f * k, 2.1f * k), rgb(40, 30, 80));
            fill(img, circle(ex + 0.6f * k, ey + 0.6f * k, 1.1f * k), rgb(0, 0, 0));
            fill(img, circle(ex - 0.3f * k, ey - 0.6f * k, 0.8f * k), rgb(255, 255, 255));
        } else {
            // Shut: a lid curving down, with a few lashes.
            const Field lid = intersect(ring(circle(ex, ey - 2.2f * k, 3.6f * k), 0.55f * k),
                                        [=](float, float y) { return (ey - 0.6f * k) - y; });
            fill(img, lid, INK);
            for (float a : {-0.6f, 0.0f, 0.6f}) {
                const Point root{ex + std::sin(a) * 3.6f * k, ey - 2.2f * k + std::cos(a) * 3.6f * k};
                fill(img, segment(root, {root.x + std::sin(a) * 1.6f * k, root.y + 1.5f * k}, 0.35f * k),
                     INK);
            }
        }
    }
}

void mouth(Image& img, float cx, float cy, float scale, bool wide) {
    const float my = cy + 5.0f * scale;
    if (wide) {
        const Field open = intersect(circle(cx, my - 1.2f * scale, 4.2f * scale),
                                     [=](float, float y) { return (my - 1.0f * scale) - y; });
        fill(img, open, rgb(110, 20, 40));
        fill(img, intersect(open, circle(cx, my + 4.2f * scale, 2.6f * scale)), rgb(236, 90, 110));
        fill(img, ring(open, 0.45f * scale), INK);
    } else {
        fill(img, intersect(ring(circle(cx, my - 3.5f * scale, 4.0f * scale), 0.6f * scale),
                            [=](float, float y) { return (my - 1.5f * scale) - y; }), INK);
    }
    for (float side : {-1.0f, 1.0f})
        fill(img, circle(cx + side * 10.0f * scale, cy + 3.0f * scale, 2.2f * scale), rgb(255, 110, 130, 0.45f));
}

struct Pose {
    Point elbow[2], hand[2];
    bool cheering;
};

Pose pose_of(int pose) {
    switch (pose) {
    case 0: return {{{11, 52}, {54, 52}}, {{8, 64}, {57, 64}}, false};
    case 1: return {{{7, 44}, {58, 44}}, {{4, 32}, {61, 32}}, false};
    default: return {{{9, 32}, {56, 32}}, {{8, 14}, {57, 14}}, true};
    }
}

}  // namespace

Image figure(int pose) {
    const Pose p = pose_of(pose);
    Image img(65, 94);
    // Legs and feet first, then the arms, which the body overlaps.  The feet
    // end well above the picture's foot, so that on the stage they stand on
    // the boards inside its frame.
    limb(img, {26, 66}, {25, 78}, 6);
    limb(img, {39, 66}, {40, 78}, 6);
    for (float side : {-1.0f, 1.0f}) {
        const Field foot = ellipse(32.5f + side * 9.5f, 82.0f, 6.5f, 4.0f);
        fill(img, foot, rgb(120, 64, 10));
        fill(img, grow(foot, -1.0f), vertical_gradient(78, rgb(255, 230, 140), 86, rgb(206, 130, 24)));
    }
    const Point shoulder[2] = {{18, 46}, {47, 46}};
    for (int s = 0; s < 2; s++) {
        limb(img, shoulder[s], p.elbow[s], 5.5f);
        limb(img, p.elbow[s], p.hand[s], 5.5f);
    }
    draw_plain_gem(img, BODY, 13.5f, 36, 38, 34);
    fill(img, star(32.5f, 53, 5.0f, 2.1f, 5), rgb(255, 230, 120, 0.9f));
    for (int s = 0; s < 2; s++) hand(img, p.hand[s], 4.2f);
    draw_plain_gem(img, HEAD, 13.5f, 3, 38, 33);
    eyes(img, 32.5f, 18.5f, 1.0f, true);
    mouth(img, 32.5f, 18.5f, 1.0f, p.cheering);
    return img;
}

Image stage() {
    Image img(231, 107, rgb(0, 0, 0));
    // The back wall, lit by a spotlight from above.
    fill(img, box(0, 0, 231, 107), [](float x, float y) {
        const float beam = std::max(0.0f, 1.0f - std::fabs(x - 128.5f) / (18.0f + 0.5f * y));
        return mix(rgb(36, 22, 56), rgb(120, 96, 150), 0.7f * beam * beam * smoothstep(0, 80, y));
    });
    // The floor: planks running towards the back.
    fill(img, box(0, 80, 231, 107), [](float x, float y) {
        const float depth = (y - 80.0f) / 27.0f;
        const float across = (x - 115.5f) / (0.55f + 0.45f * depth);
        const float seam = std::fabs(std::fmod(across + 1000.0f, 22.0f) - 11.0f);
        Colour c = mix(rgb(110, 62, 30), rgb(170, 104, 52), depth);
        c = shade(c, 0.9f + 0.15f * fractal_noise(across, y * 3, 1000, 107, 8, 2, 3u));
        if (seam > 10.0f) c = shade(c, 0.6f);
        const float spot = std::hypot((x - 128.5f) / 52.0f, (y - 101.0f) / 9.0f);
        return mix(c, rgb(255, 226, 170), 0.45f * (1.0f - smoothstep(0.3f, 1.0f, spot)));
    });
    fill(img, box(0, 79, 231, 81), rgb(60, 30, 12));
    // Curtains at the sides, falling in folds.
    auto curtain = [](float x, float y, float x0, float x1) {
        const float folds = std::sin((x - x0) * PI * 2.0f / 11.0f + y * 0.02f);
        const float edge = std::min(x - x0, x1 - x) / (x1 - x0);
        Colour c = shade(rgb(170, 22, 44), 0.62f + 0.38f * folds);
        return shade(c, 0.75f + 0.5f * std::min(edge * 4, 1.0f) * 0.5f);
    };
    fill(img, polygon({{0, 0}, {44, 0}, {36, 60}, {22, 107}, {0, 107}}),
         [&](float x, float y) { return curtain(x, y, 0, 44); });
    fill(img, polygon({{187, 0}, {231, 0}, {231, 107}, {209, 107}, {195, 60}}),
         [&](float x, float y) { return curtain(x, y, 187, 231); });
    // The valance across the top, scalloped, with a gold fringe.
    const Field valance = [](float x, float y) {
        const float scallop = 14.0f + 4.0f * std::fabs(std::sin(x * PI / 23.1f));
        return y - scallop;
    };
    fill(img, valance, [&](float x, float y) { return curtain(x, y, -1000, 1000); });
    fill(img, ring(valance, 1.2f), rgb(236, 186, 70));
    // A gilded frame round the whole scene, the figure's feet inside it.
    gilded_rim(img, box(kFrame, kFrame, 231 - kFrame, 107 - kFrame), kFrame);
    return img;
}

Image portrait(bool eyes_open) {
    Image img(140, 140);
    fill(img, box(0, 0, 140, 140), [](float x, float y) {
        const float d = std::hypot(x - 70.0f, y - 60.0f) / 100.0f;
        return mix(rgb(120, 96, 170), rgb(30, 18, 50), smoothstep(0.0f, 1.0f, d));
    });
    // Head and shoulders, both whole inside the frame: the body's gem, then
    // the head over its top.
    draw_plain_gem(img, BODY, 24, 90, 92, 40);
    const float scale = 2.45f;
    const float w = 38 * scale, h = 33 * scale;
    draw_plain_gem(img, HEAD, 70 - w / 2, 12, w, h);
    const float cx = 70, cy = 12 + 15.5f * scale;
    eyes(img, cx, cy, scale, eyes_open, 1.3f);
    mouth(img, cx, cy, scale, false);
    gilded_rim(img, box(kFrame, kFrame, 140 - kFrame, 140 - kFrame), kFrame);
    return img;
}

}  // namespace art
