// SPDX-License-Identifier: GPL-3.0-or-later
// Boards written as text, and a recorder for what the passes show and play.
#ifndef TESTS_BOARD_FIXTURE_H
#define TESTS_BOARD_FIXTURE_H

#include "classes.h"

#include <string>
#include <vector>

// A board's contents as eleven strings, one per column from the left, each
// listing the column's stones from the bottom up as digits 1 to 9.  Written
// this way a board always obeys gravity.
using Columns = std::vector<std::string>;

class TestBoard {
public:
    TestBoard();
    explicit TestBoard(const Columns& columns);
    cell* f() { return cells.data(); }
    cell& at(int column, int from_bottom);
    Columns columns() const;
    int stones() const;
    bool obeys_gravity(int except_column = -1) const;
    bool unmarked() const;

private:
    std::vector<cell> cells;
};

// What the passes did to the world outside the board, in order.
struct Effect {
    enum Kind { Play, Stop, Show, Pause } kind;
    int value;            // sample index, or pause in ms
    int frequency = 0;    // Play only
    int loop = 0;         // Play only
    Columns board = {};   // Show only: the board shown
    std::vector<int> marks = {};  // Show only: the mark of each cell
};

class EffectsRecorder {
public:
    EffectsRecorder();
    ~EffectsRecorder();
    std::vector<Effect> effects;
    int count(Effect::Kind kind) const;
    int played(int sample) const;
};

#endif
