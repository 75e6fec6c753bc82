// SPDX-License-Identifier: GPL-3.0-or-later
// Solid-colour pictures, one colour per index, put in a DATAFILE built in
// memory.
#include "fake_pack.h"

#include "assets.h"
#include "classes.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Builds a DATAFILE array in memory whose bitmaps are solid colours, so that drawing code can run
// without a display. The constructor starts Allegro before it creates any bitmap, fills one entry
// per asset shape, ends the array with DAT_END and points the global mydata at it; the destructor
// frees the bitmaps and clears mydata. Screen swaps Allegro's global screen for a memory bitmap
// and puts the old one back.
void start_allegro_once() {
    static const bool started = [] {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);  // as the game's window: makecol and friends pack 32-bit colours
        set_color_conversion(COLORCONV_NONE);
        return true;
    }();
    (void)started;
}

BITMAP* solid_picture(const asset::Shape& shape) {
    const bool rgba = shape.kind == asset::Kind::RgbaBitmap;
    BITMAP* bmp = create_bitmap_ex(32, shape.w, shape.h);
    const int rgb = shape.index == asset::PLAY_SCREEN ? FakePack::BACKGROUND
                                                     : FakePack::colour_of(shape.index);
    // Alpha is 255 only for RGBA pictures, so the alpha blender draws them fully opaque.
    clear_to_color(bmp, makeacol32(getr32(rgb), getg32(rgb), getb32(rgb), rgba ? 255 : 0));
    return bmp;
}

}  // namespace

// Index 1 gives red 37, green 91 and blue 93, that is 0x255B5D.
int FakePack::colour_of(int index) {
    // Spread the indices over distinct, easily told colours.
    return ((index * 37) % 256) << 16 | ((index * 91) % 256) << 8 | ((index * 53 + 40) % 256);
}

FakePack::FakePack() : objects(asset::COUNT + 1) {
    start_allegro_once();
    for (int i = 0; i < asset::COUNT; i++) {
        const asset::Shape& shape = asset::shapes[i];
        DATAFILE& obj = objects[i];
        obj = DATAFILE{};
        if (shape.kind == asset::Kind::RgbaBitmap || shape.kind == asset::Kind::Bitmap32) {
            obj.type = DAT_BITMAP;
            obj.dat = solid_picture(shape);
        } else if (shape.kind == asset::Kind::ColourFont) {
            obj.type = DAT_FONT;
            obj.dat = font;  // Allegro's own: enough to draw digits
        } else {
            obj.type = DAT_DATA;
        }
    }
    objects[asset::COUNT] = DATAFILE{};
    objects[asset::COUNT].type = DAT_END;
    mydata = objects.data();
    set_alpha_blender();
}

FakePack::~FakePack() {
    // Only bitmaps are freed: the font entries point at Allegro's own font, which this pack does
    // not own.
    for (DATAFILE& obj : objects)
        if (obj.type == DAT_BITMAP) destroy_bitmap(static_cast<BITMAP*>(obj.dat));
    mydata = nullptr;
}

FakePack::Screen::Screen() : saved(screen) {
    screen = create_bitmap_ex(32, 640, 480);
    clear_to_color(screen, 0);
}

FakePack::Screen::~Screen() {
    destroy_bitmap(screen);
    screen = saved;
}
