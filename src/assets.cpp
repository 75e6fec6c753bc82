// SPDX-License-Identifier: GPL-3.0-or-later
// The index names and the table of kinds and sizes of the asset pack, and the
// checks of a loaded pack against that table.
#include "assets.h"

#include "classes.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>

namespace asset {

const Shape shapes[COUNT] = {
    {FIGURE_POSE0, "FIGURE_POSE0", Kind::RgbaBitmap, 65, 94},
    {FIGURE_POSE1, "FIGURE_POSE1", Kind::RgbaBitmap, 65, 94},
    {FIGURE_POSE2, "FIGURE_POSE2", Kind::RgbaBitmap, 65, 94},
    {ALERT_BACKGROUND, "ALERT_BACKGROUND", Kind::Bitmap32, 256, 384},
    {PLAY_SCREEN, "PLAY_SCREEN", Kind::Bitmap32, 640, 480},
    {COUNTER_FONT, "COUNTER_FONT", Kind::ColourFont, 0, 0},
    {PLAY_PALETTE, "PLAY_PALETTE", Kind::Palette, 0, 0},
    {Index(7), "ROW_DELETE_1", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(8), "ROW_DELETE_2", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(9), "ROW_DELETE_3", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(10), "ROW_DELETE_4", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(11), "ROW_DELETE_5", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(12), "ROW_DELETE_6", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(13), "ROW_DELETE_7", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(14), "ROW_DELETE_8", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(15), "RING_DELETE_1", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(16), "RING_DELETE_2", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(17), "RING_DELETE_3", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(18), "RING_DELETE_4", Kind::RgbaBitmap, STONE_W, STONE_H},
    {BEEP_SAMPLE, "BEEP_SAMPLE", Kind::Sample, 0, 0},
    {Index(20), "STONE_RED", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(21), "STONE_GREEN", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(22), "STONE_BLUE", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(23), "STONE_YELLOW", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(24), "STONE_PURPLE", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(25), "STONE_CYAN", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(26), "STONE_RAINBOW", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(27), "STONE_BLACK", Kind::RgbaBitmap, STONE_W, STONE_H},
    {Index(28), "STONE_WHITE", Kind::RgbaBitmap, STONE_W, STONE_H},
    {HELP_ROW, "HELP_ROW", Kind::RgbaBitmap, 64, 89},
    {HELP_DIAGONAL_ROW, "HELP_DIAGONAL_ROW", Kind::RgbaBitmap, 49, 137},
    {HELP_RING, "HELP_RING", Kind::RgbaBitmap, 65, 101},
    {HELP_SPECIALS, "HELP_SPECIALS", Kind::RgbaBitmap, 67, 98},
    {HELP_BUILD_A, "HELP_BUILD_A", Kind::RgbaBitmap, 67, 159},
    {HELP_BUILD_B, "HELP_BUILD_B", Kind::RgbaBitmap, 67, 159},
    {HELP_TITLE, "HELP_TITLE", Kind::RgbaBitmap, 296, 116},
    {UNUSED_36, "UNUSED_36", Kind::Unused, 0, 0},
    {LEVEL_DONE_SAMPLE, "LEVEL_DONE_SAMPLE", Kind::Sample, 0, 0},
    {BLINK_OPEN, "BLINK_OPEN", Kind::RgbaBitmap, 140, 140},
    {BLINK_SHUT, "BLINK_SHUT", Kind::RgbaBitmap, 140, 140},
    {MENU_TITLE, "MENU_TITLE", Kind::RgbaBitmap, 296, 116},
    {BUTTON_FONT, "BUTTON_FONT", Kind::ColourFont, 0, 0},
    {BUTTON_PALETTE, "BUTTON_PALETTE", Kind::Palette, 0, 0},
    {SMALL_FONT, "SMALL_FONT", Kind::ColourFont, 0, 0},
    {KEY_PALETTE, "KEY_PALETTE", Kind::Palette, 0, 0},
    {GAME_MUSIC, "GAME_MUSIC", Kind::Midi, 0, 0},
    {UNUSED_46, "UNUSED_46", Kind::Unused, 0, 0},
    {BACKGROUND_TILE, "BACKGROUND_TILE", Kind::Bitmap32, 64, 64},
    {BUTTON_TILE, "BUTTON_TILE", Kind::Bitmap32, 48, 48},
    {STAGE, "STAGE", Kind::RgbaBitmap, 231, 107},
    {RING_SAMPLE, "RING_SAMPLE", Kind::Sample, 0, 0},
    {SETTINGS_TITLE, "SETTINGS_TITLE", Kind::RgbaBitmap, 296, 116},
    {PREVIEW_MUSIC, "PREVIEW_MUSIC", Kind::Midi, 0, 0},
    {TEXT_FONT, "TEXT_FONT", Kind::ColourFont, 0, 0},
    {TEXT_PALETTE, "TEXT_PALETTE", Kind::Palette, 0, 0},
    {TEN_SECONDS_SAMPLE, "TEN_SECONDS_SAMPLE", Kind::Sample, 0, 0},
    {TICK_SAMPLE, "TICK_SAMPLE", Kind::Sample, 0, 0},
    {UNUSED_57, "UNUSED_57", Kind::Unused, 0, 0},
    {INTRO_MASK, "INTRO_MASK", Kind::Bitmap8, 535, 273},
    {INTRO_BAND, "INTRO_BAND", Kind::Bitmap32, 400, 61},
    {ROW_SAMPLE, "ROW_SAMPLE", Kind::Sample, 0, 0},
    {SFX_PREVIEW_SAMPLE, "SFX_PREVIEW_SAMPLE", Kind::Sample, 0, 0},
    {LEVEL_LOST_SAMPLE, "LEVEL_LOST_SAMPLE", Kind::Sample, 0, 0},
};

namespace {

void say(char* why, int why_size, const char* format, ...) {
    if (!why || why_size <= 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, why_size, format, args);
    va_end(args);
}

bool has_some_alpha(BITMAP* bmp) {
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (geta32(_getpixel32(bmp, x, y)) != 0) return true;
    return false;
}

// Checks one loaded object against its expected shape.
bool object_matches(const DATAFILE& obj, const Shape& shape, char* why, int why_size) {
    if (shape.kind == Kind::Unused) return true;
    if (obj.type != datafile_type_of(shape.kind) || !obj.dat) {
        say(why, why_size, "object %d (%s) has the wrong kind", shape.index, shape.name);
        return false;
    }
    switch (shape.kind) {
    case Kind::RgbaBitmap:
    case Kind::Bitmap32:
    case Kind::Bitmap8: {
        BITMAP* bmp = static_cast<BITMAP*>(obj.dat);
        const int depth = shape.kind == Kind::Bitmap8 ? 8 : 32;
        if (bitmap_color_depth(bmp) != depth || bmp->w != shape.w || bmp->h != shape.h) {
            say(why, why_size, "object %d (%s) is %dx%d at %d bits, not %dx%d at %d bits",
                shape.index, shape.name, bmp->w, bmp->h, bitmap_color_depth(bmp), shape.w,
                shape.h, depth);
            return false;
        }
        if (shape.kind == Kind::RgbaBitmap && !has_some_alpha(bmp)) {
            say(why, why_size, "object %d (%s) has no alpha channel", shape.index, shape.name);
            return false;
        }
        return true;
    }
    case Kind::ColourFont:
        if (!is_color_font(static_cast<FONT*>(obj.dat))) {
            say(why, why_size, "object %d (%s) is not a colour font", shape.index, shape.name);
            return false;
        }
        return true;
    case Kind::Sample:
        if (static_cast<SAMPLE*>(obj.dat)->len == 0) {
            say(why, why_size, "object %d (%s) is an empty sample", shape.index, shape.name);
            return false;
        }
        return true;
    default:
        return true;
    }
}

}  // namespace

int datafile_type_of(Kind kind) {
    switch (kind) {
    case Kind::RgbaBitmap:
    case Kind::Bitmap32:
    case Kind::Bitmap8: return DAT_BITMAP;
    case Kind::ColourFont: return DAT_FONT;
    case Kind::Palette: return DAT_PALETTE;
    case Kind::Sample: return DAT_SAMPLE;
    case Kind::Midi: return DAT_MIDI;
    case Kind::Unused: break;
    }
    return 0;
}

bool pack_is_complete(const DATAFILE* pack, char* why, int why_size) {
    if (!pack) {
        say(why, why_size, "no asset pack");
        return false;
    }
    int count = 0;
    while (count < COUNT && pack[count].type != DAT_END) count++;
    if (count < COUNT) {
        say(why, why_size, "the pack holds %d objects, %d are needed", count, int(COUNT));
        return false;
    }
    for (int i = 0; i < COUNT; i++)
        if (!object_matches(pack[i], shapes[i], why, why_size)) return false;
    return true;
}

BITMAP* bitmap(Index index) { return static_cast<BITMAP*>(mydata[index].dat); }
FONT* font(Index index) { return static_cast<FONT*>(mydata[index].dat); }
RGB* palette(Index index) { return static_cast<RGB*>(mydata[index].dat); }
SAMPLE* sample(Index index) { return static_cast<SAMPLE*>(mydata[index].dat); }
MIDI* midi(Index index) { return static_cast<MIDI*>(mydata[index].dat); }

}  // namespace asset
