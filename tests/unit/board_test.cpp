// SPDX-License-Identifier: GPL-3.0-or-later
// The board's geometry, links and drawing.
#include "classes.h"
#include "assets.h"
#include "fake_pack.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

class Board : public ::testing::Test {
protected:
    // Declared before f, because members are initialised in order and f takes its address from
    // this vector. Resizing the vector would leave both f and the links dangling.
    std::vector<cell> board = std::vector<cell>(FIELD_CELLS);
    cell* f = board.data();
    void SetUp() override { cell::create_field(f); }
    // A null link becomes -1, which no real cell has, so links can be compared with plain numbers
    // in a table.
    int index_of(const cell* c) const { return c ? static_cast<int>(c - f) : -1; }
};

// Both first and last are inclusive cell indices; the y values are those of these two cells.
struct ColumnRow {
    int column, first, last, x, top_y, bottom_y;
};

TEST_F(Board, EveryCellLiesWhereItsColumnPutsIt) {
    const ColumnRow table[] = {
        {0, 0, 9, 22, 121, 409},      {1, 10, 20, 50, 105, 425},   {2, 21, 31, 78, 89, 409},
        {3, 32, 43, 106, 73, 425},    {4, 44, 55, 134, 57, 409},   {5, 56, 68, 162, 41, 425},
        {6, 69, 80, 190, 57, 409},    {7, 81, 92, 218, 73, 425},   {8, 93, 103, 246, 89, 409},
        {9, 104, 114, 274, 105, 425}, {10, 115, 124, 302, 121, 409},
    };
    for (const ColumnRow& row : table) {
        SCOPED_TRACE(testing::Message() << "column " << row.column);
        for (int i = row.first; i <= row.last; i++) {
            EXPECT_EQ(f[i].x, row.x) << "cell " << i;
            EXPECT_EQ(f[i].y, row.top_y + 32 * (i - row.first)) << "cell " << i;
        }
        // Ties the length of the column to its height: column 1 has cells 10 to 20, so its last
        // lies at 105 + 32 * 10 = 425.
        EXPECT_EQ(f[row.last].y, row.bottom_y);
    }
}

TEST_F(Board, StartsEmptyAndUnmarked) {
    for (int i = 0; i < FIELD_CELLS; i++) {
        EXPECT_EQ(f[i].type, STONE_NONE) << "cell " << i;
        EXPECT_EQ(f[i].mark(), 0) << "cell " << i;
    }
}

TEST_F(Board, NeighboursOfTheExampleCells) {
    // Matches what index_of returns for a null link.
    constexpr int none = -1;
    // cell, then up, upper right, lower right, down, lower left, upper left
    const std::array<int, 7> table[] = {
        {0, none, 10, 11, 1, none, none},   {9, 8, 19, 20, none, none, none},
        {20, 19, 31, none, none, none, 9},  {56, none, none, 69, 57, 44, none},
        {58, 57, 70, 71, 59, 46, 45},       {68, 67, 80, none, none, none, 55},
        {115, none, none, none, 116, 105, 104}, {124, 123, none, none, none, 114, 113},
    };
    for (const auto& row : table)
        for (int d = 0; d < 6; d++)
            EXPECT_EQ(index_of(f[row[0]].neighbour[d]), row[d + 1])
                << "cell " << row[0] << " direction " << d;
}

TEST_F(Board, LinksPairUpAndPointAtTheirOffsets) {
    // Offsets in the order of the neighbour array, clockwise from up. Columns stand 28 pixels
    // apart and are shifted by 16, half the 32 pixels between cells of one column.
    const int dx[6] = {0, 28, 28, 0, -28, -28};
    const int dy[6] = {-32, -16, 16, 32, 16, -16};
    for (int i = 0; i < FIELD_CELLS; i++) {
        for (int d = 0; d < 6; d++) {
            const cell* n = f[i].neighbour[d];
            if (!n) continue;
            // Opposite directions are three apart: upper right is 1 and lower left 4, and from
            // upper left (5 + 3) % 6 = 2 leads back to lower right.
            EXPECT_EQ(n->neighbour[(d + 3) % 6], &f[i]) << "cell " << i << " direction " << d;
            EXPECT_EQ(n->x - f[i].x, dx[d]) << "cell " << i << " direction " << d;
            EXPECT_EQ(n->y - f[i].y, dy[d]) << "cell " << i << " direction " << d;
        }
    }
}

// A null link must mean that no cell of the board lies at that offset.
TEST_F(Board, NullLinksOnlyWhereTheBoardEnds) {
    const int dx[6] = {0, 28, 28, 0, -28, -28};
    const int dy[6] = {-32, -16, 16, 32, 16, -16};
    for (int i = 0; i < FIELD_CELLS; i++) {
        for (int d = 0; d < 6; d++) {
            // Looks only at the links the pairing test skips; without this, a board with no links
            // at all would pass that one.
            if (f[i].neighbour[d]) continue;
            for (int j = 0; j < FIELD_CELLS; j++)
                EXPECT_FALSE(f[j].x == f[i].x + dx[d] && f[j].y == f[i].y + dy[d])
                    << "cell " << i << " misses cell " << j << " in direction " << d;
        }
    }
}

TEST_F(Board, CountsCellsByNumberOfNeighbours) {
    int cells_with[7] = {};
    for (int i = 0; i < FIELD_CELLS; i++) {
        int links = 0;
        for (cell* n : f[i].neighbour) links += n != nullptr;
        cells_with[links]++;
    }
    // The four counts add up to 125, the whole board, so they also rule out cells with fewer than
    // three neighbours.
    EXPECT_EQ(cells_with[6], 87);
    EXPECT_EQ(cells_with[5], 4);
    EXPECT_EQ(cells_with[4], 24);
    EXPECT_EQ(cells_with[3], 10);
}

TEST_F(Board, InteriorCellsAreTheInnerCellsOfColumnsOneToNine) {
    for (int col = 0; col < FIELD_COLUMNS; col++) {
        const int first = column_first_index(col);
        for (int k = 0; k < column_cells(col); k++) {
            int links = 0;
            for (cell* n : f[first + k].neighbour) links += n != nullptr;
            const bool inner = col >= 1 && col <= 9 && k > 0 && k < column_cells(col) - 1;
            // Comparing the two truths checks both ways: an inner cell must have six links and an
            // edge cell must not. Columns 1 to 9 have 105 cells, and without their 18 end cells
            // that leaves the 87 counted above.
            EXPECT_EQ(links == 6, inner) << "column " << col << " cell " << k;
        }
    }
}

TEST_F(Board, EmptyRemovesStonesAndKeepsEverythingElse) {
    // Taken before the stones are placed; the loop then gives the copy the same marks, so that
    // positions, marks and links can all be compared after the call.
    std::vector<cell> before(board);
    for (int i = 0; i < FIELD_CELLS; i++) {
        // Runs through types 1 to 9, while the marks run through 0 to 2, so stones of every type
        // are removed from cells with differing marks.
        f[i].type = 1 + i % 9;
        f[i].set_mark(i % 3);
        before[i].set_mark(i % 3);
    }
    cell::empty(f);
    for (int i = 0; i < FIELD_CELLS; i++) {
        EXPECT_EQ(f[i].type, STONE_NONE);
        EXPECT_EQ(f[i].x, before[i].x);
        EXPECT_EQ(f[i].y, before[i].y);
        EXPECT_EQ(f[i].mark(), i % 3);
        // The copy's links still point into the board itself.
        for (int d = 0; d < 6; d++) EXPECT_EQ(f[i].neighbour[d], before[i].neighbour[d]);
    }
}

// Drawing one cell, against a pack whose every picture is one solid colour.
class CellDrawing : public Board {
protected:
    FakePack pack;
    BITMAP* target = nullptr;
    void SetUp() override {
        // This override replaces the base one, so it has to call it; otherwise the cells would
        // have no positions or links.
        Board::SetUp();
        target = create_bitmap_ex(32, BOARD_W, BOARD_H);
        clear_to_color(target, FakePack::BACKGROUND);
    }
    void TearDown() override { destroy_bitmap(target); }
    // The colour at the centre of a cell's picture.
    int centre_of(const cell& c) const {
        // The mask drops the top byte of the 32-bit pixel, leaving the plain colour that
        // FakePack's values are compared with.
        return getpixel(target, c.x + asset::STONE_W / 2, c.y + asset::STONE_H / 2) & 0xFFFFFF;
    }
};

TEST_F(CellDrawing, AStoneShowsThePictureOfItsType) {
    for (int type = 1; type <= 9; type++) {
        cell& c = f[58];
        c.type = type;
        c.draw(target);
        EXPECT_EQ(centre_of(c), FakePack::colour_of(asset::stone_picture(type))) << "type " << type;
    }
}

TEST_F(CellDrawing, MarkedStonesShowDeletionPictures) {
    struct Case {
        int mark, first, count;
    };
    for (Case k : {Case{1, asset::ROW_DELETE_FIRST, asset::ROW_DELETE_PICTURES},
                   Case{2, asset::RING_DELETE_FIRST, asset::RING_DELETE_PICTURES}}) {
        std::vector<bool> seen(k.count, false);
        // One draw shows just one picture of the mark's series. Each of the 200 draws must show a
        // picture from the series, and together they must show all of them.
        for (int round = 0; round < 200; round++) {
            cell& c = f[58];
            c.type = 3;
            c.set_mark(k.mark);
            c.draw(target);
            const int colour = centre_of(c);
            int picture = -1;
            for (int p = 0; p < k.count; p++)
                if (FakePack::colour_of(k.first + p) == colour) picture = p;
            // ASSERT rather than EXPECT, because going on with -1 would index outside seen.
            ASSERT_NE(picture, -1) << "mark " << k.mark << " drew colour " << colour;
            seen[picture] = true;
        }
        for (int p = 0; p < k.count; p++) EXPECT_TRUE(seen[p]) << "mark " << k.mark << " picture " << p;
    }
}

TEST_F(CellDrawing, EmptyCellsAndUnknownMarksDrawNothing) {
    struct Case {
        int type, mark;
    };
    // An empty cell with each mark from 0 to 2, then a stone with marks just past either end of
    // that range. The bitmap is not cleared between cases, which works because none of them may
    // draw.
    for (Case k : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{4, 3}, Case{4, -1}}) {
        cell& c = f[58];
        c.type = k.type;
        c.set_mark(k.mark);
        c.draw(target);
        EXPECT_EQ(centre_of(c), FakePack::BACKGROUND) << "type " << k.type << " mark " << k.mark;
    }
}

}  // namespace

namespace {

// The whole board bitmap, composed from an empty board (marks or not), is
// the play screen's board area and nothing else.
TEST_F(CellDrawing, AnEmptyBoardComposesAsThePlainBackground) {
    // compose_board draws into the global buffer, not the fixture's target, so the test has to
    // make it first and free it afterwards.
    buffer = create_bitmap_ex(32, BOARD_W, BOARD_H);
    // Filled with another colour first, so that a pixel compose_board fails to cover is counted as
    // stray.
    clear_to_color(buffer, 0xFFFFFF);
    for (int i = 0; i < FIELD_CELLS; i++) f[i].set_mark(i % 3);
    compose_board(f);
    int stray = 0;
    for (int y = 0; y < BOARD_H; y++)
        for (int x = 0; x < BOARD_W; x++)
            stray += (getpixel(buffer, x, y) & 0xFFFFFF) != FakePack::BACKGROUND;
    EXPECT_EQ(stray, 0);
    destroy_bitmap(buffer);
    // Cleared so that later tests do not find a pointer to the destroyed bitmap.
    buffer = nullptr;
}

TEST_F(CellDrawing, HigherCellsAreDrawnOverLowerOnes) {
    buffer = create_bitmap_ex(32, BOARD_W, BOARD_H);
    // Cell 70 is the upper-right neighbour of cell 58: the right edge of
    // 58's picture lies under the lower left of 70's.
    f[58].type = 2;
    // A different type from cell 58, so the colour tells which of the two pictures lies on top.
    f[70].type = 3;
    compose_board(f);
    // Cell 58 is at (162, 105) and cell 70 at (190, 89), so the point is (192, 106): 30 right and
    // 1 down in the lower picture, 2 right and 17 down in the higher one.
    const int overlap_x = f[70].x + 2, overlap_y = f[58].y + 1;
    EXPECT_EQ(getpixel(buffer, overlap_x, overlap_y) & 0xFFFFFF,
              FakePack::colour_of(asset::stone_picture(3)));
    destroy_bitmap(buffer);
    buffer = nullptr;
}

}  // namespace
