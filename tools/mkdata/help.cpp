// SPDX-License-Identifier: GPL-3.0-or-later
// The help pages' illustrations: small pieces of board with the stones of
// the board, showing what vanishes and how.
#include "art.h"
#include "decor.h"

#include "assets.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

namespace {

struct Cell {
    int col, row;
};

// A piece of board drawn `scale` times the board's size, cell (0, 0) with
// its top-left at (x0, y0); odd columns sit half a cell lower.
struct Piece {
    float x0, y0, scale;

    Point at(Cell c) const {
        return {x0 + 28.0f * scale * float(c.col), y0 + 32.0f * scale * (float(c.row) + (c.col % 2 ? 0.5f : 0.0f))};
    }
    Field hex(Cell c) const {
        const Point p = at(c);
        return hexagon(p.x, p.y, 38 * scale, 32 * scale);
    }
};

// The rows of a piece of board that a picture shows.
struct Rows {
    int first, last;
};
constexpr Rows ALL_ROWS{-4, 11};  // as many as fit any picture

// Empty sockets on the cells of `cols` columns and of `rows` that fit the
// picture whole.
void sockets(Image& img, const Piece& piece, int cols, Rows rows = ALL_ROWS) {
    for (int col = 0; col < cols; col++)
        for (int row = rows.first; row <= rows.last; row++) {
            const Point p = piece.at({col, row});
            if (p.y < -0.01f || p.y + 32 * piece.scale > float(img.h()) + 0.01f) continue;
            const Field hex = piece.hex({col, row});
            fill(img, grow(hex, -0.6f), rgb(12, 14, 30, 0.5f));
            fill(img, ring(grow(hex, -0.6f), 0.5f), rgb(70, 84, 140, 0.7f));
        }
}

// A soft golden glow round the cells that vanish.
void halo(Image& img, const Piece& piece, const std::vector<Cell>& cells) {
    Field all = piece.hex(cells[0]);
    for (size_t i = 1; i < cells.size(); i++) all = unite(all, piece.hex(cells[i]));
    const float reach = 4.0f;
    fill(img, grow(all, reach), [&](float x, float y) {
        const float d = clamp01(all(x, y) / reach);
        return rgb(255, 214, 90, 0.85f * (1.0f - d));
    });
}

void stones(Image& img, const Piece& piece, const std::vector<Cell>& cells, int type) {
    for (const Cell& c : cells) {
        const Point p = piece.at(c);
        draw_stone(img, type, p.x, p.y, piece.scale);
    }
}

void arrow_down(Image& img, float x, float top, float bottom) {
    const Field shaft = box(x - 2.5f, top, x + 2.5f, bottom - 7);
    const Field head = polygon({{x - 7, bottom - 9}, {x + 7, bottom - 9}, {x, bottom}});
    const Field shape = unite(shaft, head);
    fill(img, grow(shape, 1.2f), rgb(60, 30, 6));
    fill(img, shape, vertical_gradient(top, rgb(255, 244, 180), bottom, rgb(226, 140, 30)));
}

// Page one lays its three pictures in two columns: the row above the
// hexagon on the left, the row on a slant on the right.  Their places
// overlap, so each shows a piece of board three columns wide, kept inside
// the part of its place that the others leave free with some panel
// between: the row and the hexagon left of the slant, the slant's piece
// ending above the hexagon's.
constexpr float SMALL = 0.52f;  // the scale of the pieces of page one

// Three of a colour in a column.
Image row_of_three() {
    Image img(64, 89);
    const Piece piece{6.0f, 2.0f, SMALL};
    sockets(img, piece, 3);
    const std::vector<Cell> row = {{1, 1}, {1, 2}, {1, 3}};
    halo(img, piece, row);
    stones(img, piece, row, 1);
    stones(img, piece, {{0, 4}, {2, 3}}, 3);
    stones(img, piece, {{0, 3}, {2, 4}}, 2);
    return img;
}

// Three of a colour on a slant, on top of the pile.
Image diagonal_row() {
    Image img(49, 137);
    const Piece piece{0.0f, 2.0f, SMALL};
    sockets(img, piece, 3, {0, 5});
    const std::vector<Cell> row = {{0, 2}, {1, 2}, {2, 3}};
    halo(img, piece, row);
    stones(img, piece, row, 2);
    stones(img, piece, {{0, 3}, {1, 4}}, 5);
    stones(img, piece, {{0, 4}, {2, 4}}, 6);
    stones(img, piece, {{0, 5}, {1, 3}}, 1);
    stones(img, piece, {{1, 5}}, 3);
    stones(img, piece, {{2, 5}}, 4);
    return img;
}

// Six of a colour round a seventh stone, at the foot of the picture.
Image ring_of_six() {
    Image img(65, 101);
    const Rows rows{2, 5};
    // The lowest cell, in the middle column, ends on the picture's bottom.
    const Piece piece{4.0f, float(img.h()) - (float(rows.last) + 1.5f) * 32.0f * SMALL, SMALL};
    sockets(img, piece, 3, rows);
    const std::vector<Cell> ring = {{1, 2}, {1, 4}, {0, 3}, {0, 4}, {2, 3}, {2, 4}};
    halo(img, piece, ring);
    stones(img, piece, ring, 5);
    stones(img, piece, {{1, 3}}, 1);
    stones(img, piece, {{0, 5}}, 6);
    stones(img, piece, {{1, 5}}, 3);
    stones(img, piece, {{2, 5}}, 4);
    return img;
}

// The rainbow, black and white stones in a column.
Image special_stones() {
    Image img(67, 98);
    for (int k = 0; k < 3; k++) draw_stone(img, 7 + k, 14.5f, 1.0f + 32.0f * k);
    return img;
}

// A block of three falls into the last gap of a hexagon (before), and the
// hexagon vanishes (after).
Image building_a_hexagon(bool done) {
    Image img(67, 159);
    const float scale = 0.7f;
    const Piece piece{0.2f, 158.0f - (6.5f * 32.0f + 32.0f) * scale, scale};
    sockets(img, piece, 3);
    const std::vector<Cell> ring = {{0, 5}, {0, 6}, {2, 5}, {2, 6}, {1, 6}};
    const Cell centre{1, 5}, gap{1, 4};
    stones(img, piece, {centre}, 2);
    if (!done) {
        stones(img, piece, ring, 4);
        // The block, two rows above where it will land.
        const Piece high{piece.x0, piece.y0 - 2.5f * 32.0f * scale, scale};
        stones(img, high, {gap}, 4);
        stones(img, high, {{0, 4}}, 3);
        stones(img, high, {{1, 3}}, 6);
        arrow_down(img, 53.0f, 22.0f, 66.0f);
    } else {
        std::vector<Cell> whole = ring;
        whole.push_back(gap);
        halo(img, piece, whole);
        int frame = 0;
        for (const Cell& c : whole) {
            const Point p = piece.at(c);
            draw_ring_delete(img, frame++ % 4, p.x, p.y, scale);
        }
        stones(img, piece, {{0, 4}}, 3);
        stones(img, piece, {{1, 3}}, 6);
    }
    return img;
}

}  // namespace

Image help_picture(int index) {
    switch (index) {
    case asset::HELP_ROW: return row_of_three();
    case asset::HELP_DIAGONAL_ROW: return diagonal_row();
    case asset::HELP_RING: return ring_of_six();
    case asset::HELP_SPECIALS: return special_stones();
    case asset::HELP_BUILD_A: return building_a_hexagon(false);
    case asset::HELP_BUILD_B: return building_a_hexagon(true);
    }
    throw std::runtime_error("no help picture " + std::to_string(index));
}

}  // namespace art
