// SPDX-License-Identifier: GPL-3.0-or-later
// The board, the settings and the state shared by the whole game.
#ifndef QUARVELIN_CLASSES_H
#define QUARVELIN_CLASSES_H

#include "game_log.h"
#include "settings_file.h"

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

// Stone types held in cell::type.  A level with k different stones deals
// the types 1 to k.
enum stone_type {
    STONE_NONE = 0,
    STONE_RAINBOW = 7,  // wildcard in rows, not in hexagons
    STONE_BLACK = 8,    // never in a row; deleted by three whites in a row
    STONE_WHITE = 9
};

// Directions of cell::neighbour, clockwise from the top.
enum direction {
    DIR_UP = 0,
    DIR_UPPER_RIGHT = 1,
    DIR_LOWER_RIGHT = 2,
    DIR_DOWN = 3,
    DIR_LOWER_LEFT = 4,
    DIR_UPPER_LEFT = 5
};

constexpr int FIELD_CELLS = 125;
constexpr int FIELD_COLUMNS = 11;

// Size of the off-screen board bitmap `buffer`; it is copied to the screen
// at (0, 0), so board and screen coordinates coincide.
constexpr int BOARD_W = 348;
constexpr int BOARD_H = 466;

// One slot of the hexagonal board.  A plain record: the board is an array of
// 125 of them, and the operations on the whole board are static members that
// take the board's first cell.
class cell {
    int8_t flag;  // mark during a pass: 0 none, 1 row, 2 hexagon

public:
    cell* neighbour[6];
    int type;
    int x, y;  // top-left corner of the cell's picture

    static bool flagged;
    static bool flag_blacks;
    static int next1, next2, next3;

    // The board.
    static void create_field(cell* f);
    static void empty(cell* f);
    void draw(BITMAP* where);
    static void draw_all(BITMAP* where, cell* f);

    // The falling block, known by its bottom cell f.
    static cell* start(cell* f, int sc);
    static int move_down(cell* f);
    static int move_left(cell* f);
    static int move_right(cell* f);
    static void shift(cell* f);
    static void deal_preview(int sc);

    // Rows and hexagons.
    static int check_triplets(cell* f);
    static void check_triplet(cell* f, int neighb);
    static int check_rings(cell* f);
    void check_ring();
    static void drop_down(cell* f);
    static void set_flag(cell* f, int n);
    static void resolve(cell* f, int& stones_left, int bsp_ring);

    // Hexagons found by the last hexagon pass.
    static int rings_found;

    int mark() const { return flag; }
    void set_mark(int n) { flag = static_cast<int8_t>(n); }
};

// The spawn cells: the three top cells of the middle column.
constexpr int SPAWN_TOP = 56;
constexpr int SPAWN_MIDDLE = 57;
constexpr int SPAWN_BOTTOM = 58;

// The pause after each step of a row or hexagon pass, which lets the player
// see what vanishes; the block's fall countdown gets it back.
constexpr int PASS_PAUSE_MS = 400;

// What the passes and the counters do to the world outside the board: sounds,
// the board on the screen, pauses.  Tests replace them to run passes at once
// and to listen in; the game uses the real ones.
struct game_effects {
    void (*play)(int index, int volume, int pan, int frequency, int loop);
    void (*stop)(int index);
    void (*show_board)(cell* f);
    void (*pause)(int ms);
};
extern game_effects effects;
extern const game_effects real_effects;

// How the game plays a sound effect: play_sample's volume, pan and
// frequency (per mille of the sample's own rate), and whether it loops.
// Kept in one place so that the sound test plays each effect as the game
// does.
struct effect_voice {
    int volume;
    int pan;
    int frequency;
    bool loop;
};
effect_voice voice_of(int sample);

// The level's two clocks: the falling block's countdown `tcount` in
// milliseconds and the seconds left `seccount`.  They count play time: the
// monotonic clock, less the time a pause stood them still.  Nothing counts
// them in the background; whoever reads or changes one first counts the
// milliseconds that have passed since the clocks were last looked at, so
// each reads exactly as if a timer had taken one millisecond off every
// millisecond.  The game thread alone touches them.
class countdown {
public:
    countdown& operator=(int value);
    int load();
    int fetch_add(int amount);
    int fetch_sub(int amount);
    // Used by the counting itself, which has already looked at the clock.
    void take_off(long amount) { value_ -= static_cast<int>(amount); }
    int counted_value() const { return value_; }

private:
    int value_ = 0;
};

// One millisecond of each clock: the falling block's countdown, and the
// seconds (counted in milliseconds, so that a pause stops them exactly).
// Both stand still while a level is paused.
void my_timer();
void my_second_timer();
// From now on the clocks follow the monotonic clock (at start-up; until
// then, as in the tests, only my_timer and my_second_timer move them), or
// the clock `now` (null: none, the clocks stand still).
void run_clocks_on_the_monotonic_clock();
void run_clocks_on(std::chrono::steady_clock::time_point (*now)());
// Stops both clocks where they are (a pause), and lets them run on.
void stop_clocks();
void run_clocks();
// The moment, on the steady clock, at which one of the clocks will next
// show another value: the countdown below zero, or the next second.
std::chrono::steady_clock::time_point next_clock_change();
// The window's close-button callback, and the callback for the window
// losing the keyboard focus, which pauses a running level.
void my_total_breakdown();
void my_focus_lost();

// The three counters beside the board.  Each is redrawn only when its value
// has changed since it was last drawn.
void print_time();
void print_stones(int stones);
void print_score();
// Forgets the values the counters last drew, so that each is drawn afresh
// on its next call (the play screen under them has just been repainted).
void forget_counters();

// Paints the background and every cell into `buffer` (the first half of
// cell::draw_all, which then copies `buffer` to the screen).
void compose_board(cell* f);

// Geometry of the board, as create_field lays it out.
int column_cells(int col);        // number of cells in column col
int column_first_index(int col);  // index of the top cell of column col
int column_x(int col);
int column_top_y(int col);

// The user settings, kept in "allegro.cfg" (settings_file.h).
struct globals {
    int sfx_vol;
    int music_vol;
    int left_key;
    int right_key;
    int rotate_key;
    int down_key;
};

// Reads the six settings from the current configuration file.  A value that
// is missing or not a whole number gets its default; a volume outside 0..255
// is clamped; a key code that is no Allegro scancode gets its default, so a
// damaged file can neither crash the game nor leave it without a key.
globals load_settings();
// The six settings as the entries of the settings file that
// load_settings reads.
std::vector<settings_file::entry> settings_entries(const globals& settings);
// Hands the six settings to the settings file to save (keep_settings): as
// loaded at start, or as the player confirmed them with Ok.
void remember_loaded_settings(const globals& loaded);
void remember_confirmed_settings(const globals& confirmed);

// One level, from its announcement to its result box; true only when the
// player collected all its stones.
bool play_level(int level, int stones_left, int time_left, int stone_collection, int pp_second,
                int bsp_ring, int lc_points, const char* level_text);

// Starts the game's music, looped, unless the music volume is 5 or less.
void start_game_music();

// One game: the sixteen levels in order, until one is not completed.
void do_game();

// The game log "games.txt", open while a game runs.
extern game_log myfile;

// Menu actions of the main dispatch loop.
void do_settings();
void do_help();
void do_scores();
void do_extras();

enum game_status { game_on, game_complete, timeout, full_field, total_breakdown, escape };

extern globals g;
extern cell* field;
extern BITMAP* buffer;
extern countdown tcount;
extern countdown seccount;
extern std::atomic<bool> breakdown;
// Read by the thread that finds the X display gone, to close the record.
extern std::atomic<int> totscore;

#endif
