// SPDX-License-Identifier: GPL-3.0-or-later
// Shapes as signed distance fields, and painting them antialiased.
//
// A Field gives, for a point, its distance in pixels to the shape's edge:
// negative inside, positive outside.  A pixel is covered by the part of the
// shape within half a pixel of its centre, which gives smooth edges for free
// and lets bevels and glows be computed from the same distance.
#ifndef MKDATA_PAINT_H
#define MKDATA_PAINT_H

#include "image.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Point {
    float x, y;
};

using Field = std::function<float(float x, float y)>;
using Paint = std::function<Colour(float x, float y)>;

// Coverage of a pixel whose centre lies `distance` from an edge.
inline float coverage(float distance) { return clamp01(0.5f - distance); }

Field circle(float cx, float cy, float r);
Field ellipse(float cx, float cy, float rx, float ry);
Field box(float x0, float y0, float x1, float y1, float corner_radius = 0.0f);
// A line from a to b with round ends.
Field segment(Point a, Point b, float half_width);
// Any simple polygon, corners in order.
Field polygon(std::vector<Point> corners);
// A star of `points` tips, the first pointing at `angle` (radians, 0 = up).
Field star(float cx, float cy, float outer, float inner, int points, float angle = 0.0f);

// The corners of the flat-topped hexagon that fills the box (x, y, w, h)
// exactly as a stone fills its 38x32 cell: pointed left and right, the
// slanted edges taking 10/38 of the width on each side.
std::vector<Point> hexagon_corners(float x, float y, float w, float h);
Field hexagon(float x, float y, float w, float h);

Field unite(Field a, Field b);
Field intersect(Field a, Field b);
Field subtract(Field from, Field cut);
Field grow(Field f, float by);           // negative shrinks
Field ring(Field f, float half_width);   // the band around f's edge

void fill(Image& img, const Field& shape, const Colour& c);
void fill(Image& img, const Field& shape, const Paint& paint);
// Paints through a coverage mask placed with its top-left at (dx, dy).
void fill(Image& img, const Mask& mask, int dx, int dy, const Paint& paint);
void fill(Image& img, const Mask& mask, int dx, int dy, const Colour& c);
// Coverage of a field, as a mask the size of `w` x `h`.
Mask mask_of(const Field& shape, int w, int h);

Paint solid(Colour c);
Paint vertical_gradient(float y0, Colour top, float y1, Colour bottom);

// Smooth noise in 0..1 that repeats every period_x by period_y cells, so
// textures made from it tile without seams.
float noise(float x, float y, int period_x, int period_y, uint32_t seed);
// Several octaves of noise: `cell` is the size in pixels of the coarsest
// octave, and the picture repeats every `tile_w` x `tile_h` pixels.
float fractal_noise(float x, float y, int tile_w, int tile_h, int cell, int octaves, uint32_t seed);
// A well-mixed hash of a few integers, for repeatable "random" choices.
uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

}  // namespace art

#endif
