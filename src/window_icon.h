// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window icon: the desktop menu icon's stones, rendered at build
// time by mkdata --window-icon in the sizes the top-level CMakeLists.txt
// chooses (QUARVELIN_WINDOW_ICON_SIZES) and linked into the game only, not
// into quarvelin_core, since mkdata itself links the core.
#ifndef QUARVELIN_WINDOW_ICON_H
#define QUARVELIN_WINDOW_ICON_H

#include <cstddef>
#include <cstdint>

// The game's window icon in the layout of the _NET_WM_ICON property: for each
// size, width, height, then the pixels row by row as 0xAARRGGBB (alpha not
// premultiplied).  Xlib takes format-32 property data as an array of long, so
// the numbers are copied into longs before XChangeProperty.
extern const std::uint32_t window_icon_cardinals[];
extern const std::size_t window_icon_cardinal_count;

#endif
