// The entry function: start-up, the main dispatch loop and shutdown.
#include "classes.h"
#include "assets.h"
#include "menus.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int EXIT_BAD_ASSET_PACK = 2;

// Allegro's software MIDI player, left to itself, opens its patch set at
// every play_midi to load the tune's instruments, and never closes it: a
// descriptor lost at every tune started, and the music slider starts one at
// every step it passes.  Loaded whole once, the set is never opened again
// (one descriptor held for the run); it holds only the game music's
// instruments, so this loads what the tunes would load.
void load_music_instruments() {
    if (midi_driver && midi_driver->id == MIDI_DIGMID) load_midi_patches();
}

void install_devices() {
    install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
    install_keyboard();
    install_timer();
    install_mouse();
    install_int(my_timer, 1);
    install_int(my_second_timer, 1000);
    install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, "");
    load_music_instruments();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

bool open_window() {
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        allegro_message("Error setting 640x480x32 windowed gfx mode:\n%s\n", allegro_error);
        return false;
    }
    set_window_title("Quarvelin 0.5");
    set_close_button_callback(my_total_breakdown);
    return true;
}

// Nothing past this point can run without the pack, so the message stays
// until the player presses a key or closes the window.
int report_bad_asset_pack() {
    textout_centre_ex(screen, font, "Failed with data file!", 160, 96, makecol(0, 0, 0), -1);
    readkey();
    if (mydata) unload_datafile(mydata);
    mydata = nullptr;
    store_settings(g);
    return EXIT_BAD_ASSET_PACK;
}

void dispatch(int main_com) {
    switch (main_com) {
    case 1:
        if (!breakdown.load()) do_game();
        break;
    case 2: do_settings(); break;
    case 3: do_help(); break;
    case 4: do_scores(); break;
    case 5: do_extras(); break;
    default: break;
    }
}

}  // namespace

int main(int, char**) {
    install_devices();
    if (!open_window()) return -1;
    breakdown.store(false);
    gui_mouse_focus = 0;

    set_config_file("allegro.cfg");
    g = load_settings();
    set_volume(g.sfx_vol, g.music_vol);

    set_color_conversion(COLORCONV_NONE);
    mydata = asset::pack_file_is_whole("data.dat") ? load_datafile("data.dat") : nullptr;
    clear_to_color(screen, makecol(255, 255, 255));
    if (!asset::pack_is_complete(mydata)) return report_bad_asset_pack();

    field = new cell[FIELD_CELLS];
    cell::create_field(field);
    buffer = create_bitmap(BOARD_W, BOARD_H);
    show_intro_screen();

    // The flag is tested before the menu opens too: a close during the
    // intro leaves only the flag, since the intro empties the key buffer.
    while (!breakdown.load()) {
        const int main_com = main_menu();
        if (main_com == 6) break;
        dispatch(main_com);
    }

    store_settings(g);
    destroy_bitmap(buffer);
    unload_datafile(mydata);
    return 0;
}
END_OF_MAIN()
