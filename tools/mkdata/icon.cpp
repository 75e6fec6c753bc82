// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop icon: seven stones as they sit on the board, six around a
// rainbow stone, on a transparent square.
#include "art.h"

namespace art {

namespace {

// Cell offsets of the board (a column is 28 pixels right of the last, half
// a cell of 32 lower or higher), top-left corners in a 94x96 box.
constexpr int kFlowerW = 28 * 2 + 38;
constexpr int kFlowerH = 32 * 3;
struct Placed {
    int type, x, y;
};
constexpr Placed kFlower[] = {
    {1, 28, 0}, {2, 56, 16}, {3, 56, 48}, {4, 28, 64}, {5, 0, 48}, {6, 0, 16}, {7, 28, 32},
};

}  // namespace

Image game_icon(int size) {
    Image img(size, size);
    const float margin = size / 32.0f;
    const float scale = (size - 2 * margin) / kFlowerH;
    const float left = (size - kFlowerW * scale) / 2, top = (size - kFlowerH * scale) / 2;
    for (const Placed& p : kFlower) draw_stone(img, p.type, left + p.x * scale, top + p.y * scale, scale);
    return img;
}

}  // namespace art
