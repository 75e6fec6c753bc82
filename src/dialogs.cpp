// The game's screens.
#include "menus.h"

#include "assets.h"
#include "classes.h"

// Stand-in for the animated intro: it selects the blender the board's
// translucent stones are drawn with, and leaves no key behind.
void show_intro_screen() {
    set_alpha_blender();
    clear_keybuf();
}

// Stand-in for the main menu: shows the empty board on the play screen and
// waits for Esc, which quits.
int main_menu() {
    blit(static_cast<BITMAP*>(mydata[asset::PLAY_SCREEN].dat), screen, 0, 0, 0, 0, SCREEN_W,
         SCREEN_H);
    cell::draw_all(screen, field);
    for (;;) {
        while (!keypressed()) rest(10);
        if ((readkey() >> 8) == KEY_ESC) return 6;
    }
}
