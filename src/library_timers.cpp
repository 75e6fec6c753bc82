// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer's timer and the double-click watch, out while the game
// thread sleeps (see library_timers.h).
#include "library_timers.h"

#include "allegro_x11.h"

#include <algorithm>
#include <atomic>

namespace library_timers {

namespace {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// As the library starts them.
constexpr int kPointerPace = 10;  // ms
constexpr int kWatchPace = 20;    // ms
// The watch gives up on a double click after eleven of its steps for each
// half of it (pressed, then released).
constexpr auto kDoubleClickTime = 500ms;
constexpr int kMostTimers = 16;

allegro_x11::timer_proc pointer_timer = nullptr;
allegro_x11::timer_proc double_click_watch = nullptr;
bool pointer_shown = false;
bool watch_out = false;

std::atomic<bool> buttons_changed{false};
clock::time_point double_click_until{};

// The one library timer that `start` set going; null when none or more.
template <class Start>
allegro_x11::timer_proc timer_started_by(Start start) {
    allegro_x11::timer_proc before[kMostTimers], after[kMostTimers];
    const int before_count = allegro_x11::library_timers_running(before, kMostTimers);
    start();
    const int after_count = allegro_x11::library_timers_running(after, kMostTimers);
    allegro_x11::timer_proc started = nullptr;
    for (int i = 0; i < after_count; i++) {
        if (std::find(before, before + before_count, after[i]) != before + before_count) continue;
        if (started) return nullptr;
        started = after[i];
    }
    return started;
}

bool under_way_at(clock::time_point now) { return now < double_click_until; }

}  // namespace

void button_changed() { buttons_changed.store(true); }

bool double_click_may_be_under_way() { return under_way_at(clock::now()); }

void show_pointer(BITMAP* where) {
    pointer_shown = where != nullptr;
    if (pointer_timer || !where) return show_mouse(where);
    pointer_timer = timer_started_by([where] { show_mouse(where); });
}

DIALOG_PLAYER* start_dialog(DIALOG* dialog, int focus_obj) {
    if (double_click_watch) return init_dialog(dialog, focus_obj);
    DIALOG_PLAYER* player = nullptr;
    double_click_watch = timer_started_by([&] { player = init_dialog(dialog, focus_obj); });
    return player;
}

void take_out() {
    if (pointer_timer) remove_int(pointer_timer);
    if (double_click_watch && !under_way_at(clock::now())) {
        remove_int(double_click_watch);
        watch_out = true;
    }
}

void put_back() {
    if (pointer_timer && pointer_shown) {
        pointer_timer();  // redraws the pointer only if it moved, came or went
        install_int(pointer_timer, kPointerPace);
    }
    if (!buttons_changed.exchange(false)) return;
    double_click_until = clock::now() + kDoubleClickTime;
    if (watch_out) install_int(double_click_watch, kWatchPace);
    watch_out = false;
}

clock::time_point next_look() {
    const clock::time_point now = clock::now();
    if (!under_way_at(now)) return clock::time_point::max();
    return now + std::chrono::milliseconds(kWatchPace);
}

}  // namespace library_timers
