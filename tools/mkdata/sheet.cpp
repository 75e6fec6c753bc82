// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a built pack with Allegro and lays its pictures and fonts out on one
// sheet.
#include "sheet.h"

#include "assets.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The mocks are placed by hand and must fit: the font samples reach x = 1300, and the path label
// stands 12 pixels above the bottom.
constexpr int SHEET_W = 1320, SHEET_H = 1660;

// These three casts check nothing themselves. They rely on write_contact_sheet having run
// pack_is_complete before anything is drawn.
BITMAP* bmp(DATAFILE* pack, int index) { return static_cast<BITMAP*>(pack[index].dat); }
FONT* fnt(DATAFILE* pack, int index) { return static_cast<FONT*>(pack[index].dat); }
RGB* pal(DATAFILE* pack, int index) { return static_cast<RGB*>(pack[index].dat); }

void label(BITMAP* sheet, int x, int y, const char* text) {
    // Uses Allegro's built-in font, so the caption does not depend on the fonts being shown. The
    // -1 leaves the background untouched.
    textout_ex(sheet, font, text, x, y, makecol(230, 230, 150), -1);
}

void sprite(BITMAP* sheet, DATAFILE* pack, int index, int x, int y) {
    // Makes draw_trans_sprite take each pixel's opacity from the sprite's own alpha channel. The
    // blender is global state, so it is set for each draw.
    set_alpha_blender();
    draw_trans_sprite(sheet, bmp(pack, index), x, y);
}

// Text in a colour font under its palette, as the game draws it.
void say(BITMAP* sheet, DATAFILE* pack, int font_index, int palette_index, int x, int y,
         const char* text, bool centred = false) {
    // The glyphs hold palette indices, which Allegro turns into sheet colours through the
    // currently selected palette, so this must come before drawing. Text colour -1 keeps the
    // glyphs' own colours, and background -1 is transparent.
    select_palette(pal(pack, palette_index));
    if (centred)
        textout_centre_ex(sheet, fnt(pack, font_index), text, x, y, -1, -1);
    else
        textout_ex(sheet, fnt(pack, font_index), text, x, y, -1, -1);
}

// The board cell `n` of column `col`, as src/classes.cpp places it.
void cell_position(int col, int n, int& x, int& y) {
    x = 22 + 28 * col;
    // Columns rise by 16 up to column 5 and then fall again: column 4 starts at 57, column 5 at 41
    // and column 6 at 57, so neighbours interlock by half a cell.
    y = (col <= 5 ? 121 - 16 * col : 16 * col - 39) + 32 * n;
}

// The play screen with stones on the board, a preview and counters.
void play_mock(BITMAP* sheet, DATAFILE* pack, int ox, int oy) {
    // Cells per column, 125 in all.
    static const int counts[11] = {10, 11, 11, 12, 12, 13, 12, 12, 11, 11, 10};
    blit(bmp(pack, asset::PLAY_SCREEN), sheet, 0, 0, ox, oy, 640, 480);
    for (int col = 0; col < 11; col++)
        for (int n = 0; n < counts[col]; n++) {
            // Skips the top 2 to 5 cells, depending on the column: column 0 skips 5, column 1
            // skips 5 - 3 = 2.
            if (n < 5 - (col * 7) % 4) continue;  // leave the upper part empty
            int x, y;
            cell_position(col, n, x, y);
            // Plain arithmetic instead of random numbers gives the same board on every run, so two
            // sheets can be compared. The result is 1 to 9: column 2, cell 3 gives 1 + (10 + 9 +
            // 2) % 9 = 4.
            const int type = 1 + (col * 5 + n * 3 + (col * n) % 4) % 9;
            // Two fixed cells show one frame of each deletion picture. Both lie below the emptied
            // part of their columns; otherwise they would be skipped.
            if (col == 4 && n == 8)
                sprite(sheet, pack, asset::ROW_DELETE_3, ox + x, oy + y);
            else if (col == 7 && n == 9)
                sprite(sheet, pack, asset::RING_DELETE_2, ox + x, oy + y);
            else
                sprite(sheet, pack, asset::stone_picture(type), ox + x, oy + y);
        }
    // Types 1, 4 and 7, placed on the three outlines that the play screen has in its preview well.
    for (int k = 0; k < 3; k++) sprite(sheet, pack, asset::stone_picture(1 + k * 3), ox + 367, oy + 180 + 32 * k);
    // Top-left corners of the three counter wells as right_panel draws them; the text is set in by
    // 10 and 5 pixels. Moving a well there means moving it here too.
    const struct {
        int x, y;
        const char* text;
    } counters[] = {{448, 203, "118"}, {448, 290, "42"}, {448, 377, "1234567"}};
    for (const auto& c : counters) say(sheet, pack, asset::COUNTER_FONT, asset::PLAY_PALETTE, ox + c.x + 10, oy + c.y + 5, c.text);
}

// A button as the menus draw it: the tile, a bevel, a centred label.
void button(BITMAP* sheet, DATAFILE* pack, int x, int y, int w, int h, int font_index, const char* text) {
    BITMAP* tile = bmp(pack, asset::BUTTON_TILE);
    // MIN trims the last column and row of tiles to the button: a width of 136 with 48 pixel tiles
    // is drawn as 48, 48 and 40.
    for (int ty = 0; ty < h; ty += tile->h)
        for (int tx = 0; tx < w; tx += tile->w)
            blit(tile, sheet, 0, 0, x + tx, y + ty, MIN(tile->w, w - tx), MIN(tile->h, h - ty));
    rect(sheet, x, y, x + w - 1, y + h - 1, makecol(20, 20, 30));
    // Light lines just inside the top and left of the dark outline make the button look raised.
    hline(sheet, x + 1, y + 1, x + w - 2, makecol(230, 230, 240));
    vline(sheet, x + 1, y + 1, y + h - 2, makecol(230, 230, 240));
    say(sheet, pack, font_index, asset::BUTTON_PALETTE, x + w / 2, y + 5, text, true);
}

void menu_mock(BITMAP* sheet, DATAFILE* pack, int ox, int oy) {
    // The tile at an odd offset, as the menus place it.
    BITMAP* tile = bmp(pack, asset::BACKGROUND_TILE);
    // The tiles start above and left of the mock and run past its far sides, so drawing is clipped
    // to its 640x480 area. Allegro's clip corners are inclusive, hence 639 and 479.
    set_clip_rect(sheet, ox, oy, ox + 639, oy + 479);
    for (int y = -17; y < 480; y += tile->h)
        for (int x = -23; x < 640; x += tile->w) blit(tile, sheet, 0, 0, ox + x, oy + y, tile->w, tile->h);
    // The clip belongs to the sheet and outlasts this function, so it is opened again; otherwise
    // everything drawn later outside the menu would vanish.
    set_clip_rect(sheet, 0, 0, SHEET_W - 1, SHEET_H - 1);
    sprite(sheet, pack, asset::MENU_TITLE, ox + 172, oy + 8);
    const char* labels[] = {"New game", "Settings", "Help", "Quit"};
    for (int i = 0; i < 4; i++) button(sheet, pack, ox + 40, oy + 150 + 50 * i, 136, 36, asset::BUTTON_FONT, labels[i]);
    rectfill(sheet, ox + 250, oy + 140, ox + 250 + 335, oy + 350, makecol(221, 221, 221));
    const char* lines[] = {"Drop the blocks of three stones so that", "three or more of a colour line up, or six",
                           "of a colour ring any stone. You scored", "123456 points! Keys: J, L, K, SPACE."};
    for (int i = 0; i < 4; i++) say(sheet, pack, asset::TEXT_FONT, asset::TEXT_PALETTE, ox + 258, oy + 150 + 17 * i, lines[i]);
    const char* keys[] = {"J", "SPACE", "LSHIFT", "ENTER"};
    for (int i = 0; i < 4; i++) {
        // Key boxes are 68 wide and 78 apart, which leaves 10 between them; the name is centred on
        // x + 34.
        const int x = ox + 260 + 78 * i, y = oy + 240;
        rectfill(sheet, x, y, x + 67, y + 19, makecol(221, 221, 221));
        rect(sheet, x, y, x + 67, y + 19, makecol(90, 90, 100));
        say(sheet, pack, asset::SMALL_FONT, asset::KEY_PALETTE, x + 34, y + 5, keys[i], true);
    }
    button(sheet, pack, ox + 260, oy + 280, 20, 20, asset::SMALL_FONT, "<");
    button(sheet, pack, ox + 290, oy + 280, 20, 20, asset::SMALL_FONT, ">");
    button(sheet, pack, ox + 320, oy + 280, 40, 20, asset::SMALL_FONT, "Return");
    say(sheet, pack, asset::TEXT_FONT, asset::TEXT_PALETTE, ox + 260, oy + 380, "Labels straight on the background");
}

void message_mock(BITMAP* sheet, DATAFILE* pack, int ox, int oy, const char* heading) {
    blit(bmp(pack, asset::ALERT_BACKGROUND), sheet, 0, 0, ox, oy, 256, 384);
    say(sheet, pack, asset::BUTTON_FONT, asset::BUTTON_PALETTE, ox + 128, oy + 32, heading, true);
    const char* lines[] = {"You scored 123456 points", "in 214 seconds with", "1432 stones."};
    for (int i = 0; i < 3; i++) say(sheet, pack, asset::TEXT_FONT, asset::TEXT_PALETTE, ox + 25, oy + 81 + 30 * i, lines[i]);
    // Fits the recess that message_panel paints from (54, 236) to (202, 284), with 6 pixels to
    // spare on every side.
    button(sheet, pack, ox + 60, oy + 242, 136, 36, asset::BUTTON_FONT, "Continue");
}

void intro_mock(BITMAP* sheet, DATAFILE* pack, int ox, int oy) {
    BITMAP* band = bmp(pack, asset::INTRO_BAND);
    BITMAP* mask = bmp(pack, asset::INTRO_MASK);
    PALETTE grey;
    // Allegro palette components run from 0 to 63, so the 256 mask levels are divided by 4, and
    // 255 becomes 63.
    for (int i = 0; i < 256; i++) grey[i].r = grey[i].g = grey[i].b = i >> 2;
    // The 8-bit mask is converted through the selected palette while it is copied, so the grey
    // ramp has to be in place before the blit.
    select_palette(grey);
    blit(mask, sheet, 0, 0, ox, oy, mask->w, mask->h);
    // The band's sweep: five copies a row apart over the background colour.
    const int sy = oy + mask->h + 16;
    // The band's top-left pixel serves as the background colour, so that corner must stay plain
    // background. The strip is five rows of 61 high, less one because the corners are inclusive.
    rectfill(sheet, ox, sy, ox + 700, sy + 5 * 61 - 1, getpixel(band, 0, 0));
    // Each copy sits 23 pixels further left than the one above, from 200 down to 108. draw_sprite
    // leaves out pixels of Allegro's mask colour.
    for (int row = 0; row < 5; row++) draw_sprite(sheet, band, ox + 200 - 23 * row, sy + row * 61);
}

void pictures(BITMAP* sheet, DATAFILE* pack, int ox, int oy) {
    for (int i = 0; i < 9; i++) sprite(sheet, pack, asset::stone_picture(1 + i), ox + 44 * i, oy);
    for (int i = 0; i < 8; i++) sprite(sheet, pack, asset::ROW_DELETE_FIRST + i, ox + 44 * i, oy + 40);
    for (int i = 0; i < 4; i++) sprite(sheet, pack, asset::RING_DELETE_FIRST + i, ox + 44 * i, oy + 80);
    rectfill(sheet, ox, oy + 120, ox + 400, oy + 290, makecol(221, 221, 221));
    int x = ox + 4;
    // Walks every index from HELP_ROW up to, but not including, HELP_TITLE, so only help pictures
    // may lie between them. Their widths differ, so x moves on by each one's own width plus a gap
    // of 4.
    for (int i = asset::HELP_ROW; i < asset::HELP_TITLE; i++) {
        sprite(sheet, pack, i, x, oy + 124);
        x += bmp(pack, i)->w + 4;
    }
    const int titles[] = {asset::MENU_TITLE, asset::HELP_TITLE, asset::SETTINGS_TITLE};
    for (int i = 0; i < 3; i++) sprite(sheet, pack, titles[i], ox + 410, oy + 120 * i);
    for (int pose = 0; pose < 3; pose++) {
        const int sx = ox + 720, sy = oy + 112 * pose;
        sprite(sheet, pack, asset::STAGE, sx, sy);
        sprite(sheet, pack, asset::FIGURE_POSE0 + pose, sx + 96, sy + 13);
    }
    sprite(sheet, pack, asset::BLINK_OPEN, ox + 960, oy);
    sprite(sheet, pack, asset::BLINK_SHUT, ox + 960, oy + 150);
    // The figures again without the stage, two to a row: poses 0 and 1 side by side, pose 2 below
    // the first.
    for (int pose = 0; pose < 3; pose++) sprite(sheet, pack, asset::FIGURE_POSE0 + pose, ox + 1110 + 70 * (pose % 2), oy + 100 * (pose / 2));
}

void font_samples(BITMAP* sheet, DATAFILE* pack, int ox, int oy) {
    // Every printable ASCII character from space to tilde, so a missing or badly spaced glyph
    // shows up.
    const char* ascii =
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    rectfill(sheet, ox, oy, ox + 1290, oy + 44, makecol(14, 18, 36));
    say(sheet, pack, asset::COUNTER_FONT, asset::PLAY_PALETTE, ox + 4, oy + 4, "0123456789 Time 1:05 ~{}@&");
    button(sheet, pack, ox, oy + 50, 1290, 36, asset::BUTTON_FONT, "Prepare for level 16  Level 16 completed!  You're out of time!");
    rectfill(sheet, ox, oy + 92, ox + 1290, oy + 112, makecol(221, 221, 221));
    say(sheet, pack, asset::SMALL_FONT, asset::KEY_PALETTE, ox + 4, oy + 96, ascii);
    rectfill(sheet, ox, oy + 116, ox + 1290, oy + 136, makecol(221, 221, 221));
    say(sheet, pack, asset::TEXT_FONT, asset::TEXT_PALETTE, ox + 4, oy + 119, ascii);
}

}  // namespace

// The order matters: Allegro is set up, the pack loaded and checked, and only then is anything
// drawn. Returns true only when the sheet was saved; each failure prints its cause to stderr.
bool write_contact_sheet(const std::string& pack_path, const std::string& sheet_path) {
    // SYSTEM_NONE runs Allegro without a window or display, which is enough for bitmaps in memory.
    // Passing atexit lets it clean up when the program ends.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Must precede the load: it keeps bitmaps in their stored depth, so the mask stays 8-bit and
    // the sprites keep their alpha.
    set_color_conversion(COLORCONV_NONE);
    DATAFILE* pack = load_datafile(pack_path.c_str());
    if (!pack) {
        std::fprintf(stderr, "mkdata: cannot load %s\n", pack_path.c_str());
        return false;
    }
    char why[256] = "";
    // On failure the reason is left in why, and the pack is released before returning.
    if (!asset::pack_is_complete(pack, why, sizeof why)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", pack_path.c_str(), why);
        unload_datafile(pack);
        return false;
    }
    // makecol packs colours for the current depth, so this must match the 32-bit sheet before any
    // mock calls it.
    set_color_depth(32);
    BITMAP* sheet = create_bitmap_ex(32, SHEET_W, SHEET_H);
    clear_to_color(sheet, makecol32(48, 48, 56));
    play_mock(sheet, pack, 10, 10);
    menu_mock(sheet, pack, 660, 10);
    message_mock(sheet, pack, 10, 500, "Level 16 completed!");
    message_mock(sheet, pack, 276, 500, "Prepare for level 16");
    intro_mock(sheet, pack, 540, 500);
    pictures(sheet, pack, 10, 1110);
    font_samples(sheet, pack, 10, 1490);
    label(sheet, 10, SHEET_H - 12, pack_path.c_str());
    // save_bitmap takes a palette, though a 32-bit picture has no use for one. Fetching the
    // current one gives it defined contents.
    PALETTE unused;
    get_palette(unused);
    // Allegro picks the file format from the extension of the path and returns zero on success.
    const bool saved = save_bitmap(sheet_path.c_str(), sheet, unused) == 0;
    if (!saved) std::fprintf(stderr, "mkdata: cannot save %s\n", sheet_path.c_str());
    // Runs whether or not saving worked. The sheet is ours to destroy, but the bitmaps and fonts
    // drawn on it belong to the pack and go with unload_datafile.
    destroy_bitmap(sheet);
    unload_datafile(pack);
    return saved;
}
