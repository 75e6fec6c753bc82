// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture of the asset pack, painted from code.
#ifndef MKDATA_ART_H
#define MKDATA_ART_H

#include "image.h"

namespace art {

// Stone type 1..9 (see stone_type in src/classes.h) drawn into the box whose
// top-left is (x, y), `scale` times the board's 38x32 size.
void draw_stone(Image& img, int type, float x, float y, float scale = 1.0f);
Image stone(int type);
// A gem cut like the stones, without an emblem, filling the box (x, y, w, h).
void draw_plain_gem(Image& img, Colour base, float x, float y, float w, float h);
// The pictures of a stone vanishing in a row (frame 0..7) and in a hexagon
// (frame 0..3).
Image row_delete(int frame);
Image ring_delete(int frame);
void draw_ring_delete(Image& img, int frame, float x, float y, float scale);

// Help illustrations, by asset index HELP_ROW to HELP_BUILD_B.
Image help_picture(int index);

Image play_screen();
Image message_panel();
Image background_tile();
Image button_tile();

// Titles 296x116: decorative lettering with a translucent shadow.
Image title(const char* word);
Image logo(int w = 296, int h = 116);

// The intro: the figure (pose 0 standing, 1 arms half up, 2 arms up), its
// stage, its portrait, and the reveal of the game's name.
Image figure(int pose);
Image stage();
Image portrait(bool eyes_open);
Indexed intro_mask();
Image intro_band();

// The desktop icon, `size` pixels square, transparent around the stones.
Image game_icon(int size);

}  // namespace art

#endif
