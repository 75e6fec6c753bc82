// SPDX-License-Identifier: GPL-3.0-or-later
// The signal stress run: game after game on a private X server, each in a
// folder holding an earlier record and settings, is ended by a signal
// (SIGTERM as at logout, SIGHUP, SIGINT, SIGQUIT or SIGUSR1, drawn at
// random) at a random moment of level 1 while its blocks are moved and
// dropped.  Every game must end with 128 + the signal and leave its folder
// whole: the earlier record byte for byte, its own record closed, the
// settings as they were.  Run by hand, never by the tests:
//
//     build/bench/signal_stress [rounds]      (100 unless told)
#include "player.h"

#include "harness/config_file.h"
#include "harness/game.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace window_tests;

constexpr int kDefaultRounds = 100;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1};
const std::string kEarlierRecord = "Level 1\nPoints at end: 12\nGame aborted!\nEnd of game!\n\n";
const std::string kSettingsAsConfirmed = "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n";

// A record the close button would leave: every "Level N" followed by its
// "Points at end", and "End of game!" and the empty line last.
bool is_closed_record(const std::vector<std::string>& lines) {
    if (lines.size() < 2 || lines[lines.size() - 2] != "End of game!" || !lines.back().empty()) return false;
    bool level_open = false;
    for (const std::string& line : lines) {
        if (line.rfind("Level ", 0) == 0) {
            if (level_open) return false;
            level_open = true;
        }
        if (line.rfind("Points at end: ", 0) == 0) level_open = false;
    }
    return !level_open;
}

// What was wrong with the round's folder and ending; empty when nothing.
std::string faults_of(int status, int signal, const harness::RunFolder& run) {
    std::string faults;
    if (status != 128 + signal) faults += " status " + std::to_string(status) + ";";
    const std::string log = run.read(kLogName);
    if (log.rfind(kEarlierRecord, 0) != 0) faults += " the earlier record changed;";
    else if (!is_closed_record(lines_of(log.substr(kEarlierRecord.size()))))
        faults += " the record is not closed;";
    const harness::ConfigFile settings = harness::ConfigFile::parse(run.read(kSettingsName));
    if (settings.value("SOUND", "sfx_vol") != "204" || settings.value("SOUND", "music_vol") != "153")
        faults += " the settings changed;";
    return faults;
}

// Plays level 1 for `play_for`, a key about every 300 ms, then sends
// `signal`.  Returns the exit status; throws when the game died of a signal.
int play_until_the_signal(harness::Game& game, std::chrono::milliseconds play_for, int signal,
                          std::mt19937& chance) {
    static const std::vector<std::string> keys = {kLeftKey, kRightKey, kShiftKey, kDropKey};
    const auto signal_at = harness::Clock::now() + play_for;
    while (harness::Clock::now() < signal_at) {
        game.press_key(keys[chance() % keys.size()]);
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(300ms, signal_at - harness::Clock::now()));
    }
    game.send_signal(signal);
    return game.wait_for_exit();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : kDefaultRounds;
    std::mt19937 chance(std::random_device{}());
    std::uniform_int_distribution<int> moment_ms(0, 8000);
    const harness::XServer x;
    int whole = 0, signalled = 0, faulty = 0;
    for (int round = 1; round <= rounds; round++) {
        const harness::RunFolder run;
        run.write(kPackName, good_pack_bytes());
        run.write(kLogName, kEarlierRecord);
        run.write(kSettingsName, kSettingsAsConfirmed);
        harness::Game game(x, run, kGame);
        to_main_menu(game, run, 2s);
        click(game, menu_button(kPlay));
        close_announcement_of_level_1(game);
        const std::chrono::milliseconds play_for(moment_ms(chance));
        const int signal = kSignals[chance() % std::size(kSignals)];
        std::string faults;
        try {
            faults = faults_of(play_until_the_signal(game, play_for, signal, chance), signal, run);
        } catch (const std::runtime_error& died) {
            signalled++;
            faults = std::string(" ") + died.what();
        }
        if (faults.empty())
            whole++;
        else
            faulty++;
        std::cout << "round " << round << ": SIG" << sigabbrev_np(signal) << " after " << play_for.count()
                  << " ms of level 1:"
                  << (faults.empty() ? " ended with " + std::to_string(128 + signal) + ", folder whole" : faults)
                  << std::endl;
    }
    std::cout << rounds << " rounds: " << whole << " ended with 128 + the signal and left their folder whole, "
              << signalled
              << " died of a signal, " << faulty << " with a fault" << std::endl;
    return faulty == 0 ? 0 : 1;
}
