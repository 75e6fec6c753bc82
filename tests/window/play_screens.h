// SPDX-License-Identifier: GPL-3.0-or-later
// What the game shows while a game is played -- the main menu, message
// boxes, the counters, the stones on the board and in the preview -- drawn
// here with Allegro from the built asset pack exactly as the game draws it,
// and compared with the window pixel for pixel.
#ifndef QUARVELIN_WINDOW_PLAY_SCREENS_H
#define QUARVELIN_WINDOW_PLAY_SCREENS_H

#include "harness/image.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>

namespace window_tests {

struct Area {
    int x, y, w, h;
};

constexpr Area kMessagePanel{192, 64, 256, 384};
constexpr Area kOkButton{252, 306, 136, 36};
constexpr Area kTimeCounter{448, 203, 91, 46};
constexpr Area kStonesCounter{448, 290, 91, 46};
constexpr Area kScoreCounter{448, 377, 162, 46};

// The centre of each main menu button, from Play (0) to Quit (5).
constexpr int kMenuButtonX = 320;
constexpr int menu_button_y(int button) { return 150 + 56 * button; }
constexpr int kOkButtonX = kOkButton.x + kOkButton.w / 2, kOkButtonY = kOkButton.y + kOkButton.h / 2;

// A message box: a heading and three lines, any of them empty.
struct MessageBox {
    std::string heading, line2, line3, line4;
};
std::ostream& operator<<(std::ostream& out, const MessageBox& box);

// The pixels of the box's panel that differ from the box as the game draws
// it: the panel, the lines of text, and the label of its Ok button (the
// button's face is tiled at a random offset and left out).
std::size_t message_box_differences(const harness::Image& shot, const MessageBox& box);
bool shows_message_box(const harness::Image& shot, const MessageBox& box);
// The panel of a message box with `heading`, whatever its lines say.
bool shows_box_heading(const harness::Image& shot, const std::string& heading);
// The panel of a message box below its button, whatever the box says.
bool shows_message_panel(const harness::Image& shot);

// The six labels of the main menu's buttons, each on its button.
bool shows_main_menu(const harness::Image& shot);

// The value a counter shows when it is one of lowest..highest, drawn
// exactly as the game draws it.
std::optional<int> counter_value(const harness::Image& shot, Area counter, int lowest, int highest);
bool counter_shows(const harness::Image& shot, Area counter, int value);
// The counter's box with no number in it.
bool counter_is_blank(const harness::Image& shot, Area counter);

// The board: 125 cells, numbered column by column from the left, each
// column from the top, as the game numbers them.
constexpr int kBoardCells = 125;
constexpr int kBoardColumns = 11;
constexpr int kMiddleColumn = 5;  // where every block enters
constexpr int kUnreadable = -1;  // a cell whose picture is no stone and no empty cell
using Stones = std::array<int, kBoardCells>;  // stone type per cell, 0 for empty
int column_of_cell(int cell);
int first_cell_of_column(int column);
int cells_in_column(int column);

// The board and the preview as the screen shows them; a cell in the middle
// of a change (a vanishing row, a board half drawn) reads as kUnreadable.
struct BoardPicture {
    Stones cells{};
    std::array<int, 3> preview{};  // top to bottom
    bool readable() const;
};
BoardPicture read_board(const harness::Image& shot);

}  // namespace window_tests

#endif
