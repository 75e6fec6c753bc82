// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of button changes and the rule that holds each one for the
// dialogs (button_hold.h).
#include "button_hold.h"

namespace {

// A pass that reads a press twice has seen it and handed it on.
constexpr int READS_THAT_SEE = 2;
// Shown through the pass after the one that first read it, and no longer:
// a pass that reads it only once (waiting for a double click) must not
// keep it shown while passes go by reading once each.
constexpr int PASSES_AT_MOST = 2;

}  // namespace

button_hold::button_hold(std::thread::id game_thread) : game_thread_(game_thread) {}

void button_hold::record(int buttons) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (buttons == last_recorded_) return;  // a move, or a button this game does not read
    last_recorded_ = buttons;
    if (waiting_.size() == MOST_WAITING) {
        waiting_.clear();
        shown_.reset();
        return;
    }
    waiting_.push_back(buttons);
}

bool button_hold::shown_enough() const {
    return reads_this_pass_ >= READS_THAT_SEE || passes_begun_ >= PASSES_AT_MOST;
}

int button_hold::read(int now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() != game_thread_) return shown_.value_or(now);
    if (shown_ && !shown_enough()) {
        reads_this_pass_++;
        return *shown_;
    }
    if (waiting_.empty()) {
        shown_.reset();
        return now;
    }
    shown_ = waiting_.front();
    waiting_.pop_front();
    reads_this_pass_ = 1;
    passes_begun_ = 0;
    return *shown_;
}

void button_hold::pass_begins() {
    const std::lock_guard<std::mutex> lock(mutex_);
    reads_this_pass_ = 0;
    if (shown_) passes_begun_++;
}

void button_hold::start_afresh(int now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
    shown_.reset();
    last_recorded_ = now;
}
