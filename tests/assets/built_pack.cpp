// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the built pack once per test program and measures its pictures.
#include "built_pack.h"

#include <cerrno>
#include <cstdlib>

DATAFILE* built_pack() {
    // The initialiser runs once, on the first call; a null from a failed load is kept as well, so
    // later calls do not try again.
    static DATAFILE* pack = [] {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
        // With no conversion the bitmaps keep the depths they were stored in, which the depth
        // checks rely on.
        set_color_conversion(COLORCONV_NONE);
        return load_datafile(ASSET_PACK_PATH);
    }();
    return pack;
}

BITMAP* picture(int index) { return static_cast<BITMAP*>(built_pack()[index].dat); }

double luminance(int pixel) { return 0.299 * getr32(pixel) + 0.587 * getg32(pixel) + 0.114 * getb32(pixel); }

double mean_luminance(BITMAP* bmp, int x, int y, int w, int h) {
    double sum = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) sum += luminance(getpixel(bmp, i, j));
    return sum / (w * h);
}
