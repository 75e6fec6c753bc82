#include "myprocs.h"

namespace {

constexpr int BEVEL_RINGS = 4;
constexpr int LABEL_TOP = 5;

// Tiles `pat` over `bm` from (left, top), which lie at most one tile
// outside the picture's top-left corner.
void tile(BITMAP* bm, BITMAP* pat, int left, int top) {
    for (int row = top; row < bm->h; row += pat->h)
        for (int col = left; col < bm->w; col += pat->w)
            blit(pat, bm, 0, 0, col, row, pat->w, pat->h);
}

// Applies `change` to the pixels of one ring's edges.  The side edges stop
// one pixel short of the top and bottom rows, so no pixel changes twice.
template <typename Change>
void for_ring_edges(BITMAP* bm, int i, Change change) {
    const int right = bm->w - i - 1, bottom = bm->h - i - 1;
    for (int x = i; x <= right; x++) {
        change(x, i, true);
        change(x, bottom, false);
    }
    for (int y = i + 1; y <= bottom - 1; y++) {
        change(i, y, true);
        change(right, y, false);
    }
}

// Hue, saturation and value of a pixel, and back.
struct hsv {
    float h, s, v;
};

hsv read_hsv(BITMAP* bm, int x, int y) {
    const int c = getpixel(bm, x, y);
    hsv p;
    rgb_to_hsv(getr(c), getg(c), getb(c), &p.h, &p.s, &p.v);
    return p;
}

void write_hsv(BITMAP* bm, int x, int y, hsv p) {
    int r, g, b;
    hsv_to_rgb(p.h, p.s, p.v, &r, &g, &b);
    putpixel(bm, x, y, makecol(r, g, b));
}

}  // namespace

void myicon::change_value(BITMAP* bm, int x, int y, int val) {
    hsv p = read_hsv(bm, x, y);
    if (val >= 0)
        p.v = p.v + (1 - p.v) * val / 5;
    else
        p.v = p.v * (val + 5) / 5;
    write_hsv(bm, x, y, p);
}

void myicon::change_contrast(BITMAP* bm, int x, int y, float rat) {
    hsv p = read_hsv(bm, x, y);
    p.v = (p.v - 0.5f) * rat + 0.5f;
    if (p.v > 1) p.v = 1;
    if (p.v < 0) p.v = 0;
    write_hsv(bm, x, y, p);
}

myicon::myicon(BITMAP* pat, const char* txt, int x, int y)
    : bm1(create_bitmap(x, y)), bm0(create_bitmap(x, y)), bmx(create_bitmap(x, y)) {
    // Random offsets: no two buttons show the same part of the pattern.
    const int left = -(rand() % 20);
    const int top = -(rand() % 15);
    tile(bm1, pat, left, top);
    tile(bmx, pat, left, top);
    // The pressed picture's grid lies one pixel right and down; starting a
    // tile earlier covers the row and column that the shift leaves bare.
    tile(bm0, pat, left + 1 - pat->w, top + 1 - pat->h);

    for (int i = 0; i < BEVEL_RINGS; i++) {
        // Raised: light top and left, dark bottom and right, fading inwards.
        for_ring_edges(bm1, i, [&](int px, int py, bool light) {
            change_value(bm1, px, py, light ? 3 - i : i - 3);
        });
        // Sunk: a shadow along the top and left only.
        const int shadow = i < BEVEL_RINGS - 1 ? -2 : -1;
        for_ring_edges(bm0, i, [&](int px, int py, bool light) {
            if (light) change_value(bm0, px, py, shadow);
        });
    }

    textout_centre_ex(bm1, font, txt, x / 2, LABEL_TOP, -1, -1);
    textout_centre_ex(bmx, font, txt, x / 2, LABEL_TOP, -1, -1);
    textout_centre_ex(bm0, font, txt, x / 2 + 1, LABEL_TOP + 1, -1, -1);

    for (int px = 0; px < x; px++)
        for (int py = 0; py < y; py++) change_contrast(bmx, px, py, 0.5f);
}

myicon::~myicon() {
    destroy_bitmap(bm1);
    destroy_bitmap(bm0);
    destroy_bitmap(bmx);
}
