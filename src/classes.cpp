// SPDX-License-Identifier: GPL-3.0-or-later
// The game's rules and state, in sections:
//   geometry        the board's columns and cells, and where each is drawn
//   the board       creating, emptying and drawing the 125 cells
//   the falling block  dealing, the preview, moves, shifts and falls
//   rows and hexagons  the two passes, the sinking stones and the rewards
//   the clocks      the timer callbacks, the close button and the focus
//   the counters    the time, stones and score boxes beside the board
//   one level       the play loop, pauses and the outcome boxes
//   a game          the sixteen levels and the game log
//   settings        reading allegro.cfg, and the entries written to it
//   menu actions    what the main menu's buttons start
#include "classes.h"

#include "assets.h"
#include "gamepad.h"
#include "menus.h"
#include "myprocs.h"
#include "sound_activity.h"
#include "wakeup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Program-wide state.  It lives here rather than beside main() so that the
// tests can link the game's code without its entry function.
globals g;
DATAFILE* mydata = nullptr;
cell* field = nullptr;
BITMAP* buffer = nullptr;
countdown tcount;
countdown seccount;
std::atomic<bool> breakdown{false};
std::atomic<int> totscore{0};

bool cell::flagged = false;
bool cell::flag_blacks = false;
int cell::next1 = 1;
int cell::next2 = 2;
int cell::next3 = 3;
int cell::rings_found = 0;

namespace {

void play_effect(int index, int volume, int pan, int frequency, int loop) {
    SAMPLE* sample = asset::sample(asset::Index(index));
    play_sample(sample, volume, pan, frequency, loop);
    sound_activity::effect_started(sample, frequency, loop != 0);
}
void stop_effect(int index) {
    stop_sample(asset::sample(asset::Index(index)));
    if (voice_of(index).loop) sound_activity::loop_stopped();
}
void show_board_on_screen(cell* f) { cell::draw_all(screen, f); }
void pause_game(int ms) { rest(ms); }

}  // namespace

const game_effects real_effects = {play_effect, stop_effect, show_board_on_screen, pause_game};
game_effects effects = real_effects;

effect_voice voice_of(int sample) {
    switch (sample) {
    // One tick and its silence, 0.7 s long: played at 0.7 times its speed
    // and looped, it ticks once a second.
    case asset::TICK_SAMPLE: return {255, 128, 700, true};
    // Half the others' volume, as the game's design has it; the pack
    // builder makes the sample itself loud enough to be heard over the
    // music at it.
    case asset::LEVEL_DONE_SAMPLE: return {127, 128, 1000, false};
    default: return {255, 128, 1000, false};
    }
}

namespace {

void play_sound(int sample) {
    const effect_voice v = voice_of(sample);
    effects.play(sample, v.volume, v.pan, v.frequency, v.loop ? 1 : 0);
}

// The game music, which start_game_music starts when its volume is heard.
bool game_music_on = false;

void stop_game_music() {
    stop_midi();
    game_music_on = false;
    sound_activity::music_playing(false);
}

void pause_game_music() {
    midi_pause();
    sound_activity::music_playing(false);
}

void resume_game_music() {
    midi_resume();
    sound_activity::music_playing(game_music_on);
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry.  The board is stored column by column from the left, each column
// from the top.  Column col has its left edge at 22 + 28 col and its cells
// 32 pixels apart; each column of the left half starts half a cell higher
// than the one before, up to the pointed top of the middle column, and the
// right half mirrors the left.

namespace {

constexpr int X0 = 22;
constexpr int COLUMN_STEP_X = 28;
constexpr int HALF_CELL = 16;
constexpr int CELL_STEP_Y = 32;
constexpr int MIDDLE_COLUMN = 5;

struct column_shape {
    int cells;  // how many cells the column has
    int top_y;  // where its top cell is drawn
};

// The left half, to the middle column; column col of the right half is
// column 2 * MIDDLE_COLUMN - col of this table.
constexpr column_shape LEFT_HALF[MIDDLE_COLUMN + 1] = {
    {10, 121}, {11, 105}, {11, 89}, {12, 73}, {12, 57}, {13, 41},
};

constexpr column_shape shape_of(int col) {
    return LEFT_HALF[col <= MIDDLE_COLUMN ? col : 2 * MIDDLE_COLUMN - col];
}

BITMAP* picture(int index) { return asset::bitmap(asset::Index(index)); }

// Row `k` of column `col`, or null when the column has no such row.
cell* cell_in(cell* f, int col, int k) {
    if (col < 0 || col >= FIELD_COLUMNS || k < 0 || k >= column_cells(col)) return nullptr;
    return &f[column_first_index(col) + k];
}

// The cell beside row k of column col in the column `side` (-1 left, +1
// right), half a cell higher (`upper`) or lower: its row counts from its own
// column's top, which lies half a cell higher or lower than col's.
cell* side_neighbour(cell* f, int col, int k, int side, bool upper) {
    const int to = col + side;
    if (to < 0 || to >= FIELD_COLUMNS) return nullptr;
    const int y = column_top_y(col) + CELL_STEP_Y * k + (upper ? -HALF_CELL : HALF_CELL);
    return cell_in(f, to, (y - column_top_y(to)) / CELL_STEP_Y);
}

}  // namespace

int column_cells(int col) { return shape_of(col).cells; }

int column_first_index(int col) {
    int index = 0;
    for (int c = 0; c < col; c++) index += column_cells(c);
    return index;
}

int column_x(int col) { return X0 + COLUMN_STEP_X * col; }

int column_top_y(int col) { return shape_of(col).top_y; }

// ---------------------------------------------------------------------------
// The board.

void cell::create_field(cell* f) {
    for (int col = 0; col < FIELD_COLUMNS; col++) {
        for (int k = 0; k < column_cells(col); k++) {
            cell& c = *cell_in(f, col, k);
            c.x = column_x(col);
            c.y = column_top_y(col) + CELL_STEP_Y * k;
            c.type = STONE_NONE;
            c.flag = 0;
            c.neighbour[DIR_UP] = cell_in(f, col, k - 1);
            c.neighbour[DIR_UPPER_RIGHT] = side_neighbour(f, col, k, +1, true);
            c.neighbour[DIR_LOWER_RIGHT] = side_neighbour(f, col, k, +1, false);
            c.neighbour[DIR_DOWN] = cell_in(f, col, k + 1);
            c.neighbour[DIR_LOWER_LEFT] = side_neighbour(f, col, k, -1, false);
            c.neighbour[DIR_UPPER_LEFT] = side_neighbour(f, col, k, -1, true);
        }
    }
}

void cell::empty(cell* f) {
    for (int i = 0; i < FIELD_CELLS; i++) f[i].type = STONE_NONE;
}

void cell::draw(BITMAP* where) {
    if (type == STONE_NONE) return;
    int index;
    switch (flag) {
    case 0: index = asset::stone_picture(type); break;
    case 1: index = asset::ROW_DELETE_FIRST + std::rand() % asset::ROW_DELETE_PICTURES; break;
    case 2: index = asset::RING_DELETE_FIRST + std::rand() % asset::RING_DELETE_PICTURES; break;
    default: return;
    }
    draw_trans_sprite(where, picture(index), x, y);
}

void compose_board(cell* f) {
    blit(picture(asset::PLAY_SCREEN), buffer, 0, 0, 0, 0, BOARD_W, BOARD_H);
    // In index order, so that a cell's picture covers the overlapping edges
    // of those before it.
    for (int i = 0; i < FIELD_CELLS; i++) f[i].draw(buffer);
}

void cell::draw_all(BITMAP* where, cell* f) {
    compose_board(f);
    wakeup::wait_for_retrace();  // copy between two frames, so the board never tears
    blit(buffer, where, 0, 0, 0, 0, BOARD_W, BOARD_H);
}

// ---------------------------------------------------------------------------
// The falling block.

namespace {

constexpr int STONE_KINDS = 9;
constexpr int PREVIEW_X = 358, PREVIEW_Y = 169, PREVIEW_W = 52, PREVIEW_H = 113;
constexpr int PREVIEW_STONE_X = 367, PREVIEW_STONE_Y = 180;

// A preview that would make a row along its own column by itself is dealt
// again: three equal stones, two equal and a rainbow, or two rainbows.
bool preview_is_acceptable(int a, int b, int c) {
    int count[STONE_KINDS + 1] = {};
    count[a]++;
    count[b]++;
    count[c]++;
    int most = 0;
    for (int n : count) most = n > most ? n : most;
    if (most == 3) return false;
    if (most == 2 && count[STONE_RAINBOW] == 1) return false;
    return count[STONE_RAINBOW] != 2;
}

void draw_preview() {
    blit(picture(asset::PLAY_SCREEN), screen, PREVIEW_X, PREVIEW_Y, PREVIEW_X, PREVIEW_Y,
         PREVIEW_W, PREVIEW_H);
    const int stones[3] = {cell::next1, cell::next2, cell::next3};
    for (int i = 0; i < 3; i++)
        draw_trans_sprite(screen, picture(asset::stone_picture(stones[i])), PREVIEW_STONE_X,
                          PREVIEW_STONE_Y + asset::STONE_H * i);
}

// Moves the block one cell into the neighbouring column, half a cell lower:
// `lower` is the direction of the new bottom cell, `upper` that of the cell
// beside the old bottom one.
int move_sideways(cell* f, int lower, int upper) {
    cell* to_bottom = f->neighbour[lower];
    if (!to_bottom || to_bottom->type != STONE_NONE) return 0;
    // The gravity of the piles keeps the two cells above it free, and the
    // board's outline guarantees that they exist.
    cell* middle = f->neighbour[DIR_UP];
    cell* top = middle->neighbour[DIR_UP];
    cell* to_middle = f->neighbour[upper];
    cell* to_top = to_middle->neighbour[DIR_UP];
    to_bottom->type = f->type;
    to_middle->type = middle->type;
    to_top->type = top->type;
    f->type = middle->type = top->type = STONE_NONE;
    return 1;
}

}  // namespace

void cell::deal_preview(int sc) {
    do {
        next1 = std::rand() % sc + 1;
        next2 = std::rand() % sc + 1;
        next3 = std::rand() % sc + 1;
    } while (!preview_is_acceptable(next1, next2, next3));
}

cell* cell::start(cell* f, int sc) {
    // The column is packed from the bottom: a free bottom spawn cell means
    // that the two above it are free too.
    if (f[SPAWN_BOTTOM].type != STONE_NONE) return nullptr;
    f[SPAWN_TOP].type = next1;
    f[SPAWN_MIDDLE].type = next2;
    f[SPAWN_BOTTOM].type = next3;
    deal_preview(sc);
    draw_preview();
    clear_keybuf();  // keys pressed for the previous block are not for this one
    return &f[SPAWN_BOTTOM];
}

int cell::move_down(cell* f) {
    cell* below = f->neighbour[DIR_DOWN];
    if (!below || below->type != STONE_NONE) return 0;
    cell* middle = f->neighbour[DIR_UP];
    cell* top = middle->neighbour[DIR_UP];
    below->type = f->type;
    f->type = middle->type;
    middle->type = top->type;
    top->type = STONE_NONE;
    return 1;
}

int cell::move_left(cell* f) { return move_sideways(f, DIR_LOWER_LEFT, DIR_UPPER_LEFT); }
int cell::move_right(cell* f) { return move_sideways(f, DIR_LOWER_RIGHT, DIR_UPPER_RIGHT); }

void cell::shift(cell* f) {
    cell* middle = f->neighbour[DIR_UP];
    cell* top = middle->neighbour[DIR_UP];
    const int swapper = f->type;
    f->type = top->type;
    top->type = middle->type;
    middle->type = swapper;
}

// ---------------------------------------------------------------------------
// Rows and hexagons.

namespace {

constexpr int MARK_NONE = 0, MARK_ROW = 1, MARK_RING = 2;
// A row to the right needs two more columns, so none starts in the last
// two: the row pass looks only left and up and down from their cells.
const int LAST_CELL_WITH_RIGHT_ROWS = column_first_index(FIELD_COLUMNS - 2) - 1;

bool fits_row(const cell* c, int type) {
    return c && (c->type == type || c->type == STONE_RAINBOW);
}

bool has_six_neighbours(const cell* c) {
    for (cell* n : c->neighbour)
        if (!n) return false;
    return true;
}

// A hexagon is addressed through its upper-left member; its centre is that
// member's lower-right neighbour, which must be an interior cell.
bool is_ring_corner(const cell* c) {
    return c->neighbour[DIR_LOWER_RIGHT] && has_six_neighbours(c->neighbour[DIR_LOWER_RIGHT]);
}

// Finishes a row or hexagon pass that marked something: the sound, the
// board with its deletion pictures, and a pause given back to the block.
void show_found(cell* f, int sample) {
    play_sound(sample);
    effects.show_board(f);
}

void pause_for_player() {
    effects.pause(PASS_PAUSE_MS);
    tcount.fetch_add(PASS_PAUSE_MS);
}

void show_collapse(cell* f) {
    effects.show_board(f);
    pause_for_player();
}

}  // namespace

void cell::set_flag(cell* f, int n) {
    for (int i = 0; i < FIELD_CELLS; i++) f[i].flag = static_cast<int8_t>(n);
}

void cell::drop_down(cell* f) {
    while (f->neighbour[DIR_UP] && f->neighbour[DIR_UP]->type != STONE_NONE) {
        f->type = f->neighbour[DIR_UP]->type;
        f = f->neighbour[DIR_UP];
    }
    f->type = STONE_NONE;
}

void cell::check_triplet(cell* f, int neighb) {
    // A row never starts with a wildcard or a black stone; a row with a
    // rainbow stone at one end is found from its other end.
    if (f->type == STONE_NONE || f->type == STONE_RAINBOW || f->type == STONE_BLACK) return;
    cell* second = f->neighbour[neighb];
    if (!fits_row(second, f->type)) return;
    cell* third = second->neighbour[neighb];
    if (!fits_row(third, f->type)) return;
    f->flag = second->flag = third->flag = MARK_ROW;
    flagged = true;
    if (f->type == STONE_WHITE && second->type == STONE_WHITE && third->type == STONE_WHITE)
        flag_blacks = true;
}

int cell::check_triplets(cell* f) {
    flag_blacks = false;
    flagged = false;
    set_flag(f, MARK_NONE);
    static const int all_directions[] = {DIR_UPPER_RIGHT, DIR_LOWER_RIGHT, DIR_DOWN,
                                         DIR_LOWER_LEFT, DIR_UPPER_LEFT, DIR_UP};
    static const int left_and_vertical[] = {DIR_UP, DIR_DOWN, DIR_LOWER_LEFT, DIR_UPPER_LEFT};
    for (int i = 0; i < FIELD_CELLS; i++) {
        if (i <= LAST_CELL_WITH_RIGHT_ROWS)
            for (int d : all_directions) check_triplet(&f[i], d);
        else
            for (int d : left_and_vertical) check_triplet(&f[i], d);
    }
    const bool found = flagged;
    if (found) {
        show_found(f, asset::ROW_SAMPLE);
        pause_for_player();
    }
    // Ascending order deletes exactly the marked stones: a deletion only
    // moves stones into cells the loop has passed, and marks stay with cells.
    int deleted = 0;
    for (int i = 0; i < FIELD_CELLS; i++) {
        if (f[i].flag == MARK_ROW || (flag_blacks && f[i].type == STONE_BLACK)) {
            deleted++;
            drop_down(&f[i]);
        }
    }
    set_flag(f, MARK_NONE);
    if (found) show_collapse(f);
    return deleted;
}

void cell::check_ring() {
    if (type == STONE_NONE) return;
    cell* upper_right = neighbour[DIR_UPPER_RIGHT];
    cell* lower_right = neighbour[DIR_LOWER_RIGHT];
    cell* down = neighbour[DIR_DOWN];
    // The other five members, clockwise from the top of the hexagon after
    // this one; plain equality: no wildcard in a hexagon.
    cell* members[5] = {upper_right, upper_right->neighbour[DIR_LOWER_RIGHT],
                        lower_right->neighbour[DIR_LOWER_RIGHT], down,
                        down->neighbour[DIR_LOWER_RIGHT]};
    for (cell* m : members)
        if (m->type != type) return;
    flag = MARK_RING;
    flagged = true;
    for (cell* m : members) m->flag = MARK_RING;
    lower_right->flag = MARK_RING;  // the centre goes too, whatever it holds
    rings_found++;
}

int cell::check_rings(cell* f) {
    flagged = false;
    rings_found = 0;
    set_flag(f, MARK_NONE);
    for (int i = 0; i < FIELD_CELLS; i++)
        if (is_ring_corner(&f[i])) f[i].check_ring();
    const bool found = flagged;
    if (found) {
        show_found(f, asset::RING_SAMPLE);
        effects.stop(asset::TEN_SECONDS_SAMPLE);
        pause_for_player();
    }
    int deleted = 0;
    for (int i = 0; i < FIELD_CELLS; i++) {
        if (f[i].flag == MARK_RING) {
            deleted++;
            drop_down(&f[i]);
        }
    }
    set_flag(f, MARK_NONE);
    if (found) show_collapse(f);
    return deleted;
}

// Every pass that deletes something is one turn.  A turn of t stones earns
// t (t - 1) points when t is above 3.  A hexagon pass credits what it
// deleted the same way -- one hexagon is 7 stones and 42 points, two that
// share their two middle stones 12 stones and 132 points -- and each
// hexagon it found adds the level's bonus seconds.
void cell::resolve(cell* f, int& stones_left, int bsp_ring) {
    for (;;) {
        int t;
        while ((t = check_rings(f)) > 0) {
            stones_left -= t;
            totscore += t * (t - 1);
            seccount.fetch_add(rings_found * bsp_ring);
        }
        t = check_triplets(f);
        if (t == 0) return;
        stones_left -= t;
        if (t > 3) totscore += t * (t - 1);
    }
}

// ---------------------------------------------------------------------------
// The clocks, and the window's close button.

namespace {

// Raised while a level is paused: the clocks then count nothing.
bool clocks_stopped = false;
// Milliseconds of the running second, so that a pause stops the seconds
// exactly where they were and they go on from there.
int ms_into_second = 0;
// Raised by the window's thread when the window loses the keyboard focus;
// the level's loop takes it down.
std::atomic<bool> focus_lost{false};

using steady = std::chrono::steady_clock;
steady::time_point (*clock_now)() = nullptr;
// Every whole millisecond up to here has been counted.
steady::time_point counted_until;

void count_down_ms(long ms) {
    if (!clocks_stopped) tcount.take_off(ms);
}

void count_second_ms(long ms) {
    if (clocks_stopped) return;
    const long into = ms_into_second + ms;
    seccount.take_off(into / 1000);
    ms_into_second = static_cast<int>(into % 1000);
}

// The whole milliseconds passed since the clocks were last looked at,
// counted as a millisecond timer would have counted them one by one.
void count_passed_time() {
    if (!clock_now) return;
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_now() - counted_until);
    if (passed.count() <= 0) return;
    counted_until += passed;
    count_down_ms(passed.count());
    count_second_ms(passed.count());
}

}  // namespace

countdown& countdown::operator=(int value) {
    count_passed_time();
    value_ = value;
    return *this;
}

int countdown::load() {
    count_passed_time();
    return value_;
}

int countdown::fetch_add(int amount) {
    count_passed_time();
    const int before = value_;
    value_ += amount;
    return before;
}

int countdown::fetch_sub(int amount) { return fetch_add(-amount); }

void my_timer() { count_down_ms(1); }

void my_second_timer() { count_second_ms(1); }

void run_clocks_on_the_monotonic_clock() { run_clocks_on(steady::now); }

void run_clocks_on(steady::time_point (*now)()) {
    clock_now = now;
    if (now) counted_until = now();
}

void stop_clocks() {
    count_passed_time();
    clocks_stopped = true;
}

void run_clocks() {
    count_passed_time();  // the time stood still is not counted
    clocks_stopped = false;
}

steady::time_point next_clock_change() {
    count_passed_time();
    if (clocks_stopped) return steady::time_point::max();
    const int below_zero_in = std::max(tcount.counted_value() + 1, 0);
    const int next_second_in = 1000 - ms_into_second;
    return counted_until + std::chrono::milliseconds(std::min(below_zero_in, next_second_in));
}

// X sends focus changes in bursts (several "out" and "in" for one change),
// so this only raises the flag; drawing and the clocks stay with the game
// thread.
void my_focus_lost() { focus_lost.store(true); }

// Called on the window's thread.  The four Esc presses close whatever
// screen is open (up to four nested dialogs); they are queued before the
// flag is raised, so that whoever sees the flag finds them waiting.
void my_total_breakdown() {
    for (int i = 0; i < 4; i++) simulate_ukeypress(27, 0);
    breakdown.store(true);
}

// ---------------------------------------------------------------------------
// The counters beside the board.

namespace {

constexpr int COUNTER_H = 46;
constexpr int COUNTER_TEXT_X = 10, COUNTER_TEXT_Y = 5;
constexpr int NEVER_SHOWN = INT_MIN;

struct counter {
    int x, y, w;
    int shown;  // the value on the screen
};

counter time_counter = {448, 203, 91, 0};
counter stones_counter = {448, 290, 91, 0};
counter score_counter = {448, 377, 162, -1};

// Draws `value` in the counter's box unless it is already there.  The box
// is composed in the corner of `buffer`, which the board always repaints
// whole, and copied to the screen in one piece.
bool show_counter(counter& c, int value) {
    if (value == c.shown) return false;
    blit(picture(asset::PLAY_SCREEN), buffer, c.x, c.y, 0, 0, c.w, COUNTER_H);
    textprintf_ex(buffer, asset::font(asset::COUNTER_FONT), COUNTER_TEXT_X,
                  COUNTER_TEXT_Y, -1, -1, "%d", value);
    blit(buffer, screen, 0, 0, c.x, c.y, c.w, COUNTER_H);
    c.shown = value;
    return true;
}

// The looped tick of the last ten seconds, started when the time counter
// shows 10; it plays on until the level ends, bonus seconds or not.
bool ticking = false;

void start_tick() {
    play_sound(asset::TICK_SAMPLE);
    ticking = true;
}

void stop_tick() {
    effects.stop(asset::TICK_SAMPLE);
    ticking = false;
}

// Draws again the values the counters last drew (the play screen under
// them has just been repainted), without the sounds of a new value.
void redraw_counters() {
    for (counter* c : {&time_counter, &stones_counter, &score_counter}) {
        const int value = c->shown;
        if (value == NEVER_SHOWN) continue;
        c->shown = NEVER_SHOWN;
        show_counter(*c, value);
    }
}

}  // namespace

void print_time() {
    const int value = seccount.load();
    if (!show_counter(time_counter, value)) return;
    if (value == 10) {
        play_sound(asset::TEN_SECONDS_SAMPLE);
        start_tick();
    }
    if (value <= 5) play_sound(asset::BEEP_SAMPLE);
}

void print_stones(int stones) { show_counter(stones_counter, stones); }

void print_score() { show_counter(score_counter, totscore); }

void forget_counters() {
    time_counter.shown = stones_counter.shown = score_counter.shown = NEVER_SHOWN;
}

// ---------------------------------------------------------------------------
// One level.

namespace {

constexpr int NORMAL_DROP_SPEED = 800;  // milliseconds between fall steps
constexpr int DROPPED_SPEED = 1;        // after the drop key: fall at once
constexpr int DROP_KEY_HEADSTART = 600;

struct level_play {
    int level, stones_left, stone_collection, bsp_ring;
    cell* f;
    int drop_speed;
    game_status status;
};

void log_line(const char* line) { myfile.line(line); }

// A key from the player.  The tests are independent, so that a scancode
// set for two actions performs both.
void handle_key(level_play& p, int tehkey) {
    if (tehkey == g.left_key) {
        tcount = p.drop_speed;  // even when the block cannot move
        if (cell::move_left(p.f)) p.f = p.f->neighbour[DIR_LOWER_LEFT];
    }
    if (tehkey == g.right_key) {
        tcount = p.drop_speed;
        if (cell::move_right(p.f)) p.f = p.f->neighbour[DIR_LOWER_RIGHT];
    }
    if (tehkey == g.rotate_key) cell::shift(p.f);
    if (tehkey == g.down_key) {
        p.drop_speed = DROPPED_SPEED;
        tcount.fetch_sub(DROP_KEY_HEADSTART);
    }
    if (tehkey == KEY_ESC) p.status = escape;
}

// The block has landed: resolve rows and hexagons, and bring the next one.
void land(level_play& p) {
    p.drop_speed = NORMAL_DROP_SPEED;
    cell::resolve(field, p.stones_left, p.bsp_ring);
    if (p.stones_left <= 0) {
        p.status = game_complete;
        p.stones_left = 0;
    }
    print_stones(p.stones_left);
    print_score();
    if (p.status == game_on) p.f = cell::start(field, p.stone_collection);
    if (!p.f) p.status = full_field;
}

void fall_step(level_play& p) {
    if (cell::move_down(p.f))
        p.f = p.f->neighbour[DIR_DOWN];
    else
        land(p);
    tcount.fetch_add(p.drop_speed);
}

bool is_game_key(int key) {
    return key == g.left_key || key == g.right_key || key == g.rotate_key || key == g.down_key;
}

// P and the Pause key pause, unless the player made them game keys.
bool is_pause_key(int key) { return !is_game_key(key) && (key == KEY_P || key == KEY_PAUSE); }

// The keys a gamepad's buttons stand for in a level: the player's.
gamepad::level_keys pad_keys() {
    int pause = 0;
    for (int key : {KEY_P, KEY_PAUSE})
        if (!pause && is_pause_key(key)) pause = key;
    return {g.left_key, g.right_key, g.rotate_key, g.down_key, pause};
}

// The whole play screen drawn again, as it was before a box covered it.
void repaint_play_screen() {
    set_palette(asset::palette(asset::PLAY_PALETTE));
    blit(picture(asset::PLAY_SCREEN), screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    redraw_counters();
    draw_preview();
    cell::draw_all(screen, field);
}

// The level stands still behind a box until the player goes on: both
// clocks stopped, the music and the tick silent, and the board hidden, so
// that a pause cannot be used to study it.  Closing the window during the
// pause ends the program as it does during play.
void pause_level() {
    stop_clocks();
    pause_game_music();
    const bool was_ticking = ticking;
    if (was_ticking) stop_tick();
    blit(picture(asset::PLAY_SCREEN), screen, 0, 0, 0, 0, BOARD_W, BOARD_H);
    myalert("Paused", "Press Ok to go on", "", "", "Ok", 0, 0);
    focus_lost.store(false);  // the rest of the burst that paused, or focus changes during the box
    if (!breakdown.load()) {
        repaint_play_screen();
        if (was_ticking) start_tick();
        resume_game_music();
    }
    run_clocks();
}

// One pass of the level's loop: at most one key, a pause, the clock, a fall
// step when the countdown has run out, and the outcome.
void play_pass(level_play& p) {
    bool moved = false;
    if (keypressed()) {
        const int key = readkey() >> 8;
        if (is_pause_key(key))
            pause_level();
        else
            handle_key(p, key);
        moved = true;
    }
    if (focus_lost.exchange(false)) pause_level();
    print_time();
    if (tcount.load() < 0) {
        fall_step(p);
        moved = true;
    }
    if (moved)
        cell::draw_all(screen, field);
    else
        wakeup::sleep_until(next_clock_change());  // a key, the window, or the clocks
    // Later outcomes win over earlier ones.
    if (seccount.load() <= 0) p.status = timeout;
    if (breakdown.load()) p.status = total_breakdown;
}

void announce(int level, int stone_collection, const char* level_text) {
    char text[256], text2[256];
    std::snprintf(text, sizeof text, "Prepare for level %d", level);
    std::snprintf(text2, sizeof text2, "%d different stones", stone_collection);
    myalert(text, text2, level_text, "", "Ok", 0, 0);
}

void completed_levels_line(char* text, size_t size, int level) {
    if (level == 2)
        std::snprintf(text, size, "You completed %d level", 1);
    else
        std::snprintf(text, size, "You completed %d levels", level - 1);
}

// The box of a lost level, and its log line.
void report_loss(int level, const char* reason) {
    char text2[256], text3[256];
    log_line(reason);
    completed_levels_line(text2, sizeof text2, level);
    std::snprintf(text3, sizeof text3, "You scored %d points", totscore.load());
    myalert(reason, text2, text3, "", "Ok", 0, 0);
}

bool report_outcome(const level_play& p, int pp_second, int lc_points) {
    char text[256], text2[256], text3[256];
    switch (p.status) {
    case game_complete: {
        play_sound(asset::LEVEL_DONE_SAMPLE);
        const int bonus = pp_second * seccount.load();
        totscore += bonus;
        std::snprintf(text, sizeof text, "Level %d completed!", p.level);
        std::snprintf(text2, sizeof text2, "Level points: %d", lc_points);
        std::snprintf(text3, sizeof text3, "Time bonus: %d", bonus);
        myalert(text, text2, text3, "", "Ok", 0, 0);
        totscore += lc_points;
        return true;
    }
    case timeout:
    case full_field:
        play_sound(asset::LEVEL_LOST_SAMPLE);
        stop_game_music();
        report_loss(p.level, p.status == timeout ? "You're out of time!" : "You got stucked!");
        return false;
    case escape:
        stop_game_music();
        log_line("Game aborted!");
        myalert("Game aborted!", "", "", "", "Ok", 0, 0);
        return false;
    default:  // the window was closed: no box, the program ends
        return false;
    }
}

}  // namespace

bool play_level(int level, int stones_left, int time_left, int stone_collection, int pp_second,
                int bsp_ring, int lc_points, const char* level_text) {
    myfile.level_begun(level);
    announce(level, stone_collection, level_text);

    cell::empty(field);
    level_play p = {level, stones_left, stone_collection, bsp_ring, nullptr,
                    NORMAL_DROP_SPEED, game_on};
    show_pointer_on(nullptr);  // a level is played with the keys alone, and the board drawn straight to the screen
    blit(asset::bitmap(asset::PLAY_SCREEN), screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    forget_counters();  // the repaint has just wiped them
    p.f = cell::start(field, stone_collection);
    tcount = NORMAL_DROP_SPEED;
    seccount = time_left;
    focus_lost.store(false);  // a focus lost in the menus or the announcement does not pause
    set_palette(asset::palette(asset::PLAY_PALETTE));
    print_score();

    {
        const gamepad::in_level pad_plays(pad_keys());
        while (p.status == game_on) play_pass(p);
    }

    print_time();
    myfile.level_points(totscore);
    stop_tick();
    return report_outcome(p, pp_second, lc_points);
}

// ---------------------------------------------------------------------------
// A game.

game_log myfile;

namespace {

struct level_row {
    int level, stones_left, time_left, stone_collection, pp_second, bsp_ring, lc_points;
    const char* level_text;
};

const level_row levels[] = {
    {1, 20, 120, 4, 100, 10, 1000, "Easy one"},
    {2, 30, 125, 5, 100, 20, 1500, ""},
    {3, 40, 130, 5, 200, 20, 2000, ""},
    {4, 50, 135, 6, 200, 30, 2500, ""},
    {5, 60, 140, 6, 300, 30, 3000, ""},
    {6, 70, 145, 7, 300, 40, 3500, "Vadevaravaz is Wild"},
    {7, 80, 150, 8, 400, 40, 4000, "What to do with blacks?"},
    {8, 90, 160, 9, 400, 50, 4500, "White pops black"},
    {9, 70, 160, 9, 500, 50, 5000, ""},
    {10, 80, 160, 9, 600, 60, 5500, ""},
    {11, 90, 160, 9, 700, 70, 6000, ""},
    {12, 100, 160, 9, 800, 80, 6500, ""},
    {13, 100, 150, 9, 900, 90, 6500, ""},
    {14, 100, 130, 9, 1000, 100, 6500, ""},
    {15, 100, 110, 9, 1500, 120, 6500, ""},
    {16, 100, 90, 9, 2000, 150, 6500, ""},
};

constexpr int QUIET_MUSIC_VOLUME = 5;  // at or below it, a game plays no music

}  // namespace

void start_game_music() {
    if (g.music_vol <= QUIET_MUSIC_VOLUME) return;
    play_looped_midi(asset::midi(asset::GAME_MUSIC), asset::GAME_MUSIC_LOOP_START, asset::GAME_MUSIC_LOOP_END);
    game_music_on = true;
    sound_activity::music_playing(true);
}

void do_game() {
    totscore = 0;
    myfile.open("games.txt");
    start_game_music();
    for (const level_row& row : levels)
        if (!play_level(row.level, row.stones_left, row.time_left, row.stone_collection,
                        row.pp_second, row.bsp_ring, row.lc_points, row.level_text))
            break;
    stop_game_music();
    myfile.end_of_game();
}

// ---------------------------------------------------------------------------
// Settings.

namespace {

constexpr int DEFAULT_VOLUME = 255;

// The value of section/key as a whole number, or `fallback` when the entry
// is missing or holds anything else.
long config_number(const char* section, const char* key, long fallback) {
    const char* text = get_config_string(section, key, nullptr);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    while (*end == ' ' || *end == '\t') end++;
    if (errno != 0 || *end != '\0') return fallback;
    return value;
}

int read_volume(const char* key) {
    const long value = config_number("SOUND", key, DEFAULT_VOLUME);
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

int read_key(const char* key, int fallback) {
    const long value = config_number("CONTROLS", key, fallback);
    return value > 0 && value < KEY_MAX ? static_cast<int>(value) : fallback;
}

}  // namespace

globals load_settings() {
    globals s;
    s.sfx_vol = read_volume("sfx_vol");
    s.music_vol = read_volume("music_vol");
    s.left_key = read_key("left_key", KEY_J);
    s.right_key = read_key("right_key", KEY_L);
    s.rotate_key = read_key("rotate_key", KEY_K);
    s.down_key = read_key("down_key", KEY_M);
    return s;
}

std::vector<settings_file::entry> settings_entries(const globals& s) {
    return {{"SOUND", "sfx_vol", std::to_string(s.sfx_vol)},
            {"SOUND", "music_vol", std::to_string(s.music_vol)},
            {"CONTROLS", "left_key", std::to_string(s.left_key)},
            {"CONTROLS", "right_key", std::to_string(s.right_key)},
            {"CONTROLS", "rotate_key", std::to_string(s.rotate_key)},
            {"CONTROLS", "down_key", std::to_string(s.down_key)}};
}

void remember_loaded_settings(const globals& loaded) {
    keep_settings("game", settings_entries(loaded), kept_as::loaded);
}

void remember_confirmed_settings(const globals& confirmed) {
    keep_settings("game", settings_entries(confirmed), kept_as::confirmed);
}

// ---------------------------------------------------------------------------
// Menu actions.

namespace {

void show_not_implemented() {
    font = asset::font(asset::TEXT_FONT);
    set_palette(asset::palette(asset::TEXT_PALETTE));
    placeholder_box("Not implemented yet.", "Ok");
}

}  // namespace

void do_settings() { settings_menu(); }
void do_help() { help_menu(); }
void do_scores() { show_not_implemented(); }
void do_extras() { show_not_implemented(); }
