// SPDX-License-Identifier: GPL-3.0-or-later
// The index names and the table of kinds and sizes of the asset pack, and the
// checks of a loaded pack against that table.
#include "assets.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>

namespace asset {

// Both this table and the Index enum expand the same list, so shapes[i].index equals i, and a row
// added or moved there shifts the two together.
const Shape shapes[COUNT] = {
#define QUARVELIN_ASSET_SHAPE(name, kind, w, h) {name, #name, Kind::kind, w, h},
    QUARVELIN_ASSETS(QUARVELIN_ASSET_SHAPE)
#undef QUARVELIN_ASSET_SHAPE
};

namespace {

// Does nothing when the caller gave no buffer, so the checks can report without testing for one. A
// text too long for why_size is cut short but still terminated.
void say(char* why, int why_size, const char* format, ...) {
    if (!why || why_size <= 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, why_size, format, args);
    va_end(args);
}

// Stops at the first pixel whose alpha is not 0. _getpixel32 checks neither depth nor bounds, so
// the bitmap must already be known to be 32-bit.
bool has_some_alpha(BITMAP* bmp) {
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (geta32(_getpixel32(bmp, x, y)) != 0) return true;
    return false;
}

// Checks one loaded object against its expected shape.
bool object_matches(const DATAFILE& obj, const Shape& shape, char* why, int why_size) {
    // Must come before the type test: a placeholder may be of any type, while datafile_type_of
    // gives 0 for it.
    if (shape.kind == Kind::Unused) return true;
    // The casts below rely on this test. A missing data pointer is reported as a wrong kind too.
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
        // Runs after the depth check, which the pixel reads need. A Bitmap32 whose alpha is 0
        // throughout still passes.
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
    // Palette and Midi end here: for them the type and a non-null pointer are all that is checked.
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
    // Counts up to the end marker but no further than COUNT, so extra objects are accepted unread.
    // With the marker at index 60, the message says 60 objects held, 63 needed.
    int count = 0;
    while (count < COUNT && pack[count].type != DAT_END) count++;
    if (count < COUNT) {
        say(why, why_size, "the pack holds %d objects, %d are needed", count, int(COUNT));
        return false;
    }
    // Every index below COUNT is known to exist by now. The first mismatch ends the loop, so its
    // message is not overwritten.
    for (int i = 0; i < COUNT; i++)
        if (!object_matches(pack[i], shapes[i], why, why_size)) return false;
    return true;
}

// These views check nothing: mydata must be loaded and the index must name an object of the
// matching kind. The pointer still belongs to the pack, so callers must not destroy it.
BITMAP* bitmap(Index index) { return static_cast<BITMAP*>(mydata[index].dat); }
FONT* font(Index index) { return static_cast<FONT*>(mydata[index].dat); }
RGB* palette(Index index) { return static_cast<RGB*>(mydata[index].dat); }
SAMPLE* sample(Index index) { return static_cast<SAMPLE*>(mydata[index].dat); }
MIDI* midi(Index index) { return static_cast<MIDI*>(mydata[index].dat); }

}  // namespace asset
