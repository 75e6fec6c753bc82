// SPDX-License-Identifier: GPL-3.0-or-later
// How long the intro's pauses last on a busy machine: each of its pause
// lengths made twenty times as the intro makes it (a pause timed against
// the clock) and, for comparison, as a count of 10 ms rests, each rest a
// sleep of the system's as Allegro's rest is, while `stress-ng --cpu N` (started here, N the processors) keeps
// every processor busy.  Run by hand, never by the tests:
//
//     build/bench/intro_pauses
#include "timed_pause.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRounds = 20;
constexpr int kPauses[] = {750, 350, 100, 70};

void rest_for(milliseconds step) { std::this_thread::sleep_for(step); }

void as_the_intro_pauses(int ms) {
    timed_pause(milliseconds(ms), [] { return Clock::now(); }, rest_for, [] { return false; });
}

void as_a_count_of_steps(int ms) {
    for (int waited = 0; waited < ms; waited += 10) rest_for(milliseconds(std::min(10, ms - waited)));
}

void measure(const char* how, void (*pause)(int)) {
    for (int ms : kPauses) {
        std::vector<double> lasted;
        for (int round = 0; round < kRounds; round++) {
            const auto start = Clock::now();
            pause(ms);
            lasted.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(lasted.begin(), lasted.end());
        std::printf("%-22s %4d ms: %7.1f to %7.1f ms (median %.1f)\n", how, ms, lasted.front(), lasted.back(),
                    lasted[lasted.size() / 2]);
    }
}

pid_t start_stress() {
    const std::string workers = std::to_string(sysconf(_SC_NPROCESSORS_ONLN));
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("stress-ng", "stress-ng", "--quiet", "--cpu", workers.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

int main() {
    const pid_t stress = start_stress();
    sleep(1);  // its workers running
    measure("as the intro pauses", as_the_intro_pauses);
    measure("as 10 ms steps", as_a_count_of_steps);
    kill(stress, SIGTERM);
    waitpid(stress, nullptr, 0);
    return 0;
}
