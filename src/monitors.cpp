// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitors.h"

#include <algorithm>

namespace monitors {

// Picks a monitor for a point or window and fits rectangles within an area, all in X screen
// coordinates. Both searches fall back on the primary monitor, else index 0, which is valid only
// for a non-empty list. Nothing is kept between calls.
area overlap(const area& a, const area& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

namespace {

std::size_t primary_or_first(const std::vector<monitor>& all) {
    for (std::size_t i = 0; i < all.size(); i++)
        if (all[i].primary) return i;
    return 0;
}

long long size_of(const area& a) { return a.empty() ? 0 : static_cast<long long>(a.w) * a.h; }

// Where a window-sized span starts so that it lies in [low, low + room):
// as little moved as can be, its start kept inside when it is larger.
int kept_within(int start, int length, int low, int room) {
    if (length >= room) return low;
    // The test above keeps clamp's bounds in order. With low 0, room 1920 and length 640, a start
    // of 1500 becomes 1280.
    return std::clamp(start, low, low + room - length);
}

}  // namespace

std::size_t monitor_at(const std::vector<monitor>& all, int x, int y) {
    for (std::size_t i = 0; i < all.size(); i++)
        if (all[i].whole.holds(x, y)) return i;
    return primary_or_first(all);
}

std::size_t monitor_holding_most(const std::vector<monitor>& all, const area& window) {
    std::size_t best = primary_or_first(all);
    long long most = 0;
    for (std::size_t i = 0; i < all.size(); i++) {
        const long long shared = size_of(overlap(all[i].whole, window));
        // Strictly greater, so a tie keeps the earlier monitor and no overlap keeps the fallback.
        if (shared > most) most = shared, best = i;
    }
    return best;
}

area usable_part(const area& monitor, const area& work_area) {
    const area usable = overlap(monitor, work_area);
    return usable.empty() ? monitor : usable;
}

area centred(const area& in, int w, int h) {
    // An 800-wide box in a 640-wide area would start 80 left of it; max holds it at the edge.
    return {in.x + std::max(0, (in.w - w) / 2), in.y + std::max(0, (in.h - h) / 2), w, h};
}

area kept_inside(const area& in, const area& box) {
    return {kept_within(box.x, box.w, in.x, in.w), kept_within(box.y, box.h, in.y, in.h), box.w, box.h};
}

}  // namespace monitors
