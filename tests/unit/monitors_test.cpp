// SPDX-License-Identifier: GPL-3.0-or-later
// Which monitor the window opens on and fills, the part of it windows may
// use, and where the window goes on it: side by side, stacked and mixed
// sizes.
#include "monitors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace monitors {
std::ostream& operator<<(std::ostream& out, const area& a) {
    return out << a.w << "x" << a.h << "+" << a.x << "+" << a.y;
}
}  // namespace monitors

namespace {

using monitors::area;
using monitors::monitor;

const std::vector<monitor> kSideBySide{{{0, 0, 1920, 1080}, false}, {{1920, 0, 1920, 1080}, true}};
const std::vector<monitor> kMixed{{{0, 0, 2560, 1440}, false}, {{2560, 0, 1920, 1080}, false}};
const std::vector<monitor> kStacked{{{0, 0, 1920, 1080}, false}, {{0, 1080, 1920, 1080}, false}};

struct PointCase {
    const char* what;
    const std::vector<monitor>* monitors;
    int x, y;
    std::size_t expected;
};

TEST(MonitorAt, IsTheOneHoldingThePointElseThePrimaryElseTheFirst) {
    const PointCase cases[] = {
        {"left", &kSideBySide, 10, 10, 0},
        {"right, on the join", &kSideBySide, 1920, 540, 1},
        {"last pixel of the left", &kSideBySide, 1919, 1079, 0},
        {"outside: the primary", &kSideBySide, 5000, 10, 1},
        {"no pointer: the primary", &kSideBySide, -1, -1, 1},
        {"below the smaller of mixed: the first", &kMixed, 3000, 1200, 0},
        {"lower of stacked", &kStacked, 100, 1500, 1},
    };
    for (const PointCase& c : cases) EXPECT_EQ(monitors::monitor_at(*c.monitors, c.x, c.y), c.expected) << c.what;
}

struct WindowCase {
    const char* what;
    const std::vector<monitor>* monitors;
    area window;
    std::size_t expected;
};

TEST(MonitorHoldingMost, IsTheOneSharingTheLargestPartOfTheWindow) {
    const WindowCase cases[] = {
        {"across the join, more on the left", &kSideBySide, {1000, 60, 1280, 960}, 0},
        {"across the join, more on the right", &kSideBySide, {1400, 60, 1280, 960}, 1},
        {"wholly right", &kSideBySide, {2240, 60, 1280, 960}, 1},
        {"off every monitor: the primary", &kSideBySide, {-2000, 0, 640, 480}, 1},
        {"across stacked monitors, more below", &kStacked, {0, 700, 1280, 960}, 1},
        {"mixed sizes", &kMixed, {2400, 100, 640, 480}, 1},
    };
    for (const WindowCase& c : cases)
        EXPECT_EQ(monitors::monitor_holding_most(*c.monitors, c.window), c.expected) << c.what;
}

TEST(UsablePart, IsTheMonitorWithinTheWorkAreaOrTheWholeMonitor) {
    // A work area spanning two monitors, less a panel along the bottom.
    const area work{0, 0, 3840, 1050};
    EXPECT_EQ(monitors::usable_part({1920, 0, 1920, 1080}, work), (area{1920, 0, 1920, 1050}));
    // Stacked: the panel lies on the lower monitor only.
    EXPECT_EQ(monitors::usable_part({0, 0, 1920, 1080}, {0, 0, 1920, 2130}), (area{0, 0, 1920, 1080}));
    // A work area that misses the monitor says nothing of it.
    EXPECT_EQ(monitors::usable_part({1920, 0, 1920, 1080}, {0, 0, 1920, 1080}), (area{1920, 0, 1920, 1080}));
}

TEST(Placing, CentresOnTheMonitorAndKeepsAWindowInside) {
    EXPECT_EQ(monitors::centred({1920, 0, 1920, 1080}, 1288, 1000), (area{2236, 40, 1288, 1000}));
    EXPECT_EQ(monitors::centred({0, 1080, 1920, 1080}, 1280, 960), (area{320, 1140, 1280, 960}));
    // Too large: its corner stays on the monitor.
    EXPECT_EQ(monitors::centred({1920, 0, 1920, 1080}, 2560, 1920), (area{1920, 0, 2560, 1920}));

    const area output{0, 0, 1920, 1080};
    // A compositor's placement below the bottom, moved up as little as can be.
    EXPECT_EQ(monitors::kept_inside(output, {487, 248, 1280, 960}), (area{487, 120, 1280, 960}));
    EXPECT_EQ(monitors::kept_inside(output, {-30, -5, 640, 480}), (area{0, 0, 640, 480}));
    EXPECT_EQ(monitors::kept_inside(output, {100, 100, 640, 480}), (area{100, 100, 640, 480}));
    EXPECT_EQ(monitors::kept_inside(output, {300, 200, 2560, 1920}), (area{0, 0, 2560, 1920}));
    // On the right monitor of two.
    EXPECT_EQ(monitors::kept_inside({1920, 0, 1920, 1080}, {3000, 500, 1280, 960}), (area{2560, 120, 1280, 960}));
}

TEST(Area, HoldsWhatLiesWhollyInside) {
    const area m{1920, 0, 1920, 1080};
    EXPECT_TRUE(m.holds(area{2240, 60, 1280, 960}));
    EXPECT_FALSE(m.holds(area{1280, 60, 1280, 960}));
    EXPECT_TRUE(monitors::overlap({0, 0, 1920, 1080}, {1920, 0, 1920, 1080}).empty());
    EXPECT_EQ(monitors::overlap({0, 0, 1920, 1080}, {1280, 60, 1280, 960}), (area{1280, 60, 640, 960}));
}

}  // namespace
