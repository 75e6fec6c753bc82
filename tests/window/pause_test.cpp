// SPDX-License-Identifier: GPL-3.0-or-later
// A level paused by P, by the Pause key, or by the window losing the
// keyboard focus: the clocks stand still, the music is silent and the board
// is hidden behind the "Paused" box until the player presses Ok.
#include "game_test.h"
#include "sound_watch.h"

#include <optional>

namespace window_tests {
namespace {

using harness::Image;

// The top stone of the falling block: the topmost stone of the middle
// column, where nothing else lies in these tests.
std::optional<int> block_top(const BoardPicture& board) {
    const int first = first_cell_of_column(kMiddleColumn);
    for (int cell = first; cell < first + cells_in_column(kMiddleColumn); cell++)
        if (board.cells[cell] > 0) return cell;
    return std::nullopt;
}

// The columns that the message box leaves in view.
constexpr int kColumnsBesideTheBox = kMiddleColumn;
constexpr int kColumnOfTheFirstBlock = 2;

bool column_has_stones(const BoardPicture& board, int column) {
    for (int k = 0; k < cells_in_column(column); k++)
        if (board.cells[first_cell_of_column(column) + k] > 0) return true;
    return false;
}

bool columns_beside_the_box_are_empty(const BoardPicture& board) {
    for (int cell = 0; cell < first_cell_of_column(kColumnsBesideTheBox); cell++)
        if (board.cells[cell] != 0) return false;
    return true;
}

enum class PauseBy { kPKey, kPauseKey, kFocusLoss };

struct Pausing {
    const char* name;
    PauseBy by;
};

void PrintTo(const Pausing& c, std::ostream* out) { *out << c.name; }

class Pause : public GameTest<::testing::TestWithParam<Pausing>> {
protected:
    void pause() {
        switch (GetParam().by) {
        case PauseBy::kPKey: press("p"); break;
        case PauseBy::kPauseKey: press("Pause"); break;
        case PauseBy::kFocusLoss: game().lose_focus(); break;
        }
    }
};

// Five seconds of pause: long enough that running clocks would have moved
// the seconds by five and the block by six cells, where the test allows two
// seconds and three cells for the moments around the pause.
constexpr int kPauseSeconds = 5;

TEST_P(Pause, StopsTheClocksAndTheMusicAndHidesTheBoardUntilOk) {
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    // A first block put in a column beside the box, so that the box cannot
    // hide it: the board must.
    press_keys({kLeftKey, kLeftKey, kLeftKey, kDropKey});
    const Image before = wait_for(
        [](const Image& shot) {
            const BoardPicture board = read_board(shot);
            return board.readable() && column_has_stones(board, kColumnOfTheFirstBlock) && block_top(board);
        },
        "the first block landed in column 2 and the next one falling");
    const int top_before = *block_top(read_board(before));

    pause();
    const Image paused = wait_for_box(kPausedBox);
    const std::optional<int> seconds = time_shown(paused);
    ASSERT_TRUE(seconds) << "no time beside the box";
    EXPECT_TRUE(columns_beside_the_box_are_empty(read_board(paused))) << "the board is not hidden";

    SoundWatch sound(run_.audio_capture());
    sound.let_the_last_sounds_fade();
    EXPECT_LE(sound.listen(kPauseSeconds).loudest, kSilenceTolerance) << "music during the pause";
    if (GetParam().by == PauseBy::kFocusLoss) {
        // The focus coming back does not end the pause.
        game().regain_focus();
        sound.restart();
        EXPECT_LE(sound.listen(1).loudest, kSilenceTolerance) << "music once the focus came back";
    }
    const Image still_paused = game().screenshot();
    EXPECT_TRUE(shows_message_box(still_paused, kPausedBox)) << "the pause ended by itself";
    EXPECT_EQ(time_shown(still_paused), seconds) << "the seconds ran during the pause";

    press("Return");
    const Image after = wait_for(
        [](const Image& shot) {
            const BoardPicture board = read_board(shot);
            return !shows_message_panel(shot) && board.readable() && block_top(board);
        },
        "the level going on, its board in view");
    EXPECT_GE(time_shown(after).value_or(-1), *seconds - 2);
    EXPECT_LE(*block_top(read_board(after)), top_before + 3) << "the block fell during the pause";
    EXPECT_TRUE(column_has_stones(read_board(after), kColumnOfTheFirstBlock)) << "the board did not come back";
    sound.restart();
    EXPECT_GT(sound.wait_for_sound().loudest, kSilenceTolerance) << "no music after the pause";

    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(, Pause,
                         ::testing::Values(Pausing{"ByP", PauseBy::kPKey}, Pausing{"ByThePauseKey", PauseBy::kPauseKey},
                                           Pausing{"ByTheWindowLosingTheFocus", PauseBy::kFocusLoss}),
                         [](const ::testing::TestParamInfo<Pausing>& info) { return std::string(info.param.name); });

// The game keys come first: P set as the key that moves the block left
// moves it, and nothing pauses.
using PauseKeyTaken = GameTest<>;

TEST_F(PauseKeyTaken, PSetAsAGameKeyMovesTheBlock) {
    constexpr int kAllegroKeyP = 16;
    run_.write(kSettingsName, "[CONTROLS]\nleft_key = " + std::to_string(kAllegroKeyP) + "\n");
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    press("p");
    const Image moved = wait_for(
        [](const Image& shot) {
            const BoardPicture board = read_board(shot);
            return board.readable() && column_has_stones(board, kMiddleColumn - 1);
        },
        "the block moved one column left");
    EXPECT_FALSE(shows_message_panel(moved));
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

}  // namespace
}  // namespace window_tests
