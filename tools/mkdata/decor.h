// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces shared by the pictures: the light, gilded frames, shadows and
// lettering.
#ifndef MKDATA_DECOR_H
#define MKDATA_DECOR_H

#include "image.h"
#include "paint.h"
#include "text.h"

#include <string>

namespace art {

// Brightness of a surface tilted by the slope (sx, sy) (how much it rises
// per pixel towards +x and +y), under the light that falls on every picture
// of the game from the upper left.  1 is a flat surface.
float light_on(float sx, float sy);

// The outward direction of a field at (x, y), of unit length.
Point outward(const Field& f, float x, float y);

// Where a point lies in a honeycomb of flat-topped hexagons shaped like
// the board's: columns step_x apart, rows step_y apart, every other column
// half a row lower, cell (0, 0) with its top-left at the origin.
struct Honeycomb {
    float edge;    // distance to the edge of the cell holding the point
    Point normal;  // outward direction of that edge
};
Honeycomb honeycomb(float x, float y, float step_x, float step_y);

// The gold of frames, from shadow (0) through gold (1) to glare (2).
Colour gold(float light);

// A rounded gilded ridge along the outside of `shape`, `width` pixels wide.
void gilded_rim(Image& img, const Field& shape, float width);
// A soft dark shadow cast outside `shape`, offset down-right.
void drop_shadow(Image& img, const Field& shape, float reach, float strength);

// Colours of a line of lettering.
struct Ink {
    Colour top, bottom;  // vertical gradient over the capitals
    Colour outline;
    float outline_width;
    Colour shadow;       // alpha 0 for none
};

// Draws `text` with the top of its capitals at y; `x` is the left edge, or
// the centre when `centred`.  Returns the width drawn.
float letter(Image& img, const Typeface& face, float size, const std::string& text, float x, float y,
             const Ink& ink, bool centred = false);

}  // namespace art

#endif
