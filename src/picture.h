// SPDX-License-Identifier: GPL-3.0-or-later
// The enlarged picture: a copy of Allegro's 640x480 screen, enlarged by a
// whole factor into shared memory the X server reads, and put on the
// window centred on black.  Runs with Allegro's X lock held.
#ifndef QUARVELIN_PICTURE_H
#define QUARVELIN_PICTURE_H

#include "picture_fit.h"

namespace picture {

// Makes the copy at factor 1; false where the X server or the system
// gives no shared memory for it.
bool start();
void stop();

// Enlarges one rectangle of Allegro's picture and puts it on the window:
// Allegro's redraw hook, called after every drawing on its screen.
void present(int x, int y, int w, int h);
// The whole window: black around the picture, and the picture.
void repaint_window();
// The picture laid out anew in a managed window of w x h, at the largest
// factor that fits.
void lay_out(int w, int h);

// The layout now, and the managed window's size it was made for.
const picture_fit::layout& fit();
int window_w();
int window_h();
// How many layouts were made so far: pointer positions read before the
// latest were measured against an older one.
unsigned layouts_made();

}  // namespace picture

#endif
