// SPDX-License-Identifier: GPL-3.0-or-later
// The falling block: spawning, the preview, moves and the shift.
#include "assets.h"
#include "board_fixture.h"
#include "fake_pack.h"

#include <gtest/gtest.h>

namespace {

// Stones of a block from top to bottom, read from its bottom cell.
std::string block_at(const cell* bottom) {
    // The caller must pass a bottom cell with two cells above it, since both upward links are
    // followed without a check.
    const cell* middle = bottom->neighbour[DIR_UP];
    const cell* top = middle->neighbour[DIR_UP];
    // Each type becomes one character, so this reads correctly only for types 0 to 9.
    return std::string{char('0' + top->type), char('0' + middle->type), char('0' + bottom->type)};
}

// Puts a block of stones "top middle bottom" with its bottom at `bottom`.
void put_block(cell* bottom, const char* stones) {
    bottom->neighbour[DIR_UP]->neighbour[DIR_UP]->type = stones[0] - '0';
    bottom->neighbour[DIR_UP]->type = stones[1] - '0';
    bottom->type = stones[2] - '0';
}

enum class Move { Down, Left, Right };

// One row of the move table. When `moved` is 0 the target fields hold -1 and are not read, because
// the test returns before using them.
struct MoveCase {
    const char* name;
    Columns piles;
    int column, from_bottom;  // the block's bottom cell
    Move move;
    int moved;
    int to_column, to_from_bottom;  // where its bottom cell is then
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the case's name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const MoveCase& k) { return out << k.name; }

class BlockMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(BlockMove, MovesIntoFreeCellsOnly) {
    const MoveCase& k = GetParam();
    TestBoard board(k.piles);
    cell* bottom = &board.at(k.column, k.from_bottom);
    put_block(bottom, "123");
    const Columns before = board.columns();
    // A sideways move also descends: the target is the lower left or lower right neighbour, not a
    // cell at the same height.
    const int direction = k.move == Move::Down ? DIR_DOWN
                          : k.move == Move::Left ? DIR_LOWER_LEFT
                                                 : DIR_LOWER_RIGHT;
    const int moved = k.move == Move::Down   ? cell::move_down(bottom)
                      : k.move == Move::Left ? cell::move_left(bottom)
                                             : cell::move_right(bottom);
    ASSERT_EQ(moved, k.moved);
    // A refused move must leave the whole board as it was. Returning here also keeps the -1
    // targets away from `board.at`.
    if (!moved) {
        EXPECT_EQ(board.columns(), before);
        return;
    }
    // `bottom` still points to the cell the block left, so the new bottom is found through its
    // neighbour link and then checked against the table's coordinates.
    cell* now = bottom->neighbour[direction];
    EXPECT_EQ(now, &board.at(k.to_column, k.to_from_bottom));
    EXPECT_EQ(block_at(now), "123");
    // A fresh board from the same piles gives the count without the block. Adding 3 shows that no
    // stone was lost or left behind in the old cells.
    EXPECT_EQ(board.stones(), TestBoard(k.piles).stones() + 3);
    EXPECT_TRUE(board.obeys_gravity(k.to_column));
}

// Going sideways from an odd column lowers the height index by one, as from column 5, height 5 to
// column 4, height 4. That is why height 0 of columns 1 and 9 has no way out sideways. The pile
// "2222" fills heights 0 to 3 and leaves 4 free, while "22222" fills it and blocks the move. Case
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Moves, BlockMove,
    ::testing::Values(
        MoveCase{"DownIntoFreeCell", {}, 5, 5, Move::Down, 1, 5, 4},
        MoveCase{"DownAtTheBottom", {}, 5, 0, Move::Down, 0, -1, -1},
        MoveCase{"DownOntoAPile", {"", "", "", "", "", "11"}, 5, 2, Move::Down, 0, -1, -1},
        MoveCase{"LeftIntoFreeCell", {}, 5, 5, Move::Left, 1, 4, 4},
        MoveCase{"RightIntoFreeCell", {}, 5, 5, Move::Right, 1, 6, 4},
        MoveCase{"LeftFromColumnZero", {}, 0, 3, Move::Left, 0, -1, -1},
        MoveCase{"RightFromColumnTen", {}, 10, 3, Move::Right, 0, -1, -1},
        MoveCase{"LeftFromTheBottomOfAnOddColumn", {}, 1, 0, Move::Left, 0, -1, -1},
        MoveCase{"RightFromTheBottomOfAnOddColumn", {}, 9, 0, Move::Right, 0, -1, -1},
        // Only the new bottom cell is tested: the cells above it are free.
        MoveCase{"LeftOntoAPileTop", {"", "", "", "", "2222"}, 5, 5, Move::Left, 1, 4, 4},
        MoveCase{"LeftIntoAPile", {"", "", "", "", "22222"}, 5, 5, Move::Left, 0, -1, -1},
        MoveCase{"RightIntoAPile", {"", "", "", "", "", "", "22222"}, 5, 5, Move::Right, 0, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Block, SpawnsInTheMiddleColumnAndSteps16PixelsLowerSideways) {
    FakePack pack;
    FakePack::Screen screen_stand_in;
    EffectsRecorder quiet;
    for (int direction : {DIR_LOWER_LEFT, DIR_LOWER_RIGHT}) {
        // A new board for each direction, because the block from the first pass would otherwise
        // still be on it.
        TestBoard board;
        cell* bottom = cell::start(board.f(), 4);
        ASSERT_EQ(bottom, &board.f()[SPAWN_BOTTOM]);
        EXPECT_EQ(bottom->x, 162);
        EXPECT_EQ(bottom->y, 105);
        const int moved = direction == DIR_LOWER_LEFT ? cell::move_left(bottom)
                                                      : cell::move_right(bottom);
        ASSERT_EQ(moved, 1);
        // 105 + 16 = 121.
        EXPECT_EQ(bottom->neighbour[direction]->y, 121);
    }
}

// One shift turns "123" into "231": the top stone goes to the bottom and the other two rise. Three
// shifts, through "312", restore the block.
TEST(Block, ShiftMovesEveryStoneUpAndWrapsTheTop) {
    TestBoard board;
    cell* bottom = &board.at(3, 4);
    put_block(bottom, "123");
    cell::shift(bottom);
    EXPECT_EQ(block_at(bottom), "231");
    cell::shift(bottom);
    cell::shift(bottom);
    EXPECT_EQ(block_at(bottom), "123");
}

TEST(Block, StartPlacesThePreviewAndShowsTheNextOne) {
    FakePack pack;
    FakePack::Screen screen_stand_in;
    TestBoard board;
    // Three different stones, so that a wrong order in the placed block would show.
    cell::next1 = 4;
    cell::next2 = 5;
    cell::next3 = 6;
    // Leaves a key waiting in Allegro's buffer; `cell::start` has to discard it, which the
    // `keypressed` check below confirms.
    simulate_keypress(KEY_J << 8 | 'j');
    cell* bottom = cell::start(board.f(), 9);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(block_at(bottom), "456");
    EXPECT_FALSE(keypressed());
    // Read after the start, when these fields already hold the newly dealt preview and no longer
    // 4, 5 and 6. The pixels sampled below lie at y 196, 228 and 260, one for each stone.
    const int shown[3] = {cell::next1, cell::next2, cell::next3};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(screen_stand_in.rgb(367 + 19, 180 + 32 * i + 16),
                  FakePack::colour_of(asset::stone_picture(shown[i])))
            << "preview stone " << i;
    // The preview's well is cleared from the play screen around the stones.
    EXPECT_EQ(screen_stand_in.rgb(359, 170), FakePack::BACKGROUND);
    EXPECT_EQ(screen_stand_in.rgb(409, 281), FakePack::BACKGROUND);
}

TEST(Block, StartOnAnOccupiedEntryChangesNothing) {
    FakePack pack;
    FakePack::Screen screen_stand_in;
    TestBoard board({"", "", "", "", "", "1212121212"});
    cell::next1 = 1;
    cell::next2 = 2;
    cell::next3 = 3;
    // The ten stones of column 5 fill heights 0 to 9, so height 10 is the first one above the
    // pile. `before` is taken after this change so that it includes the blocking stone.
    board.at(5, 10).type = 4;  // cell 58, the spawn's bottom cell
    const Columns before = board.columns();
    EXPECT_EQ(cell::start(board.f(), 9), nullptr);
    EXPECT_EQ(board.columns(), before);
    // Packs the three preview stones into one number, so a change in any of them or in their order
    // fails the check.
    EXPECT_EQ(cell::next1 * 100 + cell::next2 * 10 + cell::next3, 123);
    EXPECT_EQ(screen_stand_in.rgb(367 + 19, 180 + 16), 0);  // no preview drawn
}

TEST(Preview, NeverDealsABlockThatMakesARowByItself) {
    // A fixed seed makes the sequence of deals repeatable from run to run with the same library.
    std::srand(7);
    int pairs_with_a_plain_third = 0;
    bool dealt[10] = {};
    for (int i = 0; i < 20000; i++) {
        cell::deal_preview(9);
        int count[10] = {};
        for (int stone : {cell::next1, cell::next2, cell::next3}) {
            // These assertions end the test on failure, so a stone outside 1 to 9 never indexes
            // the ten-element arrays.
            ASSERT_GE(stone, 1);
            ASSERT_LE(stone, 9);
            count[stone]++;
            dealt[stone] = true;
        }
        int most = 0;
        for (int n : count) most = std::max(most, n);
        ASSERT_LT(most, 3);
        ASSERT_LT(count[STONE_RAINBOW], 2);
        // A pair plus a rainbow stone is ruled out as well as three alike: 5, 5 and rainbow gives
        // `most` 2 and one rainbow.
        ASSERT_FALSE(most == 2 && count[STONE_RAINBOW] == 1);
        // After the checks above, a `most` of 2 can only mean two equal plain stones with a
        // different plain third. The comparison adds 1 or 0.
        pairs_with_a_plain_third += most == 2;
    }
    // Guards against a dealer that meets the rules by avoiding pairs altogether: over 1000 of the
    // 20000 deals must contain one.
    EXPECT_GT(pairs_with_a_plain_third, 1000);
    for (int stone = 1; stone <= 9; stone++) EXPECT_TRUE(dealt[stone]) << "stone " << stone;
}

// The argument of `deal_preview` is the highest stone it may deal, so 4 allows stones 1 to 4.
TEST(Preview, DealsOnlyTheLevelsStones) {
    std::srand(11);
    for (int i = 0; i < 5000; i++) {
        cell::deal_preview(4);
        for (int stone : {cell::next1, cell::next2, cell::next3}) {
            ASSERT_GE(stone, 1);
            ASSERT_LE(stone, 4);
        }
    }
}

}  // namespace
