// SPDX-License-Identifier: GPL-3.0-or-later
// The asset pack "data.dat": one name for every object index, and the shape
// every object must have.  The game, the pack builder and the tests all read
// this one table, so an object can only change in one place.
#ifndef QUARVELIN_ASSETS_H
#define QUARVELIN_ASSETS_H

struct BITMAP;
struct DATAFILE;
struct FONT;
struct MIDI;
struct RGB;
struct SAMPLE;

namespace asset {

enum Index {
    FIGURE_POSE0 = 0,        // intro figure, standing; also help page 6
    FIGURE_POSE1 = 1,        // intro figure, arms half up
    FIGURE_POSE2 = 2,        // intro figure, arms up
    ALERT_BACKGROUND = 3,    // message-box panel
    PLAY_SCREEN = 4,         // play screen: board, preview frame, counters
    COUNTER_FONT = 5,
    PLAY_PALETTE = 6,        // colours of COUNTER_FONT
    ROW_DELETE_FIRST = 7,    // eight pictures of a stone in a vanishing row
    RING_DELETE_FIRST = 15,  // four pictures of a stone in a vanishing hexagon
    BEEP_SAMPLE = 19,        // last five seconds
    STONE_BASE = 19,         // the picture of stone type k is STONE_BASE + k
    HELP_ROW = 29,           // help page 1: a row of three
    HELP_DIAGONAL_ROW = 30,  // help page 1: a row on a slant
    HELP_RING = 31,          // help page 1: a hexagon
    HELP_SPECIALS = 32,      // help page 3: the special stones
    HELP_BUILD_A = 33,       // help page 4: building a hexagon
    HELP_BUILD_B = 34,
    HELP_TITLE = 35,
    UNUSED_36 = 36,
    LEVEL_DONE_SAMPLE = 37,
    BLINK_OPEN = 38,         // intro blink pictures; 38 also help page 6
    BLINK_SHUT = 39,
    MENU_TITLE = 40,
    BUTTON_FONT = 41,        // button labels, message-box heading
    BUTTON_PALETTE = 42,
    SMALL_FONT = 43,         // key fields, help buttons
    KEY_PALETTE = 44,
    GAME_MUSIC = 45,
    UNUSED_46 = 46,
    BACKGROUND_TILE = 47,
    BUTTON_TILE = 48,
    STAGE = 49,              // intro stage; help page 6
    RING_SAMPLE = 50,
    SETTINGS_TITLE = 51,
    PREVIEW_MUSIC = 52,      // music-volume slider preview
    TEXT_FONT = 53,          // labels, message lines, help texts
    TEXT_PALETTE = 54,
    TEN_SECONDS_SAMPLE = 55,
    TICK_SAMPLE = 56,        // looped from ten seconds on
    UNUSED_57 = 57,
    INTRO_MASK = 58,         // 8-bit alpha mask of the intro reveal
    INTRO_BAND = 59,         // its top-left pixel is the intro background
    ROW_SAMPLE = 60,
    SFX_PREVIEW_SAMPLE = 61,
    LEVEL_LOST_SAMPLE = 62,
    COUNT = 63
};

constexpr int ROW_DELETE_PICTURES = 8;
constexpr int RING_DELETE_PICTURES = 4;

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

#endif
