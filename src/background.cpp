// SPDX-License-Identifier: GPL-3.0-or-later
// The game's background thread (see background.h).  It keeps the rules of
// Allegro's own: the passes run under one lock, never while the library
// holds them back, and a pass may remove passes (the X pass ends the
// program from within when the window is closed at a bad moment).
#include "background.h"

#include "bell.h"
#include "wakeup.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace background {

namespace {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMostPasses = 16;
// Allegro's thread ran every pass every 10 ms.
constexpr auto kPassPace = 10ms;
// The sound driver writes the next piece of mixed sound (a period of
// about 23 ms) when there is room for it, and mixes the one after: while
// the game plays something, a chance every 20 ms keeps it writing at
// every period, as the 10 ms did.
constexpr auto kSoundingPace = 20ms;
// While nothing plays, the driver is still fed silence (a device left
// empty stops, and starts again with a click), but seldom and a few
// pieces at a time: Allegro's ALSA driver keeps five periods of about
// 23 ms and writes one a pass when there is room.
constexpr auto kQuietPace = 70ms;
constexpr int kQuietPasses = 4;
// An X pass at least this often, whatever happens: the game thread sends
// the X pass the events it reads off the connection itself (see the
// adapter's flush), and this is the net under that.  Each costs the X
// server a round trip.
constexpr auto kLongestSleep = 1s;

std::mutex pass_lock;
std::condition_variable passes_free;
std::atomic<int> holds{0};
pass passes[kMostPasses] = {};
int pass_end = 0;  // one past the last pass in use

pthread_t thread{};
std::atomic<bool> thread_running{false};
std::atomic<bool> keep_running{false};
bell thread_bell;

x_side x{nullptr, nullptr, nullptr};
std::atomic<void (*)()> x_pass_chore{nullptr};
std::atomic<bool> x_pass_wanted{false};
std::atomic<bool> sound_hurried{false};
std::atomic<bool (*)()> sounding{nullptr};
// Set once, before the thread first looks at it (see watch_also).
other_doors others{nullptr, nullptr, nullptr};
std::atomic<bool> others_known{false};
constexpr int kMostOtherDoors = 4;

bool on_the_thread() { return thread_running.load() && pthread_equal(pthread_self(), thread); }

void block_all_signals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

bool sound_passes_wanted() {
    bool (*is_sounding)() = sounding.load();
    return !is_sounding || is_sounding();
}

// What the thread knows after each round, read under the pass lock.
struct outlook {
    int x_connection = -1;    // -1: no X connection to watch (passes at Allegro's pace)
    bool x_events_left = false;  // read off the connection but not handled (a pass takes 50 at most)
    bool x_pass_in = false;   // the first pass (the X driver's) is in
    bool paced = false;       // passes other than the X one are in
    bool pointer_counted = false;
};

outlook look_around() {
    outlook o;
    o.x_pass_in = pass_end > 0 && passes[0];
    for (int n = 1; n < pass_end; n++) o.paced = o.paced || passes[n];
    if (o.x_pass_in && x.connection) o.x_connection = x.connection();
    o.x_events_left = o.x_connection >= 0 && x.events_waiting && x.events_waiting();
    o.pointer_counted = o.x_pass_in && x.relative_pointer && x.relative_pointer();
    return o;
}

// What woke the thread.
struct wakening {
    bool x_sent = false;
    bool x_wanted = false;
    bool sound_hurried = false;
    bool others_opened = false;
};

// The doors of the X connection's poll and the others', one array.
struct doorway {
    pollfd doors[2 + kMostOtherDoors];
    int count = 0;
    int others_from = 0;  // where the other doors begin
};

doorway doors_for(const outlook& o) {
    doorway d;
    d.doors[d.count++] = {thread_bell.fd(), POLLIN, 0};
    if (o.x_connection >= 0) d.doors[d.count++] = {o.x_connection, POLLIN, 0};
    d.others_from = d.count;
    if (others_known.load()) d.count += others.fill(d.doors + d.count, kMostOtherDoors);
    return d;
}

bool other_doors_opened(const doorway& d) {
    for (int n = d.others_from; n < d.count; n++)
        if (d.doors[n].revents != 0) return true;
    return false;
}

wakening sleep(const outlook& o, clock::time_point until, doorway& d) {
    // A time already past may lie far back (a first look due "at once"):
    // compared, never subtracted from now.
    const clock::time_point now = clock::now();
    const auto left = until <= now ? std::chrono::milliseconds(-1)
                                   : std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    const int timeout = static_cast<int>(left.count() < 0 ? 0 : left.count() + 1);
    const int ready = poll(d.doors, d.count, o.x_events_left ? 0 : timeout);
    wakening w;
    w.x_sent = o.x_events_left;
    if (ready <= 0) return w;
    w.x_sent = w.x_sent || (o.x_connection >= 0 && d.doors[1].revents != 0);
    if (d.doors[0].revents & POLLIN) {
        thread_bell.quieten();
        w.x_wanted = x_pass_wanted.exchange(false);
        w.sound_hurried = sound_hurried.exchange(false);
    }
    w.others_opened = other_doors_opened(d);
    return w;
}

// The other doors' turn, when one opened or their time came.
void serve_other_doors(const doorway& d, const wakening& w) {
    if (!others_known.load()) return;
    const clock::time_point now = clock::now();
    if (!w.others_opened && now < others.due()) return;
    if (others.serve(d.doors + d.others_from, d.count - d.others_from, now)) wakeup::ring();
}

void run_x_pass() {
    if (pass_end > 0 && passes[0]) passes[0](1);
}

void run_paced_passes(int times) {
    // A pass may remove passes, so the end is read at every step.
    for (int time = 0; time < times; time++)
        for (int n = 1; n < pass_end; n++)
            if (passes[n]) passes[n](1);
}

clock::duration pace_after(bool at_allegros_pace, bool quiet) {
    if (at_allegros_pace) return kPassPace;
    return quiet ? kQuietPace : kSoundingPace;
}

void* run(void*) {
    block_all_signals();
    outlook o;
    clock::time_point next_x = clock::now() + kLongestSleep;
    clock::time_point next_paced = clock::now() + kPassPace;
    while (keep_running.load()) {
        // Without an X connection to watch, or while the driver counts the
        // pointer's steps by passes, everything runs at Allegro's own pace.
        const bool at_allegros_pace = o.x_connection < 0 || o.pointer_counted;
        const bool quiet = !at_allegros_pace && !sound_passes_wanted();
        clock::time_point until = at_allegros_pace ? next_paced : next_x;
        if (o.paced && next_paced < until) until = next_paced;
        if (others_known.load()) until = std::min(until, others.due());
        doorway doors = doors_for(o);
        const wakening w = sleep(o, until, doors);
        serve_other_doors(doors, w);

        std::unique_lock<std::mutex> lock(pass_lock);
        passes_free.wait(lock, [] { return holds.load() == 0; });
        const clock::time_point now = clock::now();
        const bool paced_due = now >= next_paced || w.sound_hurried;
        const bool quiet_pass = quiet && !w.sound_hurried;
        if (paced_due) next_paced = now + pace_after(at_allegros_pace, quiet_pass);
        const bool x_due = w.x_sent || w.x_wanted || now >= next_x || (at_allegros_pace && paced_due);
        if (x_due) {
            next_x = now + kLongestSleep;
            run_x_pass();
        }
        if (paced_due) run_paced_passes(quiet_pass ? kQuietPasses : 1);
        o = look_around();
        lock.unlock();

        // At Allegro's pace nothing tells whether the X pass read anything:
        // the game looks after each.
        if (w.x_sent || w.x_wanted || (x_due && at_allegros_pace)) {
            if (void (*chore)() = x_pass_chore.load()) chore();
            wakeup::ring();  // after the chore, so that the game finds what it did
        }
    }
    return nullptr;
}

}  // namespace

int start() {
    if (thread_running.load()) return 0;
    if (!thread_bell.open()) return -1;
    {
        const std::lock_guard<std::mutex> lock(pass_lock);
        for (pass& p : passes) p = nullptr;
        pass_end = 0;
        holds.store(0);
    }
    keep_running.store(true);
    if (pthread_create(&thread, nullptr, run, nullptr) != 0) {
        keep_running.store(false);
        return -1;
    }
    thread_running.store(true);
    return 0;
}

bool running() { return thread_running.load(); }

void stop() {
    if (!thread_running.load()) return;
    keep_running.store(false);
    thread_bell.ring();
    // From within a pass (the program ending from the X pass), the thread
    // ends when the pass returns; it cannot wait for itself.
    if (!on_the_thread()) pthread_join(thread, nullptr);
    thread_running.store(false);
}

int add_pass(pass p) {
    const std::lock_guard<std::mutex> lock(pass_lock);
    int n = 0;
    while (n < kMostPasses && passes[n]) n++;
    if (n == kMostPasses) return -1;
    passes[n] = p;
    if (n == pass_end) pass_end++;
    return 0;
}

namespace {

int take_out(pass p) {
    int n = 0;
    while (n < pass_end && passes[n] != p) n++;
    if (n == pass_end) return -1;
    passes[n] = nullptr;
    while (pass_end > 0 && !passes[pass_end - 1]) pass_end--;
    return 0;
}

}  // namespace

int remove_pass(pass p) {
    // A pass that ends the program removes passes while the lock is its
    // own already (as Allegro's thread allows).
    if (on_the_thread()) return take_out(p);
    const std::lock_guard<std::mutex> lock(pass_lock);
    return take_out(p);
}

void hold_passes() {
    const std::lock_guard<std::mutex> lock(pass_lock);
    holds.fetch_add(1);
}

void let_passes_run() {
    const std::lock_guard<std::mutex> lock(pass_lock);
    if (holds.fetch_sub(1) == 1) passes_free.notify_one();
}

int passes_held() { return holds.load(); }

void know_x(const x_side& side) { x = side; }

void kick() {
    x_pass_wanted.store(true);
    thread_bell.ring();
}

void hurry_sound() {
    sound_hurried.store(true);
    thread_bell.ring();
}

void after_each_x_pass(void (*chore)()) { x_pass_chore.store(chore); }

void sound_passes_needed_when(bool (*is_sounding)()) { sounding.store(is_sounding); }

void watch_also(const other_doors& doors) {
    if (others_known.load()) return;
    others = doors;
    others_known.store(true);
    thread_bell.ring();  // to look at them now
}

}  // namespace background
