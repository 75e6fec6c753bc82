// SPDX-License-Identifier: GPL-3.0-or-later
// Where on the player's monitors the window goes: plain rectangle
// arithmetic, so that it can be tested without a display.  One X screen
// may be made of several monitors (side by side, stacked, of different
// sizes); the window opens on one of them, and fullscreen fills one.
#ifndef QUARVELIN_MONITORS_H
#define QUARVELIN_MONITORS_H

#include <cstddef>
#include <vector>

namespace monitors {

// A rectangle of the X screen: its top-left corner and its size.
struct area {
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const { return x + w; }    // just past it
    constexpr int bottom() const { return y + h; }   // just past it
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr bool holds(int px, int py) const { return px >= x && py >= y && px < right() && py < bottom(); }
    constexpr bool holds(const area& a) const {
        return a.x >= x && a.y >= y && a.right() <= right() && a.bottom() <= bottom();
    }
    constexpr bool operator==(const area& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// What two rectangles share (empty when nothing).
area overlap(const area& a, const area& b);

struct monitor {
    area whole;
    bool primary = false;
};

// The monitor holding the point; where none does, the primary one, or the
// first.  `all` is never empty.
std::size_t monitor_at(const std::vector<monitor>& all, int x, int y);
// The monitor holding the largest part of `window`; where none holds any
// of it, the primary one, or the first.
std::size_t monitor_holding_most(const std::vector<monitor>& all, const area& window);

// The part of a monitor windows may use: the monitor within the window
// manager's work area (which spans all monitors, less the panels), or the
// whole monitor where the two do not meet.
area usable_part(const area& monitor, const area& work_area);

// A w x h rectangle in the middle of `in`; one larger than `in` keeps its
// top-left corner inside.
area centred(const area& in, int w, int h);
// `box` moved as little as can be so that it lies wholly in `in`; one
// larger than `in` keeps its top-left corner inside.
area kept_inside(const area& in, const area& box);

}  // namespace monitors

#endif
