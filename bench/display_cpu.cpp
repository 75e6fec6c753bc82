// SPDX-License-Identifier: GPL-3.0-or-later
// The game's processor time while nobody touches it, with the picture at
// its own size and enlarged twice, on private 1920x1080 X servers, the
// factors in turn 1, 2, 1, 2 so that the machine's drift shows.  At each
// turn:
//
// - one game at a time, first in the main menu (the pointer parked) for
//   20 s, then in level 1 with its blocks falling by themselves for 15 s.
//   Left alone, level 1 is lost after about 21 s, when the blocks piled up
//   in the middle column leave no room for the next: the level's window
//   ends before that, and the level must still be on at its end;
// - the settings against the main menu: two games at once, one in each,
//   measured over the same 20 s.  An idle dialog's cost hangs on how soon
//   its 1 ms rests come back, which the machine's other work sways by
//   points from one minute to the next; measured together, both screens
//   see the same machine.
//
// The games' user and system time are read from /proc/<pid>/stat; the X
// servers' copying is their own and not counted.  Run by hand, never by
// the tests:
//
//     build/bench/display_cpu [GAME...]
//
// measures the game this build made, or the games named, each in turn at
// every turn (two builds side by side: their readings share the machine's
// moods).
#include "player.h"

#include "harness/game.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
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
constexpr auto kSideBySideWindow = 20s;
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

// The processes' processor time over `window` of wall time, each as a
// percentage of one core.
std::vector<double> busy_percents(const std::vector<pid_t>& pids, std::chrono::seconds window) {
    std::this_thread::sleep_for(kSettle);
    std::vector<long> ticks_before;
    for (pid_t pid : pids) ticks_before.push_back(cpu_ticks(pid));
    const auto start = harness::Clock::now();
    std::this_thread::sleep_for(window);
    std::vector<double> percents;
    for (std::size_t i = 0; i < pids.size(); i++) percents.push_back(double(cpu_ticks(pids[i]) - ticks_before[i]));
    const std::chrono::duration<double> wall = harness::Clock::now() - start;
    for (double& percent : percents) percent = 100.0 * percent / double(sysconf(_SC_CLK_TCK)) / wall.count();
    return percents;
}

double busy_percent(pid_t pid, std::chrono::seconds window) { return busy_percents({pid}, window)[0]; }

struct Reading {
    std::size_t game;  // which of the games measured
    int factor;
    double menu, level;
    double menu_beside, settings;  // two games at once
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

// A game started at `factor` on an X server of its own, past its intro to
// the main menu.
class running_game {
public:
    running_game(const std::string& executable, int factor) : x_(harness::Screen{1920, 1080}) {
        run_.write(kPackName, good_pack_bytes());
        harness::LaunchOptions options;
        options.arguments = {"--scale", std::to_string(factor)};
        game_ = std::make_unique<harness::Game>(x_, run_, executable, options);
        game_->set_view({factor, {0, 0}});
        to_main_menu(*game_, run_, 2s);
    }
    running_game(const running_game&) = delete;
    running_game& operator=(const running_game&) = delete;

    const harness::Game& game() const { return *game_; }
    const harness::RunFolder& run() const { return run_; }

    // Closes the game's window; the game must end well.
    void quit() {
        game_->close();
        const int exit_code = game_->wait_for_exit();
        if (exit_code != 0) throw std::runtime_error("the game quit with exit code " + std::to_string(exit_code));
    }

private:
    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::Game> game_;
};

Reading measure(const std::vector<std::string>& games, std::size_t which, int factor) {
    running_game running(games[which], factor);
    const harness::Game& game = running.game();
    Reading reading{which, factor, busy_percent(game.pid(), kMenuWindow), 0, 0, 0};
    click(game, menu_button(kPlay));
    close_announcement_of_level_1(game);
    reading.level = level_busy_percent(game, running.run());
    running.quit();
    return reading;
}

// Two games of `executable` at once, one left in the main menu and one in
// the settings, measured together: the menu's reading and the settings'.
void measure_settings_beside_menu(const std::string& executable, Reading& reading) {
    running_game in_menu(executable, reading.factor);
    running_game in_settings(executable, reading.factor);
    click(in_settings.game(), menu_button(kSettings));
    in_settings.game().wait_for_screen_with_pointer_parked(shows_settings, "the settings");
    const std::vector<double> percents =
        busy_percents({in_menu.game().pid(), in_settings.game().pid()}, kSideBySideWindow);
    reading.menu_beside = percents[0];
    reading.settings = percents[1];
    in_settings.quit();
    in_menu.quit();
}

void print_reading(const Reading& r) {
    std::printf("%4zu  %6d  %6.2f  %7.2f  %11.2f  %10.2f  %+15.2f\n", r.game + 1, r.factor, r.menu, r.level,
                r.menu_beside, r.settings, r.settings - r.menu_beside);
}

// The mean of the readings of one game at one factor.
Reading mean_of(const std::vector<Reading>& readings, std::size_t game, int factor) {
    Reading mean{game, factor, 0, 0, 0, 0};
    int count = 0;
    for (const Reading& r : readings)
        if (r.game == game && r.factor == factor) {
            mean.menu += r.menu;
            mean.level += r.level;
            mean.menu_beside += r.menu_beside;
            mean.settings += r.settings;
            count++;
        }
    for (double* value : {&mean.menu, &mean.level, &mean.menu_beside, &mean.settings}) *value /= count;
    return mean;
}

void print_table(const std::vector<std::string>& games, const std::vector<Reading>& readings) {
    std::printf("\n");
    for (std::size_t i = 0; i < games.size(); i++) std::printf("game %zu: %s\n", i + 1, games[i].c_str());
    std::printf("(per cent of one core, over %lld s, %lld s and %lld s)\n",
                static_cast<long long>(kMenuWindow.count()), static_cast<long long>(kLevelWindow.count()),
                static_cast<long long>(kSideBySideWindow.count()));
    std::printf("                          two games together:\n");
    std::printf("game  factor  menu %%  level %%  menu again %%  settings %%  settings - menu\n");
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
                Reading& reading = readings.back();
                measure_settings_beside_menu(games[game], reading);
                std::cout << "game " << game + 1 << ", factor " << factor << ": main menu " << reading.menu
                          << " %, level " << reading.level << " %; together: main menu " << reading.menu_beside
                          << " %, settings " << reading.settings << " %" << std::endl;
            }
        print_table(games, readings);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "display_cpu: " << failure.what() << std::endl;
        return 1;
    }
}
