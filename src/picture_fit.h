// SPDX-License-Identifier: GPL-3.0-or-later
// How the game's 640x480 picture fits a window or a screen: the whole
// factor it is shown at, where it lies, and where a point of the window
// falls in the picture.  Plain arithmetic, so that it can be tested alone.
#ifndef QUARVELIN_PICTURE_FIT_H
#define QUARVELIN_PICTURE_FIT_H

#include <cstdint>

namespace picture_fit {

constexpr int PICTURE_W = 640;
constexpr int PICTURE_H = 480;
// The factors a player can choose; fullscreen may go further on a screen
// that has room for it.
constexpr int MIN_SCALE = 1;
constexpr int MAX_CHOSEN_SCALE = 4;

// Room a window manager's frame takes, when the frame cannot be measured:
// a title bar and thin borders.
constexpr int FRAME_ROOM_W = 8;
constexpr int FRAME_ROOM_H = 40;

// The largest whole factor (at least 1) at which the picture fits in w x h.
constexpr int largest_factor(int w, int h) {
    int k = 1;
    while (PICTURE_W * (k + 1) <= w && PICTURE_H * (k + 1) <= h) k++;
    return k;
}

// The factor a window gets when the player has not chosen one: the largest,
// up to MAX_CHOSEN_SCALE, whose window with its frame fits the usable area.
constexpr int automatic_factor(int usable_w, int usable_h, int frame_w, int frame_h) {
    const int k = largest_factor(usable_w - frame_w, usable_h - frame_h);
    return k < MAX_CHOSEN_SCALE ? k : MAX_CHOSEN_SCALE;
}

// The picture in a window of w x h: scaled by the largest whole factor that
// fits (or `most`, if that is less), centred (black around it).
struct layout {
    int factor = 1;
    int left = 0, top = 0;  // the picture's top-left corner in the window

    constexpr int width() const { return PICTURE_W * factor; }
    constexpr int height() const { return PICTURE_H * factor; }
};

constexpr layout layout_in(int w, int h, int most = 1 << 16) {
    layout l;
    l.factor = largest_factor(w, h) < most ? largest_factor(w, h) : most;
    l.left = (w - l.width()) / 2;
    l.top = (h - l.height()) / 2;
    if (l.left < 0) l.left = 0;
    if (l.top < 0) l.top = 0;
    return l;
}

// The picture's pixel under a window's point; outside the picture this
// goes past its edges (the mouse driver keeps the pointer inside).
constexpr int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int picture_x(const layout& l, int window_x) { return floor_div(window_x - l.left, l.factor); }
constexpr int picture_y(const layout& l, int window_y) { return floor_div(window_y - l.top, l.factor); }

// Copies the rectangle (x, y, w, h) of a 32-bit picture into a picture
// `factor` times larger, each pixel becoming a factor x factor block at
// (x * factor, y * factor).  Pitches are in pixels.
void scale_rectangle(const std::uint32_t* from, int from_pitch, std::uint32_t* to, int to_pitch, int x,
                     int y, int w, int h, int factor);

}  // namespace picture_fit

#endif
