// SPDX-License-Identifier: GPL-3.0-or-later
// What the game costs while nobody touches it, screen by screen, side by
// side with the floors.  For each factor (1, then 2) the game is started on
// a 1920x1080 Xvfb of its own and put on each screen in turn: the intro's
// last picture, the main menu, the settings, Allegro's "Not implemented
// yet." box, the first help page, the announcement of level 1, level 1
// with its blocks falling, and the Paused box, all with the music off; then
// a second game, with the music on, in level 1.  On each screen it lets 2 s
// pass, then reads over 15 s:
//
// - the game's processor time (per cent of one core) and its wake-ups (the
//   context switches of its threads, a second), in total and per thread:
//   main, Allegro's background thread, its timer thread, any later ones;
// - the processor time of the game's own Xvfb, which serves nobody else;
// - the same of the two floors, which run all along on X servers of their
//   own and are read over the very same 15 s: (a) floor_allegro, a bare
//   Allegro window polling with rest(1) beside a 1 ms timer, (b)
//   floor_xlib, an Xlib window asleep in XNextEvent.
//
// Left alone, level 1 is lost after about 21 s, so its reading must end
// before that: the run fails if the level's clock stood still or its end is
// in the log.  The sound goes to a file (the run folder's .asoundrc); the
// output says whether the game found that device, and what it played
// during each reading: samples a second (Allegro mixes 88,200 a second for
// a card; the null device behind the file takes them faster, so the mixing
// costs more here than it would with a card) and the loudest, 0 for
// silence.  Run by hand, never by the tests:
//
//     build/bench/display_cpu [GAME...]
//
// measures the game this build made, or the games named, each in turn at
// every factor (two builds side by side: their readings share the
// machine's moods).  About 8 minutes a game.
#include "floors.h"
#include "game_screens.h"
#include "process_usage.h"
#include "sound_watch.h"

#include "player.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace window_tests;
using bench::GameOnX;
using bench::Music;
using bench::Usage;
using bench::Watched;

constexpr int kFactors[] = {1, 2};
constexpr auto kSettle = 2s;  // the screen's first drawing over before a reading starts
constexpr auto kReading = 15s;

struct Cost {
    Usage program, x;
};

// The programs' costs over the same kReading.
std::vector<Cost> measure_together(const std::vector<Watched>& watched) {
    std::vector<bench::UsageSample> before;
    for (const Watched& w : watched) {
        before.push_back(bench::sample_usage(w.program));
        before.push_back(bench::sample_usage(w.x));
    }
    std::this_thread::sleep_for(kReading);
    std::vector<Cost> costs;
    for (std::size_t i = 0; i < watched.size(); i++)
        costs.push_back({bench::usage_between(before[2 * i], bench::sample_usage(watched[i].program)),
                         bench::usage_between(before[2 * i + 1], bench::sample_usage(watched[i].x))});
    return costs;
}

struct Reading {
    std::size_t game;
    int factor;
    std::string screen;
    Music music;
    Cost cost, floor_a, floor_b;
    double load;
    window_tests::Heard heard;
};

// One stop of a walk through the game's screens: how to get there from the
// stop before, and whether it is the level, whose reading must end while
// the level is still on.
struct Stop {
    const char* screen;
    std::function<void(const GameOnX&)> go;
    bool in_level = false;
};

// Allegro's "Not implemented yet." box comes up in one of two looks:
// usually as the window tests know it (shows_not_implemented); now and
// then, after the settings or the help, in grey lettering and without the
// focus on Ok, which they do not recognise.  Either way its white panel
// lies across the middle of the menu, and its Ok button in the panel's
// bottom middle.
constexpr Area kAlertPanelMiddle{252, 215, 134, 30};
constexpr Point kAlertOk{320, 266};

bool shows_alert_panel(const harness::Image& shot) {
    for (int y = kAlertPanelMiddle.y; y < kAlertPanelMiddle.y + kAlertPanelMiddle.h; y++)
        for (int x = kAlertPanelMiddle.x; x < kAlertPanelMiddle.x + kAlertPanelMiddle.w; x++)
            if (shot.at(x, y) != harness::kWhite) return false;
    return true;
}

void open_alert(const GameOnX& game) {
    click(game.game(), menu_button(kScores));
    const harness::Image shot = game.game().wait_for_screen_with_pointer_parked(
        [](const harness::Image& seen) { return shows_not_implemented(seen) || shows_alert_panel(seen); },
        "\"Not implemented yet.\"");
    if (!shows_not_implemented(shot)) std::printf("(Allegro's box is up in its other look)\n");
}

void close_alert(const GameOnX& game) {
    click(game.game(), kAlertOk);
    game.game().wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
}

const std::vector<Stop>& walk_with_music_off() {
    static const std::vector<Stop> walk = {
        {"intro's last picture",
         [](const GameOnX& g) { g.game().wait_for_screen(shows_intro_end, "the intro's last picture"); }},
        {"main menu", [](const GameOnX& g) { bench::to_main_menu(g); }},
        {"settings", [](const GameOnX& g) { bench::open_settings(g); }},
        {"message box",
         [](const GameOnX& g) {
             bench::leave_settings(g);
             open_alert(g);
         }},
        {"help page 1",
         [](const GameOnX& g) {
             close_alert(g);
             click(g.game(), menu_button(kHelp));
             g.game().wait_for_screen_with_pointer_parked(
                 [](const harness::Image& shot) { return shows_first_help_page(shot) && shows_end_of_help_page(shot, 1); },
                 "help page 1 drawn to its end");
         }},
        {"announcement",
         [](const GameOnX& g) {
             click(g.game(), kLeaveHelp);
             g.game().wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
             bench::open_announcement(g);
         }},
        {"level 1", [](const GameOnX& g) { bench::start_level_after_announcement(g); }, true},
        {"Paused box",
         [](const GameOnX& g) {
             g.game().press_key("p");
             wait_for_box(g.game(), kPausedBox);
         }},
    };
    return walk;
}

const std::vector<Stop>& walk_with_music_on() {
    static const std::vector<Stop> walk = {
        {"level 1",
         [](const GameOnX& g) {
             bench::to_main_menu(g);
             bench::open_announcement(g);
             bench::start_level_after_announcement(g);
         },
         true},
    };
    return walk;
}

std::string per_thread(const Usage& usage) {
    std::ostringstream text;
    text.precision(0);
    text << std::fixed;
    for (std::size_t i = 0; i < usage.thread_wakeups.size(); i++)
        text << (i ? ", " : "") << bench::thread_name(i) << " " << usage.thread_wakeups[i];
    return text.str();
}

std::string floor_cell(const Cost& floor) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f / %.0f / %.2f", floor.program.cpu_percent, floor.program.wakeups,
                  floor.x.cpu_percent);
    return text;
}

void print_reading(const Reading& r) {
    const Usage& game = r.cost.program;
    std::printf("game %zu, factor %d, %s, %s (load %.2f): %.2f %% (stat %.2f %%), %.0f wake-ups/s [%s; %zu threads%s], "
                "Xvfb %.2f %%; sound: %.0f samples/s, loudest %d\n"
                "    floors over the same %.1f s, CPU %% / wake-ups/s / Xvfb %%: (a) %s [%s]; (b) %s\n",
                r.game + 1, r.factor, r.screen.c_str(), bench::name_of(r.music), r.load, game.cpu_percent,
                game.stat_cpu_percent, game.wakeups, per_thread(game).c_str(), game.threads_after,
                game.threads_before == game.threads_after ? "" : ", other threads before", r.cost.x.cpu_percent,
                double(r.heard.samples) / game.seconds, r.heard.loudest, game.seconds, floor_cell(r.floor_a).c_str(),
                per_thread(r.floor_a.program).c_str(), floor_cell(r.floor_b).c_str());
    std::fflush(stdout);
}

// The game's walk through `stops`, each read beside the floors.
void walk(const std::vector<std::string>& games, std::size_t which, int factor, Music music,
          const std::vector<Stop>& stops, const bench::Floors& floors, std::vector<Reading>& readings) {
    GameOnX game(games[which], factor, music);
    std::printf("game %zu, factor %d, %s: %s\n", which + 1, factor, bench::name_of(music),
                game.has_sound() ? "the game opened the sound device (ALSA to a file)"
                                 : "the game found no sound device and plays silent");
    for (const Stop& stop : stops) {
        stop.go(game);
        std::this_thread::sleep_for(kSettle);
        const int level_seconds = stop.in_level ? bench::level_time(game) : 0;
        window_tests::SoundWatch sound(game.run().audio_capture());
        const double load = bench::load_average();
        const std::vector<Cost> costs = measure_together(
            {{game.game().pid(), game.x().pid()}, floors.allegro_window.watched(), floors.xlib_window.watched()});
        const window_tests::Heard heard = sound.since_start();
        if (stop.in_level) bench::check_level_still_on(game, level_seconds);
        readings.push_back({which, factor, stop.screen, music, costs[0], costs[1], costs[2], load, heard});
        print_reading(readings.back());
    }
    game.quit();
}

void print_table(const std::vector<std::string>& games, const std::vector<Reading>& readings) {
    std::printf("\n");
    for (std::size_t i = 0; i < games.size(); i++) std::printf("game %zu: %s\n", i + 1, games[i].c_str());
    std::printf("per cent of one core and wake-ups a second over %lld s; the floors over the same seconds\n\n",
                static_cast<long long>(kReading.count()));
    std::printf("| game | screen | factor | music | CPU %% | wake-ups/s | of which main, bg, timer, ... | threads | "
                "Xvfb %% | floor (a): CPU %% / wake-ups/s / Xvfb %% | floor (b) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Reading& r : readings) {
        const Usage& game = r.cost.program;
        std::printf("| %zu | %s | %d | %s | %.2f | %.0f | %s | %zu | %.2f | %s | %s |\n", r.game + 1,
                    r.screen.c_str(), r.factor, r.music == Music::kOn ? "on" : "off", game.cpu_percent, game.wakeups,
                    per_thread(game).c_str(), game.threads_after, r.cost.x.cpu_percent, floor_cell(r.floor_a).c_str(),
                    floor_cell(r.floor_b).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> games(argv + 1, argv + argc);
    if (games.empty()) games.push_back(kGame);
    try {
        std::printf("load average at the start: %.2f\n", bench::load_average());
        const bench::Floors floors;
        std::vector<Reading> readings;
        for (int factor : kFactors)
            for (std::size_t game = 0; game < games.size(); game++) {
                walk(games, game, factor, Music::kOff, walk_with_music_off(), floors, readings);
                walk(games, game, factor, Music::kOn, walk_with_music_on(), floors, readings);
            }
        print_table(games, readings);
        std::printf("\nload average at the end: %.2f\n", bench::load_average());
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "display_cpu: " << failure.what() << std::endl;
        return 1;
    }
}
