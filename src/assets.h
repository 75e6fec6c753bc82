// SPDX-License-Identifier: GPL-3.0-or-later
// The asset pack "data.dat": one name for every object index, and the shape
// every object must have.  The game, the pack builder and the tests all read
// this one table, so an object can only change in one place.
#ifndef QUARVELIN_ASSETS_H
#define QUARVELIN_ASSETS_H

#include "asset_list.h"

struct BITMAP;
struct DATAFILE;
struct FONT;
struct MIDI;
struct RGB;
struct SAMPLE;

namespace asset {

enum Index {
#define QUARVELIN_ASSET_INDEX(name, kind, w, h) name,
    QUARVELIN_ASSETS(QUARVELIN_ASSET_INDEX)
#undef QUARVELIN_ASSET_INDEX
    COUNT,
    ROW_DELETE_FIRST = ROW_DELETE_1,
    RING_DELETE_FIRST = RING_DELETE_1,
};

// The picture of stone type `type` (1 to 9, see stone_type in classes.h).
constexpr Index stone_picture(int type) { return Index(STONE_RED - 1 + type); }

constexpr int ROW_DELETE_PICTURES = RING_DELETE_1 - ROW_DELETE_1;
constexpr int RING_DELETE_PICTURES = BEEP_SAMPLE - RING_DELETE_1;

// Size of the stone and deletion pictures.  Columns lie 28 pixels apart and
// cells 32 pixels apart, so a flat-topped hexagon 38 wide tiles the board.
constexpr int STONE_W = 38;
constexpr int STONE_H = 32;

enum class Kind {
    RgbaBitmap,   // 32-bit with a real alpha channel (translucent sprite)
    Bitmap32,     // 32-bit, alpha unused (blitted, or masked sprite)
    Bitmap8,      // 8-bit
    ColourFont,   // 8-bit colour font, drawn with colour -1
    Palette,
    Sample,
    Midi,
    Unused        // a small placeholder object that nothing reads
};

struct Shape {
    Index index;
    const char* name;  // the object's name inside the pack
    Kind kind;
    int w, h;          // bitmaps only
};

// The 63 objects in index order.
extern const Shape shapes[COUNT];

// The shortest game music allowed: the game loops it from beat 33 to 241.
constexpr int GAME_MUSIC_LOOP_START = 33;
constexpr int GAME_MUSIC_LOOP_END = 241;

// The datafile type (DAT_BITMAP, DAT_FONT...) an object of `kind` has; 0
// for Kind::Unused, which may be of any type.
int datafile_type_of(Kind kind);

// True when `pack` has at least COUNT objects and each of them has the kind
// and size of `shapes`.  On failure `why` (when not null) receives a short
// description of the first mismatch.
bool pack_is_complete(const DATAFILE* pack, char* why = nullptr, int why_size = 0);

// Typed views of the loaded pack `mydata`.
BITMAP* bitmap(Index index);
FONT* font(Index index);
RGB* palette(Index index);
SAMPLE* sample(Index index);
MIDI* midi(Index index);

}  // namespace asset

// The asset pack as loaded at start (main2.cpp), read through the typed
// views above.
extern DATAFILE* mydata;

#endif
