// SPDX-License-Identifier: GPL-3.0-or-later
// How the game's 640x480 picture reaches the player's screen: enlarged by a
// whole factor, pixel for pixel, in a window that fits the desktop or
// fullscreen (F11 or Alt+Enter), under the game's own name and icon.
// Everything the game draws stays in 640x480 coordinates.
#ifndef QUARVELIN_DISPLAY_H
#define QUARVELIN_DISPLAY_H

#include "settings_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace display {

// What the player chose: the factor (0 lets the game choose) and whether
// the game fills the screen.
struct choice {
    int scale = 0;
    bool fullscreen = false;
};

// The [display] section of the active settings file; a bad value gets
// its default with a note on the error output.  From then on the settings
// file is handed the mode to save (remember_display_mode): the file's own
// scale choice (not one made on the command line for a single run) and
// the mode the game is in, whenever it changes.
choice saved_choice();
// The [display] section's entries for `shown`, as saved_choice reads them.
std::vector<settings_file::entry> choice_entries(const choice& shown);

// The game's icon, in the layout of the _NET_WM_ICON property.
struct icon {
    const std::uint32_t* cardinals;
    std::size_t count;
};

// Gives the window the game's class and icon; call before it opens, so
// that a dock matches it to the menu entry from the moment it shows.
void name_the_window(const icon& game_icon);

// Takes over how the opened 640x480 window is shown, as `wanted` asks.
// Where enlarging cannot work, the window stays as it is and one line on
// the error output says why.  False, with nothing said, when memory is too
// short even for the enlarged picture: the game could not go on, and the
// caller ends the start with the one line that says so.
bool take_over_window(const choice& wanted);
bool is_fullscreen();
// Puts back what take_over_window changed; call before Allegro shuts down.
void give_back_window();

}  // namespace display

// Hands the display's entries for `shown` to the settings file, to be
// saved with the player's settings (keep_settings).
void remember_display_mode(const display::choice& shown);

#endif
