// SPDX-License-Identifier: GPL-3.0-or-later
// The bot's search: every placement of the falling block simulated with the
// game's own cells and passes, one block ahead, and the keys to press.
#include "level_bot.h"

#include "player.h"

#include "classes.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace window_tests {

namespace {

constexpr int kLargestMove = 5;
constexpr int kShiftsThatDiffer = 3;

int middle_column_top() { return first_cell_of_column(kMiddleColumn); }
// Where a new block's bottom stone enters; the next block cannot enter when
// it is taken.
int entry_bottom() { return middle_column_top() + 2; }
// How many cells below the entry a block may have fallen before the bot
// looks and still be placed.
constexpr int kLatestLook = 3;

// The passes announce what they find with sounds, redraws and pauses; a
// board that lives only in this process must do without them.
void no_sound(int, int, int, int, int) {}
void no_stop(int) {}
void no_board(cell*) {}
void no_pause(int) {}

class QuietPasses {
public:
    QuietPasses() : saved_(effects) { effects = {no_sound, no_stop, no_board, no_pause}; }
    ~QuietPasses() { effects = saved_; }
    QuietPasses(const QuietPasses&) = delete;
    QuietPasses& operator=(const QuietPasses&) = delete;

private:
    game_effects saved_;
};

// A board of the game's own cells, linked to their neighbours.
class Board {
public:
    Board() : cells_(FIELD_CELLS) { cell::create_field(cells_.data()); }
    explicit Board(const Stones& stones) : Board() {
        for (int i = 0; i < FIELD_CELLS; i++) cells_[i].type = stones[i];
    }
    cell* first() { return cells_.data(); }
    cell& at(int index) { return cells_[index]; }
    int index_of(const cell* c) const { return static_cast<int>(c - cells_.data()); }
    Stones stones() const {
        Stones s{};
        for (int i = 0; i < FIELD_CELLS; i++) s[i] = cells_[i].type;
        return s;
    }

private:
    std::vector<cell> cells_;
};

int stones_on(const Stones& s) {
    int n = 0;
    for (int type : s) n += type != 0;
    return n;
}

int height_of(const Stones& s, int column) {
    int n = 0;
    for (int k = 0; k < cells_in_column(column); k++) n += s[first_cell_of_column(column) + k] != 0;
    return n;
}

// Neighbouring pairs of one colour: rows that one more stone may complete.
int pairs_of_a_kind(const Stones& s) {
    static const std::vector<std::array<int, 3>> neighbours = [] {
        Board board;
        std::vector<std::array<int, 3>> made(FIELD_CELLS);
        const int directions[3] = {DIR_UPPER_RIGHT, DIR_LOWER_RIGHT, DIR_DOWN};
        for (int i = 0; i < FIELD_CELLS; i++)
            for (int d = 0; d < 3; d++) {
                const cell* n = board.at(i).neighbour[directions[d]];
                made[i][d] = n ? board.index_of(n) : -1;
            }
        return made;
    }();
    int pairs = 0;
    for (int i = 0; i < FIELD_CELLS; i++)
        for (int n : neighbours[i])
            if (s[i] != 0 && n >= 0 && s[n] == s[i]) pairs++;
    return pairs;
}

constexpr double kLost = -1e12;

// How good a board is to play on after `removed` stones went.
double worth(const Stones& s, int removed) {
    if (s[entry_bottom()] != 0) return kLost;
    double value = 100.0 * removed + 4.0 * pairs_of_a_kind(s);
    for (int column = 0; column < kBoardColumns; column++) {
        const int h = height_of(s, column);
        const int near_middle = column >= kMiddleColumn - 1 && column <= kMiddleColumn + 1;
        value -= h * h * (near_middle ? 3.0 : 1.0);
        // Piles that reach the cells a new block needs to enter or leave
        // the middle column end the game.
        if (h > cells_in_column(column) - 5 && near_middle) value -= 1e6;
    }
    return value;
}

std::vector<Placement> every_placement() {
    std::vector<Placement> all;
    for (int shifts = 0; shifts < kShiftsThatDiffer; shifts++)
        for (int columns = -kLargestMove; columns <= kLargestMove; columns++) all.push_back({shifts, columns});
    return all;
}

int key_presses(Placement p) { return p.shifts + (p.columns < 0 ? -p.columns : p.columns); }

std::vector<std::string> keys_for(Placement p) {
    std::vector<std::string> keys(p.shifts, kShiftKey);
    for (int i = 0; i < (p.columns < 0 ? -p.columns : p.columns); i++)
        keys.push_back(p.columns < 0 ? kLeftKey : kRightKey);
    keys.push_back(kDropKey);
    return keys;
}

}  // namespace

std::optional<Landing> place(const Stones& landed, const Block& block, int block_top, Placement placement) {
    QuietPasses quiet;
    Board board(landed);
    for (int k = 0; k < 3; k++) board.at(block_top + k).type = block[k];
    cell* bottom = &board.at(block_top + 2);
    for (int i = 0; i < placement.shifts; i++) cell::shift(bottom);
    for (int i = 0; i < (placement.columns < 0 ? -placement.columns : placement.columns); i++) {
        const bool left = placement.columns < 0;
        if (!(left ? cell::move_left(bottom) : cell::move_right(bottom))) return std::nullopt;
        bottom = bottom->neighbour[left ? DIR_LOWER_LEFT : DIR_LOWER_RIGHT];
    }
    while (cell::move_down(bottom)) bottom = bottom->neighbour[DIR_DOWN];
    const int before = stones_on(landed) + 3;
    int stones_left = before;
    cell::resolve(board.first(), stones_left, 0);
    Landing landing;
    landing.after = board.stones();
    landing.removed = before - stones_left;
    return landing;
}

Placement best_placement(const Stones& landed, const Block& block, int block_top, const Block& next) {
    static const std::vector<Placement> all = every_placement();
    Placement best;
    double best_worth = -std::numeric_limits<double>::infinity();
    for (Placement first : all) {
        const auto landing = place(landed, block, block_top, first);
        if (!landing) continue;
        double worth_then = kLost;
        if (landing->after[entry_bottom()] == 0)
            for (Placement second : all)
                if (const auto then = place(landing->after, next, middle_column_top(), second))
                    worth_then = std::max(worth_then, worth(then->after, landing->removed + then->removed));
        const bool better = worth_then > best_worth ||
                            (worth_then == best_worth && key_presses(first) < key_presses(best));
        if (better) {
            best = first;
            best_worth = worth_then;
        }
    }
    return best;
}

namespace {

// The top of the block falling in the middle column: the topmost stone, when
// it is at the entry or, seen late on a busy machine, lower down with the
// cell under the block still empty (landed stones never have a gap under
// them).  Nothing when no block can be told apart there.
std::optional<int> falling_block_top(const Stones& cells) {
    const int first = middle_column_top();
    const int after_last = first + cells_in_column(kMiddleColumn);
    int top = first;
    while (top < after_last && cells[top] == 0) top++;
    if (top == after_last) return std::nullopt;
    if (top <= entry_bottom()) return top;
    const int under = top + 3;
    if (top <= entry_bottom() + kLatestLook && under < after_last && cells[under] == 0) return top;
    return std::nullopt;
}

}  // namespace

std::optional<LevelBot::Turn> LevelBot::turn_on(const harness::Image& shot) const {
    const BoardPicture board = read_board(shot);
    if (!board.readable()) return std::nullopt;
    const std::optional<int> top = falling_block_top(board.cells);
    if (!top) return std::nullopt;
    Turn turn{board.cells, {}, *top, board.preview};
    for (int k = 0; k < 3; k++) {
        turn.block[k] = board.cells[*top + k];
        turn.landed[*top + k] = 0;
        if (turn.block[k] == 0) return std::nullopt;
    }
    if (!landed_before_) return stones_on(turn.landed) == 0 ? std::optional<Turn>(turn) : std::nullopt;
    // The block placed last, still falling, leaves the landed stones as they
    // were.  A block that is not the preview shown at that placement is a
    // new one only if the preview has moved on too: then a block fell by
    // itself while the bot was not looking, and play goes on from here.
    if (turn.landed == *landed_before_) return std::nullopt;
    if (turn.block != expected_block_ && turn.next == expected_block_) return std::nullopt;
    return turn;
}

harness::Image LevelBot::play_until(const std::function<bool(const harness::Image&)>& finished,
                                    const std::string& what) {
    for (;;) {
        std::optional<Turn> turn;
        const harness::Image shot = game_.wait_for_screen(
            [&](const harness::Image& s) {
                turn.reset();
                if (finished(s)) return true;
                turn = turn_on(s);
                return turn.has_value();
            },
            what + " or a new block at the entry (after " + std::to_string(blocks_placed_) + " blocks)");
        if (!turn) return shot;
        const Placement p = best_placement(turn->landed, turn->block, turn->block_top, turn->next);
        game_.press_keys(keys_for(p));
        landed_before_ = turn->landed;
        expected_block_ = turn->next;
        blocks_placed_++;
    }
}

}  // namespace window_tests
