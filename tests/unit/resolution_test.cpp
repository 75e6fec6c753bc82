// SPDX-License-Identifier: GPL-3.0-or-later
// Rows, hexagons, their deletion and what a landing earns.
#include "assets.h"
#include "board_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A hexagon of 1s around the cell 1 up in column 2, on fillers 5 and 6.
const Columns RING = {"", "511", "131", "611"};

// One board and what a single pass must do to it. In the tables 7 stands for the rainbow stone, 8
// for black and 9 for white; the other digits are colours. The pass's return value is checked
// against deleted, and after lists what remains once the stones above the gaps have dropped.
struct PassCase {
    const char* name;
    Columns before;
    int deleted;
    Columns after;
};

using Pass = int (*)(cell*);

// GoogleTest prints a parameter through this operator when a case fails; a struct without one is
// dumped as raw bytes.
std::ostream& operator<<(std::ostream& out, const PassCase& k) { return out << k.name; }

// A pass run on each board of a table must delete exactly what the rules say
// and leave no mark behind.
void expect_pass(Pass pass, const PassCase& k) {
    // Nothing reads this recorder, but the pass plays, shows and pauses as it works, and those
    // effects land here.
    EffectsRecorder quiet;
    TestBoard board(k.before);
    EXPECT_EQ(pass(board.f()), k.deleted);
    // The tables leave out empty columns at the right, while the board reports all FIELD_COLUMNS
    // of them. Padding a copy makes the two comparable; {} becomes a wholly empty board.
    Columns expected = k.after;
    expected.resize(FIELD_COLUMNS);
    EXPECT_EQ(board.columns(), expected);
    // A mark left on a surviving stone would not show in the columns compared above, so it is
    // checked apart.
    EXPECT_TRUE(board.unmarked());
}

class RowPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(RowPass, DeletesExactlyTheRowsOfTheRules) { expect_pass(cell::check_triplets, GetParam()); }

// Columns list stones from the bottom up; a vertical line reads that way.
INSTANTIATE_TEST_SUITE_P(
    Rules, RowPass,
    ::testing::Values(
        PassCase{"ColourColourRainbow", {"117"}, 3, {""}},
        PassCase{"RainbowColourColour", {"711"}, 3, {""}},
        PassCase{"ColourRainbowRainbow", {"177"}, 3, {""}},
        PassCase{"ColourRainbowOtherColour", {"172"}, 0, {"172"}},
        PassCase{"RainbowColourRainbow", {"717"}, 0, {"717"}},
        PassCase{"ThreeRainbows", {"777"}, 0, {"777"}},
        PassCase{"ThreeBlacks", {"888"}, 0, {"888"}},
        PassCase{"TwoBlacksAndARainbow", {"887"}, 0, {"887"}},
        PassCase{"DiagonalUpperRight", {"", "52", "62", "562"}, 3, {"", "5", "6", "56"}},
        PassCase{"FourInAColumnUnderOthers", {"211113"}, 4, {"23"}},
        PassCase{"TwoRowsInOnePass", {"111", "", "", "", "", "", "", "", "", "", "222"}, 6, {}},
        PassCase{"OneRainbowServesTwoColours", {"", "52", "62", "117"}, 5, {"", "5", "6"}},
        PassCase{"ThreeWhitesTakeEveryBlack",
                 {"88", "", "", "", "", "999", "", "", "", "", "18"}, 6,
                 {"", "", "", "", "", "", "", "", "", "", "1"}},
        PassCase{"TwoWhitesAndARainbowLeaveTheBlacks", {"88", "997"}, 3, {"88"}},
        PassCase{"NothingToFind", {"12", "34", "56"}, 0, {"12", "34", "56"}}),
    [](const auto& info) { return std::string(info.param.name); });

class RingPass : public ::testing::TestWithParam<PassCase> {};

// In AroundAnotherColour the six 1s go together with the 3 they enclose: columns 1 and 3 lose two
// stones each and keep their filler, column 2 loses all three, 7 in total.
TEST_P(RingPass, DeletesExactlyTheHexagonsOfTheRules) { expect_pass(cell::check_rings, GetParam()); }

// Hexagons found in one pass may share stones, and a shared stone counts once: TwoSharingTwoStones
// has two hexagons of 7 with the two 1s of column 3 in common, so 7 + 7 - 2 = 12.
INSTANTIATE_TEST_SUITE_P(
    Rules, RingPass,
    ::testing::Values(
        PassCase{"AroundAnotherColour", RING, 7, {"", "5", "", "6"}},
        PassCase{"SixBlacksAroundAnything", {"", "588", "898", "688"}, 7, {"", "5", "", "6"}},
        PassCase{"SixWhites", {"", "599", "929", "699"}, 7, {"", "5", "", "6"}},
        PassCase{"RainbowIsNoWildcard", {"", "511", "137", "611"}, 0, {"", "511", "137", "611"}},
        PassCase{"TwoSharingTwoStones", {"", "511", "131", "611", "141", "211"}, 12,
                 {"", "5", "", "6", "", "2"}},
        PassCase{"NotAtTheEdgeColumn", {"111", "111"}, 0, {"111", "111"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A hexagon is identified here by one corner, the cell whose lower right neighbour is its centre.
// Such a corner counts only if the centre has all six neighbours, which rules out centres at the
// border. Both ends of each range are included.
TEST(RingCorners, AreTheCellsWhoseLowerRightNeighbourIsInterior) {
    // Seen from the hexagon pass: the cells it asks for a hexagon.
    const std::pair<int, int> ranges[] = {{0, 8},   {10, 18}, {21, 30}, {32, 41}, {44, 54},
                                          {57, 66}, {70, 79}, {82, 90}, {94, 102}};
    TestBoard board;
    int corners = 0;
    for (int i = 0; i < FIELD_CELLS; i++) {
        bool listed = false;
        for (auto [first, last] : ranges) listed |= i >= first && i <= last;
        // Fill the hexagon this cell would be the corner of, if any.
        TestBoard probe;
        cell& c = probe.f()[i];
        cell* centre = c.neighbour[DIR_LOWER_RIGHT];
        // Starting from the null check keeps the loop from following a missing centre; the loop
        // then stops at the first neighbour that is missing.
        bool complete = centre != nullptr;
        for (int d = 0; complete && d < 6; d++) complete = centre->neighbour[d] != nullptr;
        EXPECT_EQ(complete, listed) << "cell " << i;
        corners += complete;
    }
    // The sum of the nine ranges: 9 + 9 + 10 + 10 + 11 + 10 + 10 + 9 + 9.
    EXPECT_EQ(corners, 87);
}

// What the player sees and hears while a pass works.
TEST(PassEffects, ALandingThatFormsNothingIsSilentAndInstant) {
    EffectsRecorder recorder;
    TestBoard board({"12", "34"});
    int stones_left = 20;
    cell::resolve(board.f(), stones_left, 10);
    EXPECT_TRUE(recorder.effects.empty());
    EXPECT_EQ(stones_left, 20);
}

TEST(PassEffects, ARowSoundsShowsAndPausesTwiceGivingTheTimeBack) {
    EffectsRecorder recorder;
    TestBoard board({"111"});
    tcount = 5;
    cell::check_triplets(board.f());
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(recorder.effects.size(), 5u);
    EXPECT_EQ(recorder.effects[0].kind, Effect::Play);
    EXPECT_EQ(recorder.effects[0].value, asset::ROW_SAMPLE);
    EXPECT_EQ(recorder.effects[0].frequency, 1000);
    EXPECT_EQ(recorder.effects[0].loop, 0);
    EXPECT_EQ(recorder.effects[1].kind, Effect::Show);
    EXPECT_EQ(recorder.effects[1].board[0], "111");  // shown before it vanishes
    EXPECT_EQ(recorder.effects[1].marks[9], 1);      // column 0's bottom cell
    EXPECT_EQ(recorder.effects[2].kind, Effect::Pause);
    EXPECT_EQ(recorder.effects[2].value, PASS_PAUSE_MS);
    EXPECT_EQ(recorder.effects[3].kind, Effect::Show);
    EXPECT_EQ(recorder.effects[3].board[0], "");
    EXPECT_EQ(recorder.effects[4].kind, Effect::Pause);
    // Both pauses are added to tcount, on top of the 5 it started from.
    EXPECT_EQ(tcount.load(), 5 + 2 * PASS_PAUSE_MS);
}

TEST(PassEffects, AHexagonSilencesTheTenSecondWarning) {
    EffectsRecorder recorder;
    TestBoard board(RING);
    cell::check_rings(board.f());
    // One effect more than a row gives: the Stop comes between the first show and its pause.
    ASSERT_EQ(recorder.effects.size(), 6u);
    EXPECT_EQ(recorder.effects[0].value, asset::RING_SAMPLE);
    EXPECT_EQ(recorder.effects[1].kind, Effect::Show);
    EXPECT_EQ(recorder.effects[2].kind, Effect::Stop);
    EXPECT_EQ(recorder.effects[2].value, asset::TEN_SECONDS_SAMPLE);
    EXPECT_EQ(recorder.effects[3].kind, Effect::Pause);
}

// The black in column 0 is no part of the row of whites, so the first show still has it without a
// mark; by the second show it is gone.
TEST(PassEffects, BlacksTakenByWhitesShowUnmarkedUntilTheCollapse) {
    EffectsRecorder recorder;
    TestBoard board({"8", "999"});
    cell::check_triplets(board.f());
    const Effect& first_show = recorder.effects[1];
    ASSERT_EQ(first_show.kind, Effect::Show);
    EXPECT_EQ(first_show.board[0], "8");
    EXPECT_EQ(first_show.marks[9], 0);
    EXPECT_EQ(recorder.effects[3].board[0], "");
}

// What a landing earns.
struct CreditCase {
    // The expected changes, not totals. In these cases a turn of three earns nothing and a larger
    // one of n stones earns n * (n - 1): 4 give 12, 7 give 42, 12 give 132. Each hexagon adds 10
    // seconds. The last two fields count passes that sounded, so two hexagons at once make one.
    const char* name;
    Columns before;
    int stones, points, seconds, row_passes, ring_passes;
};

std::ostream& operator<<(std::ostream& out, const CreditCase& k) { return out << k.name; }

// The instance below is registered as Turns/Resolution, which keeps it apart from the plain
// Resolution tests further down.
class Resolution : public ::testing::TestWithParam<CreditCase> {};

// In ThreeThenThreeAreTwoTurns, 221112 loses its 1s, the last 2 drops onto the other two, and a
// second turn takes them. Credited together, six stones would earn 30; as two turns of three they
// earn 0.
TEST_P(Resolution, CreditsEveryTurnOnItsOwn) {
    const CreditCase& k = GetParam();
    EffectsRecorder recorder;
    TestBoard board(k.before);
    int stones_left = 100;
    // These counters are globals that outlive a test, so each case sets them first. Starting above
    // zero also tells adding from overwriting.
    totscore = 1000;
    seccount = 60;
    cell::resolve(board.f(), stones_left, 10);
    EXPECT_EQ(100 - stones_left, k.stones);
    EXPECT_EQ(totscore - 1000, k.points);
    EXPECT_EQ(seccount.load() - 60, k.seconds);
    EXPECT_EQ(recorder.played(asset::ROW_SAMPLE), k.row_passes);
    EXPECT_EQ(recorder.played(asset::RING_SAMPLE), k.ring_passes);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, Resolution,
    ::testing::Values(CreditCase{"ThreeEarnNothing", {"111"}, 3, 0, 0, 1, 0},
                      CreditCase{"FourEarnTwelve", {"1111"}, 4, 12, 0, 1, 0},
                      CreditCase{"FiveEarnTwenty", {"11111"}, 5, 20, 0, 1, 0},
                      CreditCase{"ThreeThenThreeAreTwoTurns", {"221112"}, 6, 0, 0, 2, 0},
                      CreditCase{"OneHexagon", RING, 7, 42, 10, 0, 1},
                      CreditCase{"TwoHexagonsAtOnce", {"", "511", "131", "611", "141", "211"},
                                 12, 132, 20, 0, 1},
                      CreditCase{"HexagonFirstThenRow",
                                 {"", "511", "131", "611", "", "", "", "", "", "222"}, 10, 42,
                                 10, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The row in column 9 is complete from the start, beside the hexagon. The table above only counts
// the sounds; this checks their order.
TEST(Resolution, HexagonGoesBeforeARowMadeByTheSameLanding) {
    EffectsRecorder recorder;
    TestBoard board({"", "511", "131", "611", "", "", "", "", "", "222"});
    int stones_left = 100;
    cell::resolve(board.f(), stones_left, 10);
    std::vector<int> sounds;
    for (const Effect& e : recorder.effects)
        if (e.kind == Effect::Play) sounds.push_back(e.value);
    EXPECT_EQ(sounds, (std::vector<int>{asset::RING_SAMPLE, asset::ROW_SAMPLE}));
}

// Random boards that obey gravity, a random block landing on one of them,
// and the whole resolution: the board must still obey gravity, carry no
// marks, and every stone that left it must have been credited.
TEST(Resolution, RandomLandingsKeepTheBoardSoundAndCountEveryStone) {
    EffectsRecorder quiet;
    // A fixed seed repeats the same rounds on each run, so a reported round number can be found
    // again. Another standard library may draw other boards, as the distributions are not
    // specified exactly.
    std::mt19937 random(20261215);
    for (int round = 0; round < 2000; round++) {
        Columns columns(FIELD_COLUMNS);
        for (int col = 0; col < FIELD_COLUMNS; col++) {
            // Three cells stay free in each column, so the block fits wherever it lands.
            const int height = std::uniform_int_distribution<int>(0, column_cells(col) - 3)(random);
            for (int k = 0; k < height; k++)
                columns[col] += static_cast<char>('0' + std::uniform_int_distribution<int>(1, 9)(random));
        }
        const int col = std::uniform_int_distribution<int>(0, FIELD_COLUMNS - 1)(random);
        for (int k = 0; k < 3; k++)
            columns[col] += static_cast<char>('0' + std::uniform_int_distribution<int>(1, 9)(random));
        TestBoard board(columns);
        // Counted with the block already on the board, so its three stones are part of the
        // balance.
        const int before = board.stones();
        int stones_left = 1000;
        cell::resolve(board.f(), stones_left, 10);
        ASSERT_TRUE(board.obeys_gravity()) << "round " << round;
        ASSERT_TRUE(board.unmarked()) << "round " << round;
        // Holds over all turns of the landing, and includes stones taken without matching, such as
        // a hexagon's centre or blacks removed by whites.
        ASSERT_EQ(before - board.stones(), 1000 - stones_left) << "round " << round;
    }
}

}  // namespace
