// SPDX-License-Identifier: GPL-3.0-or-later
// The game's processor time while nobody touches it, with the picture at
// its own size and enlarged twice: one game at a time on a private
// 1920x1080 X server, first in the main menu (the pointer parked) for 20 s,
// then in the settings for 20 s, then in level 1 with its blocks falling by
// themselves for 15 s, the factors in turn 1, 2, 1, 2 so that the
// machine's drift shows.  Left alone, level 1 is lost after about 21 s,
// when the blocks piled up in the middle column leave no room for the next:
// the level's window ends before that, and the level must still be on at
// its end.  The game's user and system time are read from /proc/<pid>/stat;
// the X server's copying is its own and not counted.  Run by hand, never by
// the tests:
//
//     build/bench/display_cpu [GAME...]
//
// measures the game this build made, or the games named, one after the
// other at each turn (two builds side by side: their readings share the
// machine's moods).
#include "player.h"

#include "harness/game.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace window_tests;

constexpr int kFactors[] = {1, 2, 1, 2};
constexpr auto kSettle = 2s;  // the screen's first drawing over before a window opens
constexpr auto kMenuWindow = 20s;
constexpr auto kSettingsWindow = 20s;
constexpr auto kLevelWindow = 15s;

// The process's user and system time, in clock ticks (fields 14 and 15 of
// /proc/<pid>/stat, counted past the parenthesised name, which may hold
// spaces).
long cpu_ticks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) throw std::runtime_error("no /proc stat for process " + std::to_string(pid));
    std::istringstream fields(stat.substr(name_end + 1));
    std::string skipped;
    for (int field = 3; field < 14; field++) fields >> skipped;
    long user = 0, system = 0;
    if (!(fields >> user >> system)) throw std::runtime_error("a strange /proc stat: " + stat);
    return user + system;
}

// The process's processor time over `window` of wall time, as a
// percentage of one core.
double busy_percent(pid_t pid, std::chrono::seconds window) {
    std::this_thread::sleep_for(kSettle);
    const long ticks_before = cpu_ticks(pid);
    const auto start = harness::Clock::now();
    std::this_thread::sleep_for(window);
    const long ticks = cpu_ticks(pid) - ticks_before;
    const std::chrono::duration<double> wall = harness::Clock::now() - start;
    return 100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / wall.count();
}

struct Reading {
    std::size_t game;  // which of the games measured
    int factor;
    double menu, settings, level;
};

// The seconds the level's time counter shows (it is drawn once the
// announcement has closed).
int level_time(const harness::Game& game) {
    const harness::Image shot = game.wait_for_screen(
        [](const harness::Image& seen) { return time_shown(seen).has_value(); }, "the level's time counter");
    return *time_shown(shot);
}

// A level lost, or paused, during the window would have been measured as a
// message box: its clock must have moved, and the log must not have
// recorded its end.
double level_busy_percent(const harness::Game& game, const harness::RunFolder& run) {
    const int time_before = level_time(game);
    const double percent = busy_percent(game.pid(), kLevelWindow);
    if (level_time(game) == time_before) throw std::runtime_error("the level's clock stood still");
    if (lines_of(run.read(kLogName)) != std::vector<std::string>{"Level 1"})
        throw std::runtime_error("level 1 ended during the measurement");
    return percent;
}

// The settings opened from the main menu, measured, and closed with Cancel.
double settings_busy_percent(const harness::Game& game) {
    click(game, menu_button(kSettings));
    game.wait_for_screen_with_pointer_parked(shows_settings, "the settings");
    const double percent = busy_percent(game.pid(), kSettingsWindow);
    click(game, kSettingsCancel);
    game.wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu, back from the settings");
    return percent;
}

Reading measure(const std::vector<std::string>& games, std::size_t which, int factor) {
    harness::XServer x(harness::Screen{1920, 1080});
    harness::RunFolder run;
    run.write(kPackName, good_pack_bytes());
    harness::LaunchOptions options;
    options.arguments = {"--scale", std::to_string(factor)};
    harness::Game game(x, run, games[which], options);
    game.set_view({factor, {0, 0}});
    to_main_menu(game, run, 2s);
    Reading reading{which, factor, busy_percent(game.pid(), kMenuWindow), 0, 0};
    reading.settings = settings_busy_percent(game);

    click(game, menu_button(kPlay));
    close_announcement_of_level_1(game);
    reading.level = level_busy_percent(game, run);

    game.close();
    const int exit_code = game.wait_for_exit();
    if (exit_code != 0) throw std::runtime_error("the game quit with exit code " + std::to_string(exit_code));
    return reading;
}

void print_reading(const Reading& r) {
    std::printf("%4zu  %6d  %6.2f  %10.2f  %7.2f  %+19.2f\n", r.game + 1, r.factor, r.menu, r.settings, r.level,
                r.settings - r.menu);
}

// The mean of the readings of one game at one factor.
Reading mean_of(const std::vector<Reading>& readings, std::size_t game, int factor) {
    Reading mean{game, factor, 0, 0, 0};
    int count = 0;
    for (const Reading& r : readings)
        if (r.game == game && r.factor == factor) {
            mean.menu += r.menu;
            mean.settings += r.settings;
            mean.level += r.level;
            count++;
        }
    mean.menu /= count;
    mean.settings /= count;
    mean.level /= count;
    return mean;
}

void print_table(const std::vector<std::string>& games, const std::vector<Reading>& readings) {
    std::printf("\n");
    for (std::size_t i = 0; i < games.size(); i++) std::printf("game %zu: %s\n", i + 1, games[i].c_str());
    std::printf("(per cent of one core, over %lld s, %lld s and %lld s)\n",
                static_cast<long long>(kMenuWindow.count()), static_cast<long long>(kSettingsWindow.count()),
                static_cast<long long>(kLevelWindow.count()));
    std::printf("game  factor  menu %%  settings %%  level %%  settings - menu\n");
    for (const Reading& r : readings) print_reading(r);
    std::printf("mean of each game at each factor:\n");
    for (std::size_t game = 0; game < games.size(); game++)
        for (int factor : {1, 2}) print_reading(mean_of(readings, game, factor));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> games(argv + 1, argv + argc);
    if (games.empty()) games.push_back(kGame);
    try {
        std::vector<Reading> readings;
        for (int factor : kFactors)
            for (std::size_t game = 0; game < games.size(); game++) {
                readings.push_back(measure(games, game, factor));
                const Reading& reading = readings.back();
                std::cout << "game " << game + 1 << ", factor " << factor << ": main menu " << reading.menu
                          << " %, settings " << reading.settings << " %, level " << reading.level << " %"
                          << std::endl;
            }
        print_table(games, readings);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "display_cpu: " << failure.what() << std::endl;
        return 1;
    }
}
