// The game's own dialog pieces: picture buttons and dialog procedures.
#ifndef QUARVELIN_MYPROCS_H
#define QUARVELIN_MYPROCS_H

#include "menus.h"

#include <allegro.h>

// The three pictures of a labelled picture button, made from a pattern
// tile: normal (raised bevel), pressed (sunk, label one pixel down and
// right) and disabled (contrast halved).  The label is drawn with Allegro's
// current `font` under the current palette, so select both first.
class myicon {
public:
    myicon(BITMAP* pat, const char* txt, int x, int y);
    ~myicon();
    myicon(const myicon&) = delete;
    myicon& operator=(const myicon&) = delete;

    BITMAP* bm1;  // normal
    BITMAP* bm0;  // pressed
    BITMAP* bmx;  // disabled

    // Brightens (val > 0) or darkens (val < 0) one pixel by fifths of its
    // HSV value; hue and saturation stay.
    static void change_value(BITMAP* bm, int x, int y, int val);
    // Scales one pixel's HSV value about the middle value by `rat`.
    static void change_contrast(BITMAP* bm, int x, int y, float rat);
};

#endif
