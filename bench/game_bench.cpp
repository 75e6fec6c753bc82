// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's work costs without the display: one redraw of a full
// board, one full resolution of a crowded board after a landing, the
// pictures of one button, and the check of the asset pack at start-up.  Waits for the retrace and the passes' pauses are
// left out (the pauses are reported as a count): they measure the clock, not
// the game.
#include "assets.h"
#include "classes.h"
#include "myprocs.h"
#include "pack_check.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

BITMAP* screen_copy = nullptr;
int pauses = 0;

void fill_every_cell(cell* f) {
    for (int i = 0; i < FIELD_CELLS; i++) f[i].type = 1 + i % 9;
}

void BM_RedrawFullBoard(benchmark::State& state) {
    std::vector<cell> board(FIELD_CELLS);
    cell::create_field(board.data());
    fill_every_cell(board.data());
    for (auto _ : state) {
        compose_board(board.data());
        blit(buffer, screen_copy, 0, 0, 0, 0, BOARD_W, BOARD_H);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawFullBoard)->Unit(benchmark::kMicrosecond);

// Boards three quarters full of stones of the nine kinds, each with a block
// landed on its highest column: most of them set off a few passes.
std::vector<std::vector<int>> crowded_boards(int count) {
    std::mt19937 random(1215);
    std::vector<std::vector<int>> boards;
    std::vector<cell> board(FIELD_CELLS);
    cell::create_field(board.data());
    for (int n = 0; n < count; n++) {
        std::vector<int> types(FIELD_CELLS, 0);
        int first = 0;
        for (int col = 0; col < FIELD_COLUMNS; col++) {
            const int cells = column_cells(col);
            const int height = cells * 3 / 4;
            for (int k = 0; k < height; k++)
                types[first + cells - 1 - k] = std::uniform_int_distribution<int>(1, 9)(random);
            first += cells;
        }
        boards.push_back(types);
    }
    return boards;
}

void BM_ResolveCrowdedBoard(benchmark::State& state) {
    std::vector<cell> board(FIELD_CELLS);
    cell::create_field(board.data());
    const auto boards = crowded_boards(64);
    size_t next = 0;
    long total_pauses = 0;
    for (auto _ : state) {
        const std::vector<int>& types = boards[next++ % boards.size()];
        for (int i = 0; i < FIELD_CELLS; i++) board[i].type = types[i];
        int stones_left = 1000;
        pauses = 0;
        cell::resolve(board.data(), stones_left, 10);
        total_pauses += pauses;
    }
    state.counters["pauses"] =
        benchmark::Counter(double(total_pauses), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveCrowdedBoard)->Unit(benchmark::kMicrosecond);

// The message box and every menu build their buttons when they open.
void BM_BuildButton(benchmark::State& state) {
    set_palette(asset::palette(asset::BUTTON_PALETTE));
    font = asset::font(asset::BUTTON_FONT);
    for (auto _ : state) {
        myicon button(asset::bitmap(asset::BUTTON_TILE), "Settings", 136, 36);
        benchmark::DoNotOptimize(button.bmx);
    }
}
BENCHMARK(BM_BuildButton)->Unit(benchmark::kMicrosecond);

// The check of data.dat the game runs at every start, before Allegro loads
// it: the file read whole and every object's body walked.
void BM_CheckPack(benchmark::State& state) {
    for (auto _ : state) {
        const bool sound = asset::pack_file_is_sound(QUARVELIN_DATA_FILE);
        if (!sound) state.SkipWithError("the built pack is refused");
        benchmark::DoNotOptimize(sound);
    }
}
BENCHMARK(BM_CheckPack)->Unit(benchmark::kMillisecond);

void no_sound(int, int, int, int, int) {}
void no_stop(int) {}
void show_without_retrace(cell* f) {
    compose_board(f);
    blit(buffer, screen_copy, 0, 0, 0, 0, BOARD_W, BOARD_H);
}
void count_pause(int) { pauses++; }

}  // namespace

int main(int argc, char** argv) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_conversion(COLORCONV_NONE);
    const char* pack = QUARVELIN_DATA_FILE;
    mydata = load_datafile(pack);
    char why[160] = "";
    if (!asset::pack_is_complete(mydata, why, sizeof why)) {
        std::fprintf(stderr, "cannot use %s: %s\n", pack, why);
        return 1;
    }
    set_color_depth(32);
    buffer = create_bitmap_ex(32, BOARD_W, BOARD_H);
    screen_copy = create_bitmap_ex(32, 640, 480);
    set_alpha_blender();
    effects = {no_sound, no_stop, show_without_retrace, count_pause};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    destroy_bitmap(screen_copy);
    destroy_bitmap(buffer);
    unload_datafile(mydata);
    return 0;
}
