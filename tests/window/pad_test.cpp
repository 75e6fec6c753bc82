// SPDX-License-Identifier: GPL-3.0-or-later
// The game played with a gamepad: a level from the main menu to its end
// with the pad alone, the menus, the buttons set in allegro.cfg, the pads
// that report their d-pad three ways, a pad plugged in late and pulled out,
// and the keyboard and the mouse beside a pad.  The pad is a FIFO of the
// kernel's joystick events that a preloaded library passes off as
// /dev/input/js0 (fifo_pad.h).
#include "fifo_pad.h"
#include "game_test.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace window_tests {
namespace {

using harness::Image;

// ---------------------------------------------------------------------------
// The board.

using BlockStones = std::array<int, 3>;  // top to bottom

// The block after one shift: the bottom stone goes to the top.
BlockStones shifted(const BlockStones& stones) { return {stones[1], stones[2], stones[0]}; }

bool all_alike(const BlockStones& stones) { return stones[0] == stones[1] && stones[1] == stones[2]; }

struct FallingBlock {
    int column = -1;
    int row = -1;  // of its top stone, counted from the top of its column
    BlockStones stones{};
};

// The block on a board that holds nothing else.
std::optional<FallingBlock> lone_block(const Image& shot) {
    const BoardPicture board = read_board(shot);
    if (!board.readable()) return std::nullopt;
    std::vector<int> cells;
    for (int cell = 0; cell < kBoardCells; cell++)
        if (board.cells[cell] > 0) cells.push_back(cell);
    if (cells.size() != 3 || cells[2] != cells[0] + 2) return std::nullopt;
    const int column = column_of_cell(cells[0]);
    if (column_of_cell(cells[2]) != column) return std::nullopt;
    return FallingBlock{column, cells[0] - first_cell_of_column(column),
                        {board.cells[cells[0]], board.cells[cells[1]], board.cells[cells[2]]}};
}

Recogniser lone_block_in_column(int column) {
    return [column](const Image& shot) {
        const std::optional<FallingBlock> block = lone_block(shot);
        return block && block->column == column;
    };
}

// The board after a drop: the block landed at the bottom of `column` and
// the next one falling in the middle column, nothing else.  The stones that
// landed.
std::optional<BlockStones> landed_and_next_falling(const Image& shot, int column) {
    const BoardPicture board = read_board(shot);
    if (!board.readable()) return std::nullopt;
    const int bottom = first_cell_of_column(column) + cells_in_column(column) - 1;
    const BlockStones landed{board.cells[bottom - 2], board.cells[bottom - 1], board.cells[bottom]};
    if (std::count(landed.begin(), landed.end(), 0) != 0) return std::nullopt;
    int others = 0, others_in_the_middle = 0;
    for (int cell = 0; cell < kBoardCells; cell++) {
        if (board.cells[cell] == 0 || (cell > bottom - 3 && cell <= bottom)) continue;
        others++;
        others_in_the_middle += column_of_cell(cell) == kMiddleColumn;
    }
    if (others != 3 || others_in_the_middle != 3) return std::nullopt;
    return landed;
}

// ---------------------------------------------------------------------------
// The main menu's focus.

std::optional<MenuButton> focused_button(const Image& shot) {
    for (int button = 0; button < kMenuButtons; button++)
        if (shows_focus_lines(shot, menu_button(static_cast<MenuButton>(button))))
            return static_cast<MenuButton>(button);
    return std::nullopt;
}

Recogniser menu_focus_on(MenuButton button) {
    return [button](const Image& shot) { return shows_main_menu(shot) && focused_button(shot) == button; };
}

// The clock fixed at the start: the blocks come in the same order on every
// run (the first one of mixed stones, which a shift visibly changes).
const std::vector<std::string> kFixedClock = {"faketime", "-f", "@2026-01-01 00:00:00"};

class PadTest : public GameTest<> {
protected:
    std::string pad_folder() const { return run_.file("input"); }

    harness::LaunchOptions with_pad(PadKind kind, std::vector<std::string> prefix = {}) const {
        harness::LaunchOptions options;
        options.prefix = std::move(prefix);
        options.env = FifoPad::launch_env(pad_folder(), kind);
        return options;
    }

    FallingBlock wait_for_block(const Recogniser& shows, const std::string& what) const {
        return *lone_block(wait_for([&](const Image& shot) { return lone_block(shot) && shows(shot); }, what));
    }
    // The first block of the level, in the middle column: its stones told
    // apart by a shift.
    FallingBlock wait_for_mixed_first_block() const {
        const FallingBlock block =
            wait_for_block(lone_block_in_column(kMiddleColumn), "the first block in the middle column");
        if (all_alike(block.stones)) throw std::runtime_error("the fixed clock dealt a first block of one kind");
        return block;
    }
    // Waits until the block has fallen `rows` rows below `from`, or has left
    // its column, and returns it.
    FallingBlock wait_for_fall(const FallingBlock& from, int rows, const std::string& what) const {
        return wait_for_block(
            [&](const Image& shot) {
                const FallingBlock now = *lone_block(shot);
                return now.column != from.column || now.row >= from.row + rows;
            },
            what);
    }
    BlockStones wait_for_drop_into(int column) const {
        const Image shot = wait_for([&](const Image& s) { return landed_and_next_falling(s, column).has_value(); },
                                    "the block landed in column " + std::to_string(column) + ", the next falling");
        return *landed_and_next_falling(shot, column);
    }

    // Taps the d-pad up or down until the focus is on `button`, waiting
    // for each step.  Nothing has the focus at first: either way gives it to
    // Play.
    void focus_with_pad(FifoPad& pad, MenuButton button) const {
        for (;;) {
            const std::optional<MenuButton> now = focused_button(wait_for_main_menu());
            if (now == button) return;
            const bool down = !now || *now < button;
            pad.tap_direction(down ? Direction::kDown : Direction::kUp);
            const MenuButton next = !now ? kPlay : static_cast<MenuButton>(*now + (down ? 1 : -1));
            wait_for_dialog(menu_focus_on(next), std::string("the focus on ") + label_of(next));
        }
    }
};

// ---------------------------------------------------------------------------

using GamepadLevel = PadTest;

// From the main menu to the end of a level and back with the pad alone.
// The held left repeats: one press takes the block from the middle to the
// wall.
TEST_F(GamepadLevel, IsPlayedFromTheMenuToItsEndWithThePadAlone) {
    FifoPad pad(pad_folder(), PadKind::kXbox);
    start_at_main_menu(with_pad(PadKind::kXbox, kFixedClock));

    // A on the menu with no focus gives it to Play; A again chooses it.
    pad.tap(PadButton::kA);
    wait_for_dialog(menu_focus_on(kPlay), "the focus on Play after A");
    pad.tap(PadButton::kA);
    wait_for_box(kLevel1Announcement);
    pad.tap(PadButton::kA);
    const FallingBlock first = wait_for_mixed_first_block();

    pad.hold_direction(Direction::kLeft);
    const FallingBlock at_wall = wait_for_block(lone_block_in_column(0), "the block at the left wall");
    pad.hold_direction(Direction::kNone);
    EXPECT_EQ(at_wall.stones, first.stones) << "the stones changed on their way left";

    pad.tap(PadButton::kA);
    wait_for_block(
        [&](const Image& shot) {
            const FallingBlock now = *lone_block(shot);
            return now.column == 0 && now.stones == shifted(first.stones);
        },
        "the block at the wall shifted once");

    pad.tap(PadButton::kB);
    EXPECT_EQ(wait_for_drop_into(0), shifted(first.stones));

    pad.tap(PadButton::kStart);
    wait_for_box(kPausedBox);
    pad.tap(PadButton::kStart);
    wait_for(
        [](const Image& shot) {
            return !shows_message_panel(shot) && landed_and_next_falling(shot, 0).has_value();
        },
        "the level going on after the pause");

    // Back leaves the level once it has been held long enough.
    pad.press(PadButton::kBack);
    wait_for_box(kGameAborted);
    pad.release(PadButton::kBack);
    pad.tap(PadButton::kA);
    wait_for_dialog([](const Image& shot) { return shows_main_menu(shot) && !shows_message_panel(shot); },
                    "the main menu after the box");
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::vector<std::string> log = log_lines();
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "Level 1");
    EXPECT_EQ(log[2], "Game aborted!");
}

// ---------------------------------------------------------------------------

using GamepadMenus = PadTest;

// The d-pad moves the focus, A chooses, B goes back: out of the settings,
// out of the help (as its Return button does, not as Esc, which shows the
// page again), and on the main menu B is its Esc, which quits.  Left and
// right turn the help's pages; A answers a message box.
TEST_F(GamepadMenus, AreWalkedWithTheDpadAAndB) {
    FifoPad pad(pad_folder(), PadKind::kXbox);
    start_at_main_menu(with_pad(PadKind::kXbox));

    // The box first: after the settings or the help, Allegro's box can come
    // up in another look (grey lettering), which shows_not_implemented does
    // not know (docs/benchmarks.md).
    focus_with_pad(pad, kScores);
    pad.tap(PadButton::kA);
    wait_for_dialog(shows_not_implemented, "\"Not implemented yet.\"");
    pad.tap(PadButton::kA);
    wait_for_dialog([](const Image& shot) { return shows_main_menu(shot) && !shows_not_implemented(shot); },
                    "the main menu after the box");

    focus_with_pad(pad, kSettings);
    pad.tap(PadButton::kA);
    wait_for_dialog(shows_settings, "the settings");
    pad.tap(PadButton::kB);
    wait_for_main_menu();

    focus_with_pad(pad, kHelp);
    pad.tap(PadButton::kA);
    const auto page = [](int number) {
        return [number](const Image& shot) {
            return shows_help(shot) && shows_end_of_help_page(shot, number) &&
                   shows_pictures_of_page(shot, 1) == (number == 1);
        };
    };
    const Image first = wait_for_dialog(page(1), "help page 1");
    pad.tap_direction(Direction::kRight);
    const Image second = wait_for_dialog(page(2), "help page 2");
    EXPECT_NE(count_differing_pixels(part_of(first, kHelpPanel), part_of(second, kHelpPanel)), 0u);
    pad.tap_direction(Direction::kLeft);
    wait_for_dialog(
        [&](const Image& shot) {
            return page(1)(shot) &&
                   count_differing_pixels(part_of(shot, kHelpPanel), part_of(first, kHelpPanel)) == 0;
        },
        "help page 1 again");
    pad.tap(PadButton::kB);
    wait_for_dialog([](const Image& shot) { return shows_main_menu(shot) && !shows_help(shot); },
                    "the main menu after the help");

    pad.tap(PadButton::kB);
    EXPECT_EQ(game().wait_for_exit(), 0);
}

// ---------------------------------------------------------------------------

using GamepadSettings = PadTest;

// Shift set to X in allegro.cfg: X shifts and A no longer does.  A value
// that names no button is told and leaves its default (B drops).  The pad's
// shift sends the shift key the player set.
TEST_F(GamepadSettings, ButtonsSetInTheFileReplaceTheDefaultOnes) {
    constexpr int kAllegroKeyQ = 17;
    run_.write(kSettingsName, "[CONTROLS]\nrotate_key = " + std::to_string(kAllegroKeyQ) +
                                  "\n\n[gamepad]\nshift = x\ndrop = z\n");
    FifoPad pad(pad_folder(), PadKind::kXbox);
    start_at_main_menu(with_pad(PadKind::kXbox, kFixedClock));
    start_level_1();
    const FallingBlock first = wait_for_mixed_first_block();

    // The pad's events come in order: the drop lands the block as A and X
    // left it.
    pad.tap(PadButton::kA);
    pad.tap(PadButton::kX);
    pad.tap(PadButton::kB);
    EXPECT_EQ(wait_for_drop_into(kMiddleColumn), shifted(first.stones)) << "not shifted exactly once";

    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
    std::vector<std::string> said;
    for (const std::string& line : lines_of(game().error_output()))
        if (line.find("[gamepad]") != std::string::npos) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{
                        "quarvelin: settings: [gamepad] drop = z is not allowed; using b"});
}

// ---------------------------------------------------------------------------

// How a kind of pad is held to one side, and let go.
struct PadHolding {
    const char* name;
    PadKind kind;
    void (*hold)(FifoPad& pad, Direction direction);
    // Done before the block is watched: a move the game must not take.
    void (*at_rest)(FifoPad& pad);
};

void PrintTo(const PadHolding& c, std::ostream* out) { *out << c.name; }

void hold_dpad(FifoPad& pad, Direction direction) { pad.hold_direction(direction); }

// The left stick pushed past the dead zone (30 % of the way).
constexpr int kStickPushed = kAxisFull * 6 / 10;
constexpr int kStickNudged = kAxisFull * 2 / 10;
constexpr int kLeftStickX = 0;

void hold_left_stick(FifoPad& pad, Direction direction) {
    pad.move_axis(kLeftStickX, direction == Direction::kRight  ? kStickPushed
                               : direction == Direction::kLeft ? -kStickPushed
                                                               : 0);
}

class GamepadKinds : public PadTest, public ::testing::WithParamInterface<PadHolding> {};

// Each kind of pad at rest leaves the block falling straight (the xbox
// pad's triggers rest at the far end of their axes; a stick nudged within
// the dead zone is at rest too), its d-pad or stick held right takes the
// block to the wall, and its d-pad down drops it.
TEST_P(GamepadKinds, MoveTheBlockWithTheirDpadAndLeaveItAloneAtRest) {
    const PadHolding& holding = GetParam();
    FifoPad pad(pad_folder(), holding.kind);
    start_at_main_menu(with_pad(holding.kind));
    start_level_1();
    if (holding.at_rest) holding.at_rest(pad);
    pad.wait_until_read();

    const FallingBlock first = wait_for_block(lone_block_in_column(kMiddleColumn), "the first block");
    const FallingBlock fallen = wait_for_fall(first, 2, "the block two rows lower");
    EXPECT_EQ(fallen.column, kMiddleColumn) << "the pad at rest moved the block";

    holding.hold(pad, Direction::kRight);
    const FallingBlock at_wall =
        wait_for_block(lone_block_in_column(kBoardColumns - 1), "the block at the right wall");
    holding.hold(pad, Direction::kNone);
    pad.tap_direction(Direction::kDown);
    EXPECT_EQ(wait_for_drop_into(kBoardColumns - 1), at_wall.stones);

    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , GamepadKinds,
    ::testing::Values(PadHolding{"XboxDpad", PadKind::kXbox, hold_dpad, nullptr},
                      PadHolding{"XboxLeftStick", PadKind::kXbox, hold_left_stick,
                                 [](FifoPad& pad) { pad.move_axis(kLeftStickX, kStickNudged); }},
                      PadHolding{"Snes", PadKind::kSnes, hold_dpad, nullptr},
                      PadHolding{"DpadButtons", PadKind::kDpadButtons, hold_dpad, nullptr}),
    [](const ::testing::TestParamInfo<PadHolding>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct LatePlugging {
    const char* name;
    bool folder_from_the_start;  // else the pad's folder comes with it
};

void PrintTo(const LatePlugging& c, std::ostream* out) { *out << c.name; }

class GamepadPlugging : public PadTest, public ::testing::WithParamInterface<LatePlugging> {};

// A pad plugged in once the menu is up is found, whether the folder of
// pads was there (the game watches it) or not (the game looks again every
// few seconds).  Pulled out with left held, it lets go: the block falls
// again and the keyboard moves it away from the wall for good.
TEST_P(GamepadPlugging, APadPluggedInLateIsFoundAndOnePulledOutLetsGo) {
    if (GetParam().folder_from_the_start) std::filesystem::create_directory(pad_folder());
    start_at_main_menu(with_pad(PadKind::kXbox));
    FifoPad pad(pad_folder(), PadKind::kXbox);
    pad.tap(PadButton::kA);
    wait_for_dialog(menu_focus_on(kPlay), "the focus on Play after A on the pad plugged in");
    pad.tap(PadButton::kA);
    wait_for_box(kLevel1Announcement);
    pad.tap(PadButton::kA);

    wait_for_block(lone_block_in_column(kMiddleColumn), "the first block");
    pad.hold_direction(Direction::kLeft);
    // Held against the wall, the block falls no further: each repeat of
    // left starts its fall step again.
    const FallingBlock at_wall = wait_for_block(lone_block_in_column(0), "the block at the left wall");
    pad.unplug();
    const FallingBlock falling = wait_for_fall(at_wall, 1, "the block falling at the wall once the pad is out");
    ASSERT_EQ(falling.column, 0);

    press(kRightKey);
    const FallingBlock moved = wait_for_block(lone_block_in_column(1), "the block moved right by the keyboard");
    const FallingBlock lower = wait_for_fall(moved, 2, "the block two rows lower");
    EXPECT_EQ(lower.column, 1) << "the block went back to the wall";

    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(, GamepadPlugging,
                         ::testing::Values(LatePlugging{"FolderFromTheStart", true},
                                           LatePlugging{"FolderAppearingLate", false}),
                         [](const ::testing::TestParamInfo<LatePlugging>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------

using GamepadBeside = PadTest;

// With a pad plugged in and left alone, the keyboard plays and the mouse
// clicks as without one.  A key field clicked with the mouse takes no
// press of the pad (it would take any key): the field keeps its key while
// the pad's A and B go by, and the keyboard sets the next field.
TEST_F(GamepadBeside, KeysAndTheMouseWorkAndAKeyFieldTakesNothingFromThePad) {
    constexpr int kAllegroKeyX = 24;
    FifoPad pad(pad_folder(), PadKind::kXbox);
    start_at_main_menu(with_pad(PadKind::kXbox));
    pad.wait_until_read();
    start_level_1();
    const FallingBlock first = wait_for_block(lone_block_in_column(kMiddleColumn), "the first block");
    press_keys({kLeftKey, kLeftKey, kDropKey});
    EXPECT_EQ(wait_for_drop_into(kMiddleColumn - 2), first.stones);
    give_up_level();

    wait_for_main_menu();
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    click(kLeftField);
    wait_for_dialog([](const Image& shot) { return look_of(shot, kLeftField) == FieldLook::kFocused; },
                    "the left field focused");
    pad.tap(PadButton::kA);
    pad.tap(PadButton::kB);
    pad.wait_until_read();
    click(kRightField);
    const Image moved_on = wait_for_dialog(
        [](const Image& shot) {
            return look_of(shot, kRightField) == FieldLook::kFocused && look_of(shot, kLeftField) == FieldLook::kPlain;
        },
        "the right field focused");
    EXPECT_TRUE(field_shows(moved_on, kLeftField, kLeftKey)) << "the left field took a press of the pad";
    press("x");
    wait_for_dialog([](const Image& shot) { return field_shows(shot, kRightField, "x"); },
                    "the right field showing \"x\"");
    click(kSettingsOk);
    EXPECT_EQ(quit_from_main_menu(), 0);
    expect_saved_settings({{"right_key", std::to_string(kAllegroKeyX)}});
}

}  // namespace
}  // namespace window_tests
