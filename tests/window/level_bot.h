// SPDX-License-Identifier: GPL-3.0-or-later
// A player that completes a level through the window.  It reads the board
// and the preview off the screen, tries every way of placing the falling
// block (shifted 0 to 2 times, moved up to 5 columns either way, dropped) on
// a copy of the board with the game's own rules, looking one block ahead,
// and presses the keys of the best.
#ifndef QUARVELIN_WINDOW_LEVEL_BOT_H
#define QUARVELIN_WINDOW_LEVEL_BOT_H

#include "harness/game.h"
#include "screens.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace window_tests {

using Block = std::array<int, 3>;  // stone types, top to bottom

// Where a block goes: shifted `shifts` times, then moved `columns` columns
// (to the left when negative), then dropped.
struct Placement {
    int shifts = 0;
    int columns = 0;
};

// The board after a block, falling with its top stone in cell `block_top`
// of the middle column, has been placed and everything it completes has
// vanished, by the game's own rules; nothing when a move is blocked.
struct Landing {
    Stones after{};
    int removed = 0;
};
std::optional<Landing> place(const Stones& landed, const Block& block, int block_top, Placement placement);

// The placement that removes the most stones over this block and the next
// one while keeping the piles low, above all those under the entry.
Placement best_placement(const Stones& landed, const Block& block, int block_top, const Block& next);

class LevelBot {
public:
    explicit LevelBot(const harness::Game& game) : game_(game) {}

    // Places block after block, the first one falling onto an empty board,
    // until the screen shows what `finished` accepts; returns that screen.
    harness::Image play_until(const std::function<bool(const harness::Image&)>& finished, const std::string& what);
    int blocks_placed() const { return blocks_placed_; }

private:
    struct Turn {
        Stones landed;
        Block block;
        int block_top;
        Block next;
    };
    // The turn when the screen shows a new block at the top of the middle
    // column, the board settled around it.
    std::optional<Turn> turn_on(const harness::Image& shot) const;

    const harness::Game& game_;
    std::optional<Stones> landed_before_;  // the board the last block was placed on
    Block expected_block_{};               // the preview when it was placed
    int blocks_placed_ = 0;
};

}  // namespace window_tests

#endif
