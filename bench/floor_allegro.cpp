// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of an Allegro 4 game that waits as the game does today: the
// library, keyboard, mouse and timer installed, a 640x480x32 window, one
// 1 ms timer counting, and a loop that polls with rest(1).  Nothing else:
// what it costs idle is what the library and that way of waiting cost.
// display_cpu runs it beside the game; it runs until its window is closed
// or it is killed.
#include <allegro.h>

#include <cstdio>

namespace {

volatile int ticks = 0;
volatile int close_asked = 0;

void count_tick() { ticks = ticks + 1; }
END_OF_FUNCTION(count_tick)

void ask_to_close() { close_asked = 1; }

}  // namespace

int main() {
    if (allegro_init() != 0 || install_keyboard() != 0 || install_mouse() < 0 || install_timer() != 0) {
        std::fprintf(stderr, "floor_allegro: cannot start Allegro: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "floor_allegro: no 640x480x32 window: %s\n", allegro_error);
        return 1;
    }
    set_window_title("floor a");
    set_close_button_callback(ask_to_close);
    LOCK_VARIABLE(ticks);
    LOCK_FUNCTION(count_tick);
    install_int(count_tick, 1);
    clear_to_color(screen, makecol(0, 0, 96));
    while (!close_asked) rest(1);
    return 0;
}
END_OF_MAIN()
