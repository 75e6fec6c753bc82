// SPDX-License-Identifier: GPL-3.0-or-later
// Titles, the logo, and the two pictures of the intro's reveal.
#include "art.h"
#include "decor.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// `text` as large as fits a w x h box, keeping its proportions.
Mask fitted_lettering(const Typeface& face, const std::string& text, int w, int h) {
    const float probe = 100.0f;
    const Lettering l = face.line(text, probe, 0);
    const float size = probe * std::min(float(w) / float(l.mask.w()), float(h) / float(l.mask.h()));
    const Lettering fitted = face.line(text, size * 4.0f, 0);
    return fitted.mask.resized(int(std::lround(fitted.mask.w() / 4.0f)), int(std::lround(fitted.mask.h() / 4.0f)));
}

// `text` stretched to fill the w x h box exactly.
Mask stretched_lettering(const Typeface& face, const std::string& text, int w, int h) {
    return face.line(text, 4.0f * float(h), 0).mask.resized(w, h);
}

// Gilded lettering: a soft shadow, a dark outline and a bevelled gold face
// whose highlights follow the letters' edges.
void gilded_lettering(Image& img, const Mask& m, int x, int y, Colour top, Colour bottom) {
    const Mask outline = m.dilated(2.2f);
    fill(img, outline.blurred(2).shifted(3, 4), x, y, rgb(0, 0, 0, 0.55f));
    fill(img, outline, x, y, rgb(48, 22, 4));
    const Mask height = m.blurred(2);
    const float top_y = float(y), bottom_y = float(y + m.h());
    fill(img, m, x, y, [&](float px, float py) {
        const int mx = int(px) - x, my = int(py) - y;
        const float gx = (height.at(mx + 1, my) - height.at(mx - 1, my)) * 2.2f;
        const float gy = (height.at(mx, my + 1) - height.at(mx, my - 1)) * 2.2f;
        const float light = light_on(gx, gy);
        Colour c = shade(mix(top, bottom, clamp01((py - top_y) / (bottom_y - top_y))), 0.35f + 0.7f * light);
        if (light > 1.05f) c = mix(c, rgb(255, 255, 240), clamp01((light - 1.05f) * 1.5f));
        return c;
    });
}

}  // namespace

Image title(const char* word) {
    Image img(296, 116);
    const Mask m = fitted_lettering(display(), word, 270, 88);
    gilded_lettering(img, m, (296 - m.w()) / 2 - 2, (116 - m.h()) / 2 - 3, rgb(255, 240, 170),
                     rgb(214, 120, 24));
    return img;
}

Image logo(int w, int h) {
    Image img(w, h);
    const float k = float(w) / 296.0f;
    const Mask m = fitted_lettering(display(), "Quarvelin", w - 20, int(std::lround(h * 0.6f)));
    // The six colours of the game beneath the name, interlocked as on the
    // board; name and stones centred together.
    const float scale = 0.66f * k, step = 28.0f * scale, row_h = 48.0f * scale;
    const int top = int(std::lround((float(h) - (float(m.h()) + 2.0f + row_h)) / 2.0f));
    gilded_lettering(img, m, (w - m.w()) / 2 - 2, top, rgb(255, 244, 180), rgb(222, 128, 26));
    const float left = (float(w) - (5 * step + 38 * scale)) / 2, stones_top = float(top + m.h()) + 2.0f;
    for (int t = 1; t <= 6; t++)
        draw_stone(img, t, left + step * float(t - 1), stones_top + float(t % 2 == 0) * 16.0f * scale, scale);
    return img;
}

Indexed intro_mask() {
    Mask shape(535, 273);
    const Mask name = stretched_lettering(sans_bold(), "QUARVELIN", 515, 184);
    for (int y = 0; y < name.h(); y++)
        for (int x = 0; x < name.w(); x++) shape.raise(10 + x, 8 + y, name.at(x, y));
    // A band of honeycomb beneath the name.
    const float w = 54, h = 34, step = w * 28.0f / 38.0f;
    const Mask cells = mask_of([=](float x, float y) {
        float best = 1e9f;
        for (int k = 0; k < 13; k++)
            best = std::min(best, hexagon(2.0f + step * float(k), 204.0f + float(k % 2) * h / 2, w, h)(x, y));
        return best + 1.5f;  // a gap between neighbours
    }, 535, 273);
    Indexed out(535, 273);
    for (int y = 0; y < 273; y++)
        for (int x = 0; x < 535; x++)
            out.set(x, y, uint8_t(std::lround(clamp01(std::max(shape.at(x, y), cells.at(x, y))) * 255.0f)));
    return out;
}

Image intro_band() {
    const Colour background = rgb(96, 58, 30), magenta = rgb(255, 0, 255);
    constexpr float WIDTH = 132.0f;
    Image img(400, 61);
    for (int y = 0; y < 61; y++)
        for (int x = 0; x < 400; x++) {
            // The band leans 23 pixels over its 61 rows, so that copies a
            // row lower and 23 pixels further left continue it.
            const float u = x + 0.5f - (172.0f - 23.0f * (y + 0.5f) / 61.0f);
            if (u >= WIDTH) {
                img.set(x, y, magenta);  // exactly, or it would not be transparent
                continue;
            }
            const float stripes = 0.5f + 0.5f * std::sin(u * 0.55f);
            const float grain = fractal_noise(u, float(y), 400, 61, 8, 3, 31u);
            Colour c = mix(rgb(255, 226, 120), rgb(200, 92, 20), smoothstep(0.0f, WIDTH, u));
            c = shade(c, 0.82f + 0.12f * stripes + 0.14f * grain);
            if (u > WIDTH - 3.0f) c = shade(c, 0.55f);
            img.set(x, y, mix(background, with_alpha(c, 1.0f), clamp01(u + 0.5f)));
        }
    return img;
}

}  // namespace art
