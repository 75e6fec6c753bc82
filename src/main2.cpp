// SPDX-License-Identifier: GPL-3.0-or-later
// The entry function: start-up, the main dispatch loop and shutdown.
#include "classes.h"
#include "allegro_x11.h"
#include "assets.h"
#include "background.h"
#include "display.h"
#include "folder_lock.h"
#include "gamepad.h"
#include "library_timers.h"
#include "memory_probe.h"
#include "menus.h"
#include "myprocs.h"
#include "options.h"
#include "pack_check.h"
#include "session_end.h"
#include "settings_file.h"
#include "sound_activity.h"
#include "wakeup.h"
#include "window_icon.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

constexpr int EXIT_BAD_ASSET_PACK = 2;
constexpr int EXIT_BAD_COMMAND_LINE = 2;
constexpr int EXIT_CANNOT_START = -1;
constexpr int EXIT_FOLDER_IN_USE = 4;
// In the working folder, beside the asset pack and the game log.
constexpr const char* kSettingsFile = "allegro.cfg";

// ---------------------------------------------------------------------------
// Why the game cannot start: one line on the error output.  Allegro's
// message box needs the very display that may be what failed, so only a
// window that cannot be opened on a working display shows one too.

// `text` on one line: its lines joined by "; ", the last newline dropped.
std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
    return text;
}

bool cannot_start(const std::string& what, const std::string& why) {
    const std::string reason = memory_is_short() ? "not enough memory (" + one_line(why) + ")" : one_line(why);
    std::fprintf(stderr, "quarvelin: cannot %s: %s\n", what.c_str(), reason.c_str());
    return false;
}

const char* allegro_error_or(const char* otherwise) { return allegro_error[0] ? allegro_error : otherwise; }

// The error output sent to a scratch file until release().  Xlib prints the
// reason an X server gives for refusing a client straight to the error
// output; caught, it goes into the game's one line instead.
class error_output_catch {
public:
    error_output_catch() {
        std::fflush(stderr);
        scratch_ = std::tmpfile();  // unnamed, outside the working folder
        if (scratch_) saved_ = dup(STDERR_FILENO);
        if (saved_ >= 0 && dup2(fileno(scratch_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~error_output_catch() { release(); }
    error_output_catch(const error_output_catch&) = delete;
    error_output_catch& operator=(const error_output_catch&) = delete;

    // Gives the error output back; returns what was written to it meanwhile.
    std::string release() {
        std::string caught;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            std::rewind(scratch_);
            char chunk[256];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, scratch_)) > 0;)
                caught.append(chunk, got);
        }
        if (scratch_) std::fclose(scratch_);
        scratch_ = nullptr;
        return caught;
    }

private:
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

// ---------------------------------------------------------------------------
// Start-up.

// The game sleeps until something happens, with a background thread of
// its own in the place of Allegro's (which wakes a thousand times a
// second): put in before Allegro starts its thread.  Another build of the
// library keeps its own thread, and the game polls as it always did.
void sleep_between_events() {
    wakeup::set_up();
    if (const char* why = allegro_x11::take_over_background())
        std::fprintf(stderr, "quarvelin: the game polls for input every millisecond: %s\n", why);
}

// What the game thread does around each sleep: what it drew sent to the X
// server, and the library's own timers out while it sleeps.
void before_sleeping() {
    allegro_x11::send_drawing();
    library_timers::take_out();
}

// On waking: the library's timers back, and what the gamepad did given
// as keys.
void after_waking() {
    library_timers::put_back();
    gamepad::give_keys();
}

void listen_once_the_thread_runs() {
    if (!background::running()) return wakeup::do_chores({nullptr, gamepad::give_keys});
    background::sound_passes_needed_when(sound_activity::sounding);
    wakeup::do_chores({before_sleeping, after_waking});
    wakeup::listen_to_the_bell();
}

// The X11 system driver is asked for by name: the game is made for an X
// desktop, and autodetection would go on to the Linux console driver after
// X failed.  Xlib sets no allegro_error when it cannot connect, so the line
// names the display itself.
bool start_allegro() {
    error_output_catch xlib_output;
    session_end::note_crash_handlers();
    sleep_between_events();
    const bool started = install_allegro(SYSTEM_XWINDOWS, &errno, atexit) == 0;
    const std::string xlib_said = xlib_output.release();
    if (started) {
        std::fputs(xlib_said.c_str(), stderr);  // warnings of a start that worked
        listen_once_the_thread_runs();
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return cannot_start("start the Allegro library", "DISPLAY is not set (the game needs an X display)");
    std::string why = std::string("no connection to the X display \"") + display + "\"";
    for (const std::string& detail : {std::string(allegro_error), xlib_said})
        if (!one_line(detail).empty()) why += ": " + detail;
    return cannot_start("start the Allegro library", why);
}

// Allegro's software MIDI player, left to itself, opens its patch set at
// every play_midi to load the tune's instruments, and never closes it: a
// descriptor lost at every tune started, and the music slider starts one at
// every step it passes.  Loaded whole once, the set is never opened again
// (one descriptor held for the run); it holds only the game music's
// instruments, so this loads what the tunes would load.
void load_music_instruments() {
    if (midi_driver && midi_driver->id == MIDI_DIGMID) load_midi_patches();
}

// ALSA prints complaints of its own on the error output when it finds no
// sound card, some 17 lines at a start; the game says in one line of its
// own that it plays silent instead.  ALSA comes in with Allegro's sound
// modules, so its handler is looked up where it is loaded, not linked.
extern "C" void drop_alsa_complaint(const char*, int, const char*, int, const char*, ...) {}

void keep_alsa_quiet() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using complaint_handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using handler_setter = int (*)(complaint_handler);
    if (auto set = reinterpret_cast<handler_setter>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(drop_alsa_complaint);
    dlclose(alsa);
}

bool plays_sound() { return digi_driver && digi_driver->id != DIGI_NONE; }

// The software MIDI player whenever its patch set is found: left to choose,
// Allegro tries a raw MIDI port first, and the music would go to whatever
// is plugged in there instead of the speakers.  Without the set the choice
// is Allegro's; without any sound the game plays on silent.
void install_sound_devices() {
    keep_alsa_quiet();
    if (install_sound(DIGI_AUTODETECT, MIDI_DIGMID, "") != 0) install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, "");
    // Allegro's reason then names voices, not the missing device.
    if (!plays_sound()) std::fputs("quarvelin: no sound device could be opened; the game plays silent\n", stderr);
    load_music_instruments();
}

// The menus need the mouse (a key field takes the focus only from a
// click) and Allegro's pauses need the timer.
bool install_devices() {
    if (install_keyboard() != 0) return cannot_start("start the keyboard", allegro_error_or("no keyboard driver"));
    if (install_timer() != 0) return cannot_start("start the timer", allegro_error_or("no timer driver"));
    if (install_mouse() < 0) return cannot_start("start the mouse", allegro_error_or("no mouse driver"));
    run_clocks_on_the_monotonic_clock();
    install_sound_devices();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

// The window opens at 640x480, the size everything is drawn at, and is
// then enlarged to fit the player's screen.
bool open_window(const display::choice& wanted) {
    set_color_depth(32);
    display::name_the_window({window_icon_cardinals, window_icon_cardinal_count});
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        const std::string why = allegro_error_or("no graphics driver");
        cannot_start("open a 640x480 window in 32-bit colour", why);
        // A player who started the game from the desktop has no terminal to
        // read that line in; the display itself works, so Allegro's message
        // box (xmessage) can say it, and the game ends once it is closed.
        allegro_message("Error setting 640x480x32 windowed gfx mode:\n%s\n", why.c_str());
        return false;
    }
    set_window_title("Quarvelin 0.5");
    set_close_button_callback(my_total_breakdown);
    set_display_switch_callback(SWITCH_OUT, my_focus_lost);
    if (!display::take_over_window(wanted))
        return cannot_start("enlarge the picture", "its shared memory cannot be had");
    return true;
}

// The enlarged window given back to Allegro before it shuts down (at exit,
// after main), whichever way main leaves.
struct window_giver {
    window_giver() = default;
    window_giver(const window_giver&) = delete;
    window_giver& operator=(const window_giver&) = delete;
    ~window_giver() { display::give_back_window(); }
};

// The board and its picture, which the game reaches through the globals
// `field` and `buffer`, kept for the whole run and given back when main
// returns, whichever way it leaves.
class board_storage {
public:
    board_storage()
        : cells_(new (std::nothrow) cell[FIELD_CELLS]), picture_(create_bitmap(BOARD_W, BOARD_H)) {
        field = cells_;
        buffer = picture_;
    }
    ~board_storage() {
        field = nullptr;
        buffer = nullptr;
        delete[] cells_;
        if (picture_) destroy_bitmap(picture_);
    }
    board_storage(const board_storage&) = delete;
    board_storage& operator=(const board_storage&) = delete;

    bool complete() const { return cells_ && picture_; }

private:
    cell* cells_;
    BITMAP* picture_;
};

// The loaded asset pack `mydata`, unloaded when main returns.
struct pack_unloader {
    pack_unloader() = default;
    pack_unloader(const pack_unloader&) = delete;
    pack_unloader& operator=(const pack_unloader&) = delete;
    ~pack_unloader() {
        if (mydata) unload_datafile(mydata);
        mydata = nullptr;
    }
};

// The asset pack at `path` when it is all the game needs, else null with the
// reason on the error output (the player sees "Failed with data file!").
// Allegro's loader only sees files the pack check has read whole.
DATAFILE* load_asset_pack(const char* path) {
    char why[200] = "";
    DATAFILE* pack = nullptr;
    if (asset::pack_file_is_sound(path, why, sizeof why)) {
        pack = load_datafile(path);
        if (!asset::pack_is_complete(pack, why, sizeof why) && pack) {
            unload_datafile(pack);
            pack = nullptr;
        }
    }
    if (!pack) std::fprintf(stderr, "quarvelin: %s: %s\n", path, why[0] ? why : "cannot be loaded");
    return pack;
}

// Nothing past this point can run without the pack, so the message stays
// until the player presses a key or closes the window.
int report_bad_asset_pack() {
    textout_centre_ex(screen, font, "Failed with data file!", 160, 96, makecol(0, 0, 0), -1);
    wakeup::read_key();
    store_all_settings();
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

// How the window is shown: as the command line asks, and for what it
// does not say, as the settings file does.
display::choice window_wanted(const command_line& asked) {
    display::choice wanted = display::saved_choice();
    if (asked.scale_given) wanted.scale = asked.scale;
    if (asked.start_mode != command_line::mode::unset)
        wanted.fullscreen = asked.start_mode == command_line::mode::fullscreen;
    return wanted;
}

// What a lost display saves: the record closed as the close
// button closes it, and the settings.
void save_everything() {
    myfile.close_record(totscore);
    store_all_settings();
}

// The game's own settings file is the active configuration before any
// device starts, since the drivers read theirs from it: otherwise Allegro
// reads a ~/.allegrorc that other games may have left, and a key the player
// sets for this game ([sound] patches, say) would count for nothing.  The
// game writes the file itself, so a start that fails leaves no file behind.
bool start_up(const command_line& asked) {
    if (!start_allegro()) return false;
    session_end::catch_signals();
    session_end::when_ending_at_once(save_everything, forget_unfinished_settings_write,
                                     settings_on_their_way_to_disk);
    session_end::watch_the_display();
    open_settings_file(kSettingsFile);
    if (!install_devices()) return false;
    session_end::pass_signals_to(my_total_breakdown);
    return open_window(window_wanted(asked));
}

std::string working_folder() {
    char here[4096];
    return getcwd(here, sizeof here) ? here : "this folder";
}

// One line and EXIT_FOLDER_IN_USE where the folder is not held for this
// game alone.
int refuse_folder(const folder_lock& lock) {
    if (lock.result() == folder_lock::outcome::in_use)
        std::fprintf(stderr, "quarvelin: another game is running in %s; it must end before this one can start\n",
                     working_folder().c_str());
    else
        std::fprintf(stderr,
                     "quarvelin: cannot keep %s for this game alone (%s), and two games in one folder would mix "
                     "their records; start the game in another folder\n",
                     working_folder().c_str(), std::strerror(lock.error()));
    return EXIT_FOLDER_IN_USE;
}

// Help, the version or a refused command line, answered before anything
// starts (no display needed); -1 when the game is to be played.  A line
// only to be checked is answered by the exit status alone.
int answer_without_playing(const command_line& asked) {
    if (asked.only_check) return asked.what == command_line::action::play ? 0 : 1;
    switch (asked.what) {
    case command_line::action::show_help:
        std::fputs(help_text().c_str(), stdout);
        return 0;
    case command_line::action::show_version:
        std::printf("%s\n", version_text().c_str());
        return 0;
    case command_line::action::refuse:
        std::fprintf(stderr, "quarvelin: %s\n%s\n", asked.complaint.c_str(), usage_line());
        return EXIT_BAD_COMMAND_LINE;
    case command_line::action::play:
        break;
    }
    for (const std::string& note : asked.notes) std::fprintf(stderr, "%s\n", note.c_str());
    return -1;
}

// The game, from start-up to shutdown.  Every way out goes past the
// destructors of what it made, before Allegro shuts down (at exit, after
// main).
int play(const command_line& asked) {
    const folder_lock only_game_here;
    if (only_game_here.result() != folder_lock::outcome::held) return refuse_folder(only_game_here);
    const window_giver window;
    if (!start_up(asked)) return EXIT_CANNOT_START;
    // The mouse is installed: from here on a tap is a click in the dialogs.
    const taps_held taps;
    const board_storage board;
    if (!board.complete()) {
        cannot_start("make the board", "not enough memory");
        return EXIT_CANNOT_START;
    }
    breakdown.store(false);
    gui_mouse_focus = 0;

    g = load_settings();
    remember_loaded_settings(g);
    gamepad::load_settings();
    gamepad::start();
    set_volume(g.sfx_vol, g.music_vol);

    set_color_conversion(COLORCONV_NONE);
    const pack_unloader pack;
    mydata = load_asset_pack("data.dat");
    clear_to_color(screen, makecol(255, 255, 255));
    if (!mydata) return report_bad_asset_pack();

    cell::create_field(field);
    show_intro_screen();

    // The flag is tested before the menu opens too: a close during the
    // intro leaves only the flag, since the intro empties the key buffer.
    while (!breakdown.load()) {
        const int main_com = main_menu();
        if (main_com == 6) break;
        dispatch(main_com);
    }

    store_all_settings();
    session_end::everything_saved();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ignore_file_size_signal();
    const command_line asked = read_command_line(argc, argv);
    if (const int answered = answer_without_playing(asked); answered >= 0) return answered;
    try {
        return session_end::final_status(play(asked));
    } catch (const std::bad_alloc&) {
        // Out of the game's own memory (the pack check, the settings, the
        // log): what was made is let go on the way here.  Allegro's own
        // shutdown at exit needs memory too and can hang without it, and
        // nothing is left for it to save.
        std::fputs("quarvelin: not enough memory to go on\n", stderr);
        _exit(EXIT_CANNOT_START & 0xFF);
    }
}
END_OF_MAIN()
