// SPDX-License-Identifier: GPL-3.0-or-later
// Nearest-neighbour enlargement of a rectangle of the picture.
#include "picture_fit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace picture_fit {

namespace {

// The rectangle at its own size: each row is one copy, which the library
// does many pixels at a time.
void copy_rectangle(const std::uint32_t* from, int from_pitch, std::uint32_t* to, int to_pitch, int x, int y,
                    int w, int h) {
    const std::size_t row_bytes = std::size_t(w) * sizeof *from;
    for (int row = y; row < y + h; row++)
        std::memcpy(to + static_cast<std::ptrdiff_t>(row) * to_pitch + x,
                    from + static_cast<std::ptrdiff_t>(row) * from_pitch + x, row_bytes);
}

}  // namespace

void scale_rectangle(const std::uint32_t* from, int from_pitch, std::uint32_t* to, int to_pitch, int x,
                     int y, int w, int h, int factor) {
    if (factor == 1) {
        copy_rectangle(from, from_pitch, to, to_pitch, x, y, w, h);
        return;
    }
    const int wide = w * factor;
    for (int row = y; row < y + h; row++) {
        const std::uint32_t* in = from + static_cast<std::ptrdiff_t>(row) * from_pitch + x;
        std::uint32_t* first = to + static_cast<std::ptrdiff_t>(row) * factor * to_pitch + x * factor;
        std::uint32_t* out = first;
        for (int col = 0; col < w; col++) out = std::fill_n(out, factor, in[col]);
        // The other rows of the blocks are the same as the first.
        for (int copy = 1; copy < factor; copy++)
            std::copy_n(first, wide, first + static_cast<std::ptrdiff_t>(copy) * to_pitch);
    }
}

}  // namespace picture_fit
