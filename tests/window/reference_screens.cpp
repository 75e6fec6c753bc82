// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the known screens into memory bitmaps with Allegro and the built pack.
#include "reference_screens.h"

#include "harness/game.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace window_tests {

namespace {

// Memory bitmaps and the built-in font need no display.
void start_allegro_once() {
    static const bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    if (!started) throw std::runtime_error("Allegro did not start");
}

harness::Image to_image(BITMAP* bmp) {
    harness::Image image(bmp->w, bmp->h);
    for (int y = 0; y < bmp->h; y++) {
        for (int x = 0; x < bmp->w; x++) {
            const int c = getpixel(bmp, x, y);
            image.set(x, y, harness::Rgb{static_cast<std::uint8_t>(getr32(c)),
                                         static_cast<std::uint8_t>(getg32(c)),
                                         static_cast<std::uint8_t>(getb32(c))});
        }
    }
    return image;
}

}  // namespace

harness::Image bad_pack_screen() {
    start_allegro_once();
    BITMAP* bmp = create_bitmap_ex(32, harness::Game::kWidth, harness::Game::kHeight);
    clear_to_color(bmp, makecol32(255, 255, 255));
    textout_centre_ex(bmp, font, "Failed with data file!", 160, 96, makecol32(0, 0, 0), -1);
    harness::Image image = to_image(bmp);
    destroy_bitmap(bmp);
    return image;
}

}  // namespace window_tests
