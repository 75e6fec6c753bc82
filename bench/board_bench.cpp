// How long one redraw of a full board takes: compose it in the board bitmap
// and copy that to a screen-sized bitmap (the wait for the retrace is left
// out: it measures the display, not the game).
#include "assets.h"
#include "classes.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fill_every_cell(cell* f) {
    for (int i = 0; i < FIELD_CELLS; i++) f[i].type = 1 + i % 9;
}

void BM_RedrawFullBoard(benchmark::State& state) {
    std::vector<cell> board(FIELD_CELLS);
    cell::create_field(board.data());
    fill_every_cell(board.data());
    BITMAP* target = create_bitmap_ex(32, 640, 480);
    for (auto _ : state) {
        compose_board(board.data());
        blit(buffer, target, 0, 0, 0, 0, BOARD_W, BOARD_H);
        benchmark::ClobberMemory();
    }
    destroy_bitmap(target);
}
BENCHMARK(BM_RedrawFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_conversion(COLORCONV_NONE);
    mydata = load_datafile(QUARVELIN_DATA_FILE);
    char why[160] = "";
    if (!asset::pack_is_complete(mydata, why, sizeof why)) {
        std::fprintf(stderr, "cannot use %s: %s\n", QUARVELIN_DATA_FILE, why);
        return 1;
    }
    buffer = create_bitmap_ex(32, BOARD_W, BOARD_H);
    set_alpha_blender();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    destroy_bitmap(buffer);
    unload_datafile(mydata);
    return 0;
}
