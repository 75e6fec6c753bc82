#include "classes.h"

#include "assets.h"

#include <cerrno>
#include <cstdlib>

// Program-wide state.  It lives here rather than beside main() so that the
// tests can link the game's code without its entry function.
globals g;
DATAFILE* mydata = nullptr;
cell* field = nullptr;
BITMAP* buffer = nullptr;
std::atomic<int> tcount{0};
std::atomic<int> seccount{0};
std::atomic<bool> breakdown{false};
int totscore = 0;

bool cell::flagged = false;
bool cell::flag_blacks = false;
int cell::next1 = 1;
int cell::next2 = 2;
int cell::next3 = 3;

// ---------------------------------------------------------------------------
// Geometry.  Column col has its left edge at 22 + 28 col.  The left half
// (columns 0 to 5) climbs 16 pixels a column towards the pointed top of the
// middle column; the right half mirrors it.  Cells are 32 pixels apart.

namespace {

constexpr int X0 = 22;
constexpr int Y0 = 121;
constexpr int COLUMN_STEP_X = 28;
constexpr int HALF_CELL = 16;
constexpr int CELL_STEP_Y = 32;
constexpr int MIDDLE_COLUMN = 5;

// Offsets of the six neighbours, indexed by direction.
constexpr int NEIGHBOUR_DX[6] = {0, COLUMN_STEP_X, COLUMN_STEP_X, 0, -COLUMN_STEP_X, -COLUMN_STEP_X};
constexpr int NEIGHBOUR_DY[6] = {-CELL_STEP_Y, -HALF_CELL, HALF_CELL, CELL_STEP_Y, HALF_CELL, -HALF_CELL};

BITMAP* picture(int index) { return static_cast<BITMAP*>(mydata[index].dat); }

// The cell of the board at picture position (x, y), or null.
cell* cell_at(cell* f, int x, int y) {
    if ((x - X0) % COLUMN_STEP_X != 0) return nullptr;
    const int col = (x - X0) / COLUMN_STEP_X;
    if (x < X0 || col >= FIELD_COLUMNS) return nullptr;
    const int dy = y - column_top_y(col);
    if (dy < 0 || dy % CELL_STEP_Y != 0) return nullptr;
    const int k = dy / CELL_STEP_Y;
    if (k >= column_cells(col)) return nullptr;
    return &f[column_first_index(col) + k];
}

}  // namespace

int column_cells(int col) {
    return col <= MIDDLE_COLUMN ? 10 + (col + 1) / 2 : 15 - col / 2;
}

int column_first_index(int col) {
    int index = 0;
    for (int c = 0; c < col; c++) index += column_cells(c);
    return index;
}

int column_x(int col) { return X0 + COLUMN_STEP_X * col; }

int column_top_y(int col) {
    return col <= MIDDLE_COLUMN ? Y0 - HALF_CELL * col : HALF_CELL * col - 39;
}

// ---------------------------------------------------------------------------
// The board.

void cell::create_field(cell* f) {
    int index = 0;
    for (int col = 0; col < FIELD_COLUMNS; col++) {
        for (int k = 0; k < column_cells(col); k++, index++) {
            f[index].x = column_x(col);
            f[index].y = column_top_y(col) + CELL_STEP_Y * k;
            f[index].type = STONE_NONE;
        }
    }
    for (int i = 0; i < FIELD_CELLS; i++)
        for (int d = 0; d < 6; d++)
            f[i].neighbour[d] = cell_at(f, f[i].x + NEIGHBOUR_DX[d], f[i].y + NEIGHBOUR_DY[d]);
    for (int i = 0; i < FIELD_CELLS; i++) f[i].flag = 0;
}

void cell::empty(cell* f) {
    for (int i = 0; i < FIELD_CELLS; i++) f[i].type = STONE_NONE;
}

void cell::draw(BITMAP* where) {
    if (type == STONE_NONE) return;
    int index;
    switch (flag) {
    case 0: index = asset::STONE_BASE + type; break;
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
    vsync();  // copy between two frames, so the board never tears
    blit(buffer, where, 0, 0, 0, 0, BOARD_W, BOARD_H);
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

void store_settings(const globals& s) {
    set_config_int("SOUND", "sfx_vol", s.sfx_vol);
    set_config_int("SOUND", "music_vol", s.music_vol);
    set_config_int("CONTROLS", "left_key", s.left_key);
    set_config_int("CONTROLS", "right_key", s.right_key);
    set_config_int("CONTROLS", "rotate_key", s.rotate_key);
    set_config_int("CONTROLS", "down_key", s.down_key);
}

// ---------------------------------------------------------------------------
// Menu actions.

namespace {

void show_not_implemented() {
    font = static_cast<FONT*>(mydata[asset::TEXT_FONT].dat);
    set_palette(static_cast<RGB*>(mydata[asset::TEXT_PALETTE].dat));
    alert("Not implemented yet.", "", "", "Ok", nullptr, -1, -1);
}

}  // namespace

void do_scores() { show_not_implemented(); }
void do_extras() { show_not_implemented(); }
