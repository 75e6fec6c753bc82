// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse buttons as the game's dialogs read them: every change the mouse
// driver reports, in order, each one held until the dialogs have seen it.
//
// Allegro's dialogs poll the buttons: a pass of the dialog loop reads them
// once, and a pressed button or slider then loops while they read as held.
// A press and a release that reach the game together (a tap on a touchpad,
// a click from a remote desktop) come and go between two reads, and the
// dialogs never see the press.  Here each change waits in a queue and is
// shown to the game's thread until one pass has read it twice: once for the
// pass itself, once for what the pass hands the press to (a button's or a
// slider's tracking loop, a key field asking whether it was clicked).  A
// pass that reads it only once (the dialog was still waiting to tell a
// double click) leaves it shown for the next pass too, and no further.
//
// With nothing waiting the reader sees the buttons as they are, so a held
// press and a drag read as they always did, two reads late at most.  Reads
// from other threads (the GUI's double-click timer) do not count as seen:
// they get whatever is shown.
//
// Plain and thread-safe: the driver's thread records, the game's thread and
// the timer's read.
#ifndef QUARVELIN_BUTTON_HOLD_H
#define QUARVELIN_BUTTON_HOLD_H

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class button_hold {
public:
    // More changes than this waiting (the game was not reading, or a burst
    // of clicks): they are dropped, and the reader sees the buttons as
    // they are.
    static constexpr std::size_t MOST_WAITING = 16;

    // `game_thread` is the thread whose reads count as the dialogs' own.
    explicit button_hold(std::thread::id game_thread = std::this_thread::get_id());

    // The buttons' new state (a bit per button), just after it changed.
    // A state equal to the last one recorded is no change and is left out.
    void record(int buttons);

    // What the reader sees, `now` being the buttons' state at this moment.
    int read(int now);

    // A pass of the dialog loop begins (on the game's thread).
    void pass_begins();

    // A dialog starts: what waits was made while no dialog was reading (or
    // for one that has gone) and is dropped; the buttons read as `now`.
    void start_afresh(int now);

private:
    // Whether the shown state has been seen enough to make way for the next.
    bool shown_enough() const;

    const std::thread::id game_thread_;
    std::mutex mutex_;
    std::deque<int> waiting_;
    int last_recorded_ = 0;
    std::optional<int> shown_;
    int reads_this_pass_ = 0;   // of the shown state, by the game's thread
    int passes_begun_ = 0;      // since the shown state was first read
};

#endif
