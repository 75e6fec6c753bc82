// SPDX-License-Identifier: GPL-3.0-or-later
// Where the parked pointer is, and how a screenshot shows that it is there.
#include "harness/pointer.h"

#include <string>

namespace harness {

namespace {

// Allegro 4's own arrow (mouse.c): a 16x16 sprite whose pixel (1, 1) is the
// tip; 'w' is white, 'o' the black outline, anything else is see-through.
constexpr int kSpriteSize = 16;
constexpr Spot kTipInSprite{1, 1};
const char* const kArrow[] = {
    "oo",         "owo",        "owwo",       "owwwo",     "owwwwo",    "owwwwwo",
    "owwwwwwo",   "owwwwwwwo",  "owwwwwwwwo", "owwwwwooo", "owwowwo",   "owo.owwo",
    ".o..owwo",   ".....owwo",  ".....owwo",  "......oo",
};

bool inside(const Image& shot, int x, int y) { return x >= 0 && y >= 0 && x < shot.width() && y < shot.height(); }

}  // namespace

PointerArea pointer_area(Spot tip) {
    const int left = tip.x - kTipInSprite.x, top = tip.y - kTipInSprite.y;
    return {left, top, left + kSpriteSize, top + kSpriteSize};
}

bool shows_pointer_at(const Image& shot, Spot tip) {
    const PointerArea area = pointer_area(tip);
    int seen = 0;
    for (int row = 0; row < kSpriteSize; row++) {
        const std::string line = kArrow[row];
        for (int column = 0; column < static_cast<int>(line.size()); column++) {
            const char pixel = line[column];
            if (pixel != 'w' && pixel != 'o') continue;
            const int x = area.left + column, y = area.top + row;
            if (!inside(shot, x, y)) continue;
            if (shot.at(x, y) != (pixel == 'w' ? kWhite : kBlack)) return false;
            seen++;
        }
    }
    return seen > 0;
}

bool shows_parked_pointer(const Image& shot) { return shows_pointer_at(shot, kPointerPark); }

}  // namespace harness
