// SPDX-License-Identifier: GPL-3.0-or-later
// The floors the game's idle cost and key-to-picture time are set beside,
// each started on a 1920x1080 Xvfb of its own, as the game is, and kept
// running until the Floors go:
// (a) floor_allegro: a bare Allegro 4 window polling with rest(1) beside
//     one 1 ms timer, the way the game waits;
// (b) floor_xlib: an Xlib window asleep in XNextEvent, which answers a key
//     by filling itself with the other of two colours.
#ifndef QUARVELIN_BENCH_FLOORS_H
#define QUARVELIN_BENCH_FLOORS_H

#include "harness/child_process.h"
#include "harness/run_folder.h"
#include "harness/x_server.h"

#include <memory>
#include <string>

namespace bench {

// A program and the X server that serves only it.
struct Watched {
    pid_t program, x;
};

class Floor {
public:
    // Starts `executable` and waits until its window, titled `title`, is
    // mapped.
    Floor(const std::string& executable, const std::string& title);
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    Watched watched() const { return {process_->pid(), x_.pid()}; }
    const harness::XServer& x() const { return x_; }
    harness::WindowId window() const { return window_; }

private:
    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::ChildProcess> process_;
    harness::WindowId window_ = 0;
};

struct Floors {
    Floor allegro_window{FLOOR_ALLEGRO, "floor a"};
    Floor xlib_window{FLOOR_XLIB, "floor b"};
};

}  // namespace bench

#endif
