// SPDX-License-Identifier: GPL-3.0-or-later
// What the game plays, as it says (see sound_activity.h).
#include "sound_activity.h"

#include "background.h"

#include <atomic>

namespace sound_activity {

namespace {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The driver's buffer holds about a tenth of a second of mixed sound: what
// was mixed last is still being heard that long after.
constexpr auto kHeardAfter = 300ms;

std::atomic<bool> looping{false};
std::atomic<bool> music{false};
std::atomic<clock::rep> sounding_until{0};  // on the steady clock

void until_at_least(clock::time_point end) {
    const clock::rep wanted = (end + kHeardAfter).time_since_epoch().count();
    clock::rep now_until = sounding_until.load();
    while (now_until < wanted && !sounding_until.compare_exchange_weak(now_until, wanted)) {
    }
}

}  // namespace

void effect_started(const SAMPLE* sample, int frequency, bool loop) {
    background::hurry_sound();
    if (loop) {
        looping.store(true);
        return;
    }
    if (!sample || sample->freq <= 0 || frequency <= 0) return;
    // Played at `frequency` per mille of its rate, it lasts that much less.
    const long long ms = 1000LL * 1000 * static_cast<long long>(sample->len) / (sample->freq * static_cast<long long>(frequency));
    until_at_least(clock::now() + std::chrono::milliseconds(ms));
}

void loop_stopped() { looping.store(false); }

void music_playing(bool playing) {
    music.store(playing);
    if (playing)
        background::hurry_sound();
    else
        until_at_least(clock::now());
}

void sounds_for(std::chrono::milliseconds length) {
    until_at_least(clock::now() + length);
    background::hurry_sound();
}

bool sounding() {
    return looping.load() || music.load() || clock::now().time_since_epoch().count() < sounding_until.load();
}

}  // namespace sound_activity
