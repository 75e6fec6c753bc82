// The game's screens.
#include "menus.h"

#include "assets.h"
#include "classes.h"
#include "myprocs.h"

namespace {

// DIALOG's text fields are not const; the dialog procedures only read them.
void* text(const char* s) { return const_cast<char*>(s); }

}  // namespace

void myalert(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
             int, int) {
    set_palette(asset::palette(asset::BUTTON_PALETTE));
    font = asset::font(asset::BUTTON_FONT);
    myicon closebutt(asset::bitmap(asset::BUTTON_TILE), t5, 136, 36);
    set_palette(asset::palette(asset::TEXT_PALETTE));

    FONT* heading = asset::font(asset::BUTTON_FONT);
    FONT* body = asset::font(asset::TEXT_FONT);
    DIALOG thealert[] = {
        {d_bitmap_proc, 192, 64, 256, 384, 0, 0, 0, 0, 0, 0, asset::bitmap(asset::ALERT_BACKGROUND), nullptr, nullptr},
        {d_text_proc, 217, 96, 195, 39, -1, -1, 0, 0, 0, 0, text(t1), heading, nullptr},
        {d_text_proc, 217, 145, 195, 24, -1, -1, 0, 0, 0, 0, text(t2), body, nullptr},
        {d_text_proc, 217, 175, 195, 24, -1, -1, 0, 0, 0, 0, text(t3), body, nullptr},
        {d_text_proc, 217, 205, 195, 24, -1, -1, 0, 0, 0, 0, text(t4), body, nullptr},
        {d_icon_proc, 252, 306, 136, 36, 0, 0, '\r', D_EXIT, 0, 0, closebutt.bm1, closebutt.bm0, nullptr},
        {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    };
    popup_dialog(thealert, -1);
}

// Stand-in for the animated intro: it selects the blender the board's
// translucent stones are drawn with, and leaves no key behind.
void show_intro_screen() {
    set_alpha_blender();
    clear_keybuf();
}

// Stand-in for the main menu until it is built: Enter plays, Esc quits.
int main_menu() {
    clear_to_color(screen, makecol(0, 0, 0));
    set_palette(asset::palette(asset::TEXT_PALETTE));
    textout_centre_ex(screen, asset::font(asset::TEXT_FONT), "Enter: play    Esc: quit",
                      SCREEN_W / 2, SCREEN_H / 2, -1, -1);
    for (;;) {
        while (!keypressed()) rest(10);
        const int key = readkey() >> 8;
        if (key == KEY_ENTER) return 1;
        if (key == KEY_ESC) return 6;
    }
}
