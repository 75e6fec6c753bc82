// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the game with LD_PRELOAD by the start-up tests: the X library
// makes no image, as when the memory for the window's picture cannot be had,
// so Allegro cannot open the game's window on a display that works.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

extern "C" {

XImage* XCreateImage(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int) {
    return nullptr;
}

XImage* XShmCreateImage(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int,
                        unsigned int) {
    return nullptr;
}

}
