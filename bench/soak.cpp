// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: one game process on a private X server plays game after game
// (the main menu, Play, Enter on the announcement, a few blocks dropped,
// Esc, Ok on the "Game aborted!" box, back at the main menu), and the
// game's resident memory and open files are counted after the first game
// and at the end: what a game leaves behind shows as growth.  Run by hand,
// never by the tests:
//
//     build/bench/soak [games]      (200 games unless told)
#include "player.h"

#include "harness/game.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using harness::Image;
using namespace window_tests;

constexpr int kDefaultGames = 200;
constexpr int kReportEvery = 20;

// VmRSS of /proc/<pid>/status, in kB.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    throw std::runtime_error("no VmRSS for process " + std::to_string(pid));
}

// Where the game's blocks are dropped: one to each side of the middle
// column and one into it, so that the middle column keeps room for the
// next block to fall for seconds before it lands.
const std::vector<std::string> kDrops[] = {{kLeftKey, kLeftKey, kDropKey}, {kRightKey, kRightKey, kDropKey}, {kDropKey}};

// The board under a block that has just entered the middle column (its top
// stone at most two cells down) when it differs from `before`: the stones
// of every cell but the block's.
std::optional<Stones> landed_under_a_new_block(const Image& shot, const std::optional<Stones>& before) {
    const BoardPicture board = read_board(shot);
    if (!board.readable()) return std::nullopt;
    const int entry = first_cell_of_column(kMiddleColumn);
    int top = entry;
    while (top < entry + 2 && board.cells[top] == 0) top++;
    Stones landed = board.cells;
    for (int k = 0; k < 3; k++) {
        if (landed[top + k] == 0) return std::nullopt;
        landed[top + k] = 0;
    }
    if (before && landed == *before) return std::nullopt;
    return landed;
}

// How many files the process has open: a leak of descriptors shows here.
long open_files(pid_t pid) {
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

std::unique_ptr<harness::Game> started_game(const harness::XServer& x, const harness::RunFolder& run) {
    run.write(kPackName, good_pack_bytes());
    return std::make_unique<harness::Game>(x, run, kGame);
}

class Soak {
public:
    Soak() : game_(started_game(x_, run_)) { to_main_menu(*game_, run_, 2s); }

    pid_t pid() const { return game_->pid(); }

    // From the main menu back to it, with the keyboard alone.
    void play_one_game() {
        choose_with_keys(*game_, kPlay);
        close_announcement_of_level_1(*game_);
        drop_blocks();
        give_up_level(*game_);
        game_->wait_for_screen(shows_main_menu, "the main menu after a game");
    }

    int quit() {
        game_->press_key("Escape");
        return game_->wait_for_exit();
    }

private:
    // Each block is dropped once it is seen at the entry, and the next one
    // is waited for: the game forgets the keys pressed for a block when the
    // next one enters, so Esc is pressed while the last one falls.
    void drop_blocks() const {
        std::optional<Stones> landed;
        const std::size_t drops = std::size(kDrops);
        for (std::size_t block = 0; block <= drops; block++) {
            game_->wait_for_screen(
                [&](const Image& shot) {
                    const std::optional<Stones> seen = landed_under_a_new_block(shot, landed);
                    if (seen) landed = seen;
                    return seen.has_value();
                },
                "block " + std::to_string(block + 1) + " entering");
            if (block < drops) game_->press_keys(kDrops[block]);
        }
    }

    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::Game> game_;
};

int games_asked(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : kDefaultGames;
    if (games < 2) throw std::invalid_argument("usage: soak [games], at least 2");
    return games;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int games = games_asked(argc, argv);
        Soak soak;
        soak.play_one_game();
        const long first = resident_kb(soak.pid());
        const long first_files = open_files(soak.pid());
        std::cout << "after game 1: " << first << " kB resident, " << first_files << " files open" << std::endl;
        for (int game = 2; game <= games; game++) {
            soak.play_one_game();
            if (game % kReportEvery == 0)
                std::cout << "after game " << game << ": " << resident_kb(soak.pid()) << " kB resident, "
                          << open_files(soak.pid()) << " files open" << std::endl;
        }
        const long last = resident_kb(soak.pid());
        const long last_files = open_files(soak.pid());
        std::cout << "after game " << games << ": " << last << " kB resident, " << last_files << " files open\n"
                  << "growth over " << games - 1 << " games: " << last - first << " kB, " << last_files - first_files
                  << " files" << std::endl;
        const int exit_code = soak.quit();
        std::cout << "the game quit with exit code " << exit_code << std::endl;
        return exit_code == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "soak: " << failure.what() << std::endl;
        return 1;
    }
}
