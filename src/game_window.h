// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window on the desktop: its name and icon, its size and place
// on the monitor it opens on, fullscreen (asked of the window manager
// where one offers it, else done by the window itself), a window manager
// coming or going, and the window kept whole on its monitor.  Runs with
// Allegro's X lock held.
#ifndef QUARVELIN_GAME_WINDOW_H
#define QUARVELIN_GAME_WINDOW_H

#include <cstddef>
#include <cstdint>

namespace game_window {

// Gives the window the game's class and icon (the icon in the layout of
// the _NET_WM_ICON property).
void name_and_icon(const std::uint32_t* icon_cardinals, std::size_t icon_count);

// Shows the window at `factor` (0: the largest that fits its monitor) in
// the middle of the monitor holding the pointer, else the primary one,
// then fullscreen if asked.  `mode_changed` is called whenever the window
// enters or leaves fullscreen.
void open(int factor, bool fullscreen, void (*mode_changed)());
bool is_fullscreen();
// F11 or Alt+Enter.
void toggle_fullscreen();

// What the window manager did, carried out once Xlib has read it.
void window_manager_answered();      // the window was configured
void follow_the_window_manager();    // a window manager came or went
// Looks whether a window just placed shows whole on its monitor; call on
// every input pass.
void keep_on_its_monitor();

}  // namespace game_window

#endif
