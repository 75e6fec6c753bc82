// SPDX-License-Identifier: GPL-3.0-or-later
// Starts and quits: the game started again and again on one private X
// server and ended each time in another of the ways a player ends it, the
// background thread and the library's shutdown racing each other at every
// end.  Counts the ends that were not a clean exit 0.  Run by hand, never
// by the tests:
//
//     build/bench/start_quit [rounds]      (100 unless told)
#include "player.h"

#include "harness/game.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using namespace window_tests;

constexpr int kDefaultRounds = 100;

enum class way { escape_in_menu, close_button_in_menu, close_button_in_intro, escape_in_level, close_button_in_level };
constexpr way kWays[] = {way::escape_in_menu, way::close_button_in_menu, way::close_button_in_intro,
                         way::escape_in_level, way::close_button_in_level};
const char* const kWayNames[] = {"Esc in the main menu", "close button in the main menu",
                                 "close button in the intro", "Esc in a level, then Esc in the main menu",
                                 "close button in a level"};

// One game from its start to its end; its exit code (throws when it died
// of a signal or did not end).
int start_and_quit(const harness::XServer& x, way how) {
    harness::RunFolder run;
    run.write(kPackName, good_pack_bytes());
    harness::Game game(x, run, kGame);
    if (how == way::close_button_in_intro) {
        game.wait_until_drawn();
        game.close();
        return game.wait_for_exit();
    }
    to_main_menu(game, run, std::chrono::seconds(2));
    if (how == way::escape_in_level || how == way::close_button_in_level) {
        choose_with_keys(game, kPlay);
        close_announcement_of_level_1(game);
    }
    if (how == way::escape_in_level) {
        give_up_level(game);
        game.wait_for_screen(shows_main_menu, "the main menu after the level");
    }
    if (how == way::close_button_in_menu || how == way::close_button_in_level)
        game.close();
    else
        game.press_key("Escape");
    return game.wait_for_exit();
}

int rounds_asked(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
    if (rounds < 1) throw std::invalid_argument("usage: start_quit [rounds]");
    return rounds;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int rounds = rounds_asked(argc, argv);
        harness::XServer x;
        int unclean = 0;
        for (int round = 0; round < rounds; round++) {
            const auto how = static_cast<std::size_t>(round) % std::size(kWays);
            try {
                const int code = start_and_quit(x, kWays[how]);
                if (code != 0) {
                    unclean++;
                    std::cout << "round " << round + 1 << " (" << kWayNames[how] << "): exit code " << code
                              << std::endl;
                }
            } catch (const std::exception& failure) {
                unclean++;
                std::cout << "round " << round + 1 << " (" << kWayNames[how] << "): " << failure.what() << std::endl;
            }
        }
        std::cout << rounds << " starts and quits, " << unclean << " not ended with exit code 0" << std::endl;
        return unclean == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "start_quit: " << failure.what() << std::endl;
        return 1;
    }
}
