// SPDX-License-Identifier: GPL-3.0-or-later
// The thread that stops and continues the game's process, 18 ms of every 20.
#include "slow_machine.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace window_tests {

namespace {

constexpr std::chrono::milliseconds kRunning{2};
constexpr std::chrono::milliseconds kStopped{18};
constexpr std::chrono::milliseconds kLookInterval{1};

// A child of this process running `program`, or 0.  /proc/PID/stat reads
// "PID (NAME) STATE PARENT ...".
pid_t child_running(const std::string& program) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (line.substr(open + 1, close - open - 1) != program) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == getpid()) return static_cast<pid_t>(std::stol(line));
    }
    return 0;
}

}  // namespace

// The kernel keeps the first 15 characters of a program's file name.
SlowMachine::SlowMachine(const std::string& executable)
    : program_(std::filesystem::path(executable).filename().string().substr(0, 15)) {
    thread_ = std::thread([this] { slow_down(); });
}

SlowMachine::~SlowMachine() { end(); }

void SlowMachine::end() {
    ended_ = true;
    if (thread_.joinable()) thread_.join();
}

void SlowMachine::slow_down() {
    pid_t game = 0;
    while (!ended_ && !(game = child_running(program_))) std::this_thread::sleep_for(kLookInterval);
    slowed_ = game != 0;
    while (!ended_) {
        if (kill(game, SIGSTOP) != 0) break;  // the game is gone
        std::this_thread::sleep_for(kStopped);
        kill(game, SIGCONT);
        std::this_thread::sleep_for(kRunning);
    }
    if (game) kill(game, SIGCONT);
}

}  // namespace window_tests
