// SPDX-License-Identifier: GPL-3.0-or-later
// The play screen, the message panel and the two tiles.
#include "art.h"
#include "classes.h"
#include "decor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

const Colour WELL = rgb(12, 14, 30);
const Colour LABEL_TOP = rgb(255, 244, 200), LABEL_BOTTOM = rgb(236, 178, 70);

// The top-left corners of the board's 125 cell pictures.
std::vector<Point> board_cells() {
    std::vector<Point> cells;
    for (int col = 0; col < FIELD_COLUMNS; col++)
        for (int k = 0; k < column_cells(col); k++)
            cells.push_back({float(22 + 28 * col), float(column_top_y(col) + 32 * k)});
    return cells;
}

// The smallest of `measure(distance to a cell's edge)` over the cells within
// `reach` of the point (`nothing` when there are none): measuring only the
// near cells keeps the 300 000 pixels of the screen quick.
Field over_cells(float reach, float nothing, float (*measure)(float)) {
    std::vector<Field> cells;
    const std::vector<Point> corners = board_cells();
    for (const Point& c : corners) cells.push_back(hexagon(c.x, c.y, 38, 32));
    return [=](float x, float y) {
        float best = nothing;
        for (size_t i = 0; i < cells.size(); i++) {
            const float dx = x - (corners[i].x + 19), dy = y - (corners[i].y + 16);
            if (dx * dx + dy * dy < reach * reach) best = std::min(best, measure(cells[i](x, y)));
        }
        return best;
    };
}

// The board as one shape: the union of its cells.
Field board_shape() {
    return over_cells(60.0f, 40.0f, [](float d) { return d; });
}

// Distance to the nearest line between cells, for their faint outlines.
Field cell_lines() {
    return over_cells(30.0f, 1e9f, [](float d) { return std::fabs(d); });
}

void night_sky(Image& img) {
    fill(img, box(0, 0, float(img.w()), float(img.h())), [](float x, float y) {
        const float n = fractal_noise(x, y, 640, 480, 64, 4, 5u);
        const Colour c = mix(rgb(30, 36, 78), rgb(10, 12, 30), clamp01(y / 480.0f + (x - 320) / 2400.0f));
        return shade(c, 0.8f + 0.45f * n);
    });
    // A faint honeycomb over the whole sky.
    fill(img, [](float x, float y) { return honeycomb(x + 20, y + 12, 42, 48).edge - 0.6f; },
         rgb(120, 140, 220, 0.10f));
}

void board(Image& img) {
    const Field shape = board_shape();
    drop_shadow(img, grow(shape, 9), 8, 0.7f);
    fill(img, shape, [](float x, float y) {
        // A little light pooled in the middle of the well.
        const float d = std::sqrt((x - 181) * (x - 181) + (y - 250) * (y - 250)) / 260.0f;
        return shade(WELL, 1.7f - 0.9f * d);
    });
    const Field lines = cell_lines();
    fill(img, intersect(shape, grow(lines, 0.55f)), rgb(110, 130, 200, 0.32f));
    // A faint glow along the inside of every socket.
    fill(img, intersect(shape, [lines](float x, float y) { return 2.5f - lines(x, y); }),
         rgb(160, 180, 255, 0.06f));
    gilded_rim(img, shape, 9.0f);
}

// A framed, dark display: the counters and the preview well.
void display(Image& img, float x, float y, float w, float h) {
    const Field inside = box(x, y, x + w, y + h);
    const Field frame = box(x - 6, y - 6, x + w + 6, y + h + 6, 5);
    drop_shadow(img, frame, 6, 0.6f);
    fill(img, inside, [=](float, float py) {
        // Darker under the top edge, as if the panel were sunk in.
        return shade(WELL, 1.0f + 0.8f * smoothstep(y, y + h, py) - 0.5f * (1 - smoothstep(y, y + 6, py)));
    });
    gilded_rim(img, box(x - 1, y - 1, x + w + 1, y + h + 1, 2), 5.0f);
}

void label(Image& img, const std::string& text, float x, float y, bool centred = false) {
    const Ink ink{LABEL_TOP, LABEL_BOTTOM, rgb(30, 16, 4), 1.4f, rgb(0, 0, 0, 0.6f)};
    letter(img, serif_bold(), 17, text, x, y, ink, centred);
}

void right_panel(Image& img) {
    const Field panel = box(352, 136, 632, 448, 10);
    drop_shadow(img, panel, 8, 0.5f);
    fill(img, panel, vertical_gradient(136, rgb(40, 46, 96, 0.92f), 448, rgb(22, 24, 54, 0.92f)));
    gilded_rim(img, panel, 4.0f);

    display(img, 358, 169, 52, 113);
    for (int k = 0; k < 3; k++)
        fill(img, ring(hexagon(367, 180.0f + 32 * k, 38, 32), 0.55f), rgb(110, 130, 200, 0.3f));
    label(img, "Next", 384, 148, true);

    display(img, 448, 203, 91, 46);
    label(img, "Time", 448, 182);
    display(img, 448, 290, 91, 46);
    label(img, "Stones", 448, 269);
    display(img, 448, 377, 162, 46);
    label(img, "Score", 448, 356);

}

}  // namespace

Image play_screen() {
    Image img(640, 480, rgb(0, 0, 0));
    night_sky(img);
    board(img);
    right_panel(img);
    img.draw(logo(276, 112), 354, 14);
    img.flatten(rgb(0, 0, 0));
    return img;
}

Image message_panel() {
    Image img(256, 384);
    // The frame: a gilded moulding from the picture's edge in to the paper.
    const Field outer = box(0, 0, 256, 384);
    fill(img, outer, [&](float x, float y) {
        const float t = clamp01(-outer(x, y) / 9.0f);
        const Point n = outward(outer, x, y);
        const float slope = 1.6f * std::cos(3.14159265f * t);
        return gold(light_on(-n.x * slope, -n.y * slope) * 0.95f);
    });
    const Field paper = box(9, 9, 247, 375, 6);
    fill(img, grow(paper, 1.0f), rgb(40, 22, 6));
    fill(img, paper, [](float x, float y) {
        const float n = fractal_noise(x, y, 256, 384, 32, 3, 21u);
        return shade(rgb(228, 226, 220), 0.96f + 0.08f * n);
    });
    // The heading band: light, so that the heading's dark letters read
    // clearly (their light outline melts into it).
    fill(img, box(9, 22, 247, 64), vertical_gradient(22, rgb(255, 251, 238), 64, rgb(246, 230, 190)));
    fill(img, ring(box(9, 25, 247, 61), 0.6f), rgb(150, 104, 36, 0.9f));
    // A recess the button sits in.
    fill(img, box(54, 236, 202, 284, 6), rgb(0, 0, 0, 0.12f));
    fill(img, ring(box(54, 236, 202, 284, 6), 0.6f), rgb(120, 100, 70, 0.5f));
    // A row of stones at the foot, under a rule.
    fill(img, box(30, 312, 226, 313.2f), rgb(150, 120, 70, 0.7f));
    for (int k = 0; k < 6; k++) draw_stone(img, 1 + k, 29.0f + 33 * k, 324.0f, 0.78f);
    for (const Point& c : {Point{9, 9}, Point{247, 9}, Point{9, 375}, Point{247, 375}})
        draw_stone(img, 7, c.x - 8, c.y - 7, 0.42f);
    img.flatten(rgb(0, 0, 0));
    return img;
}

Image background_tile() {
    // Hexagons 42 wide on columns 32 apart and rows 32 apart: two of each
    // fit the 64x64 tile, so it repeats without a seam.
    Image img(64, 64);
    fill(img, box(0, 0, 64, 64), [](float x, float y) {
        // Shifted so that no groove runs along the tile's edge.
        const Honeycomb cell = honeycomb(x + 6, y + 9, 32, 32);
        const float n = fractal_noise(x, y, 64, 64, 16, 3, 77u);
        Colour c = shade(rgb(206, 212, 228), 0.95f + 0.08f * n);
        if (cell.edge < 3.0f) {
            // The cells are cushions: their rims fall away to the grooves.
            const float slope = 0.6f * (1.0f - cell.edge / 3.0f);
            c = shade(c, 0.5f + 0.5f * light_on(-cell.normal.x * slope, -cell.normal.y * slope));
        }
        return mix(c, rgb(150, 158, 186), 0.6f * (1.0f - smoothstep(0.0f, 1.0f, cell.edge)));
    });
    return img;
}

Image button_tile() {
    Image img(48, 48);
    fill(img, box(0, 0, 48, 48), [](float x, float y) {
        // Brushed metal: noise stretched along the rows.
        const float grain = fractal_noise(x / 8.0f, y, 6, 48, 3, 2, 9u);
        const float cloud = fractal_noise(x, y, 48, 48, 24, 2, 10u);
        return shade(rgb(82, 98, 150), 0.86f + 0.18f * grain + 0.12f * cloud);
    });
    return img;
}

}  // namespace art
