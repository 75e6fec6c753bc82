// SPDX-License-Identifier: GPL-3.0-or-later
// Screens the tests know pixel for pixel, drawn here with Allegro itself
// into memory the way the game draws them on its window.
#ifndef QUARVELIN_WINDOW_REFERENCE_SCREENS_H
#define QUARVELIN_WINDOW_REFERENCE_SCREENS_H

#include "harness/image.h"

namespace window_tests {

// White, with "Failed with data file!" in black in Allegro's 8x8 font,
// centred on x = 160 with its top at y = 96.
harness::Image bad_pack_screen();

}  // namespace window_tests

#endif
