// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse pointer as the game shows it.  Allegro draws its arrow into the
// window's own pixels, so every screenshot holds the pointer wherever the
// game last saw it, and the game sees a move only some time after X made it.
// Tests therefore park the pointer in a corner no screen uses, and before
// they compare a picture they wait until the game has drawn the arrow there:
// Allegro draws one arrow, so it is then in no other part of the picture.
#ifndef QUARVELIN_HARNESS_POINTER_H
#define QUARVELIN_HARNESS_POINTER_H

#include "harness/image.h"

namespace harness {

struct Spot {
    int x, y;
};

// The window's bottom-right corner: the arrow's tip here, its picture is cut
// off by the window's edges and covers nothing any screen shows.
constexpr Spot kPointerPark{630, 470};

// The pixels the arrow can cover with its tip at `tip`.
struct PointerArea {
    int left, top, right, bottom;  // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
};
PointerArea pointer_area(Spot tip);

// The shot shows Allegro's arrow with its tip at `tip`: every pixel of its
// white inside and black outline that lies in the window.
bool shows_pointer_at(const Image& shot, Spot tip);
bool shows_parked_pointer(const Image& shot);

}  // namespace harness

#endif
