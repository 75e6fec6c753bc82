// SPDX-License-Identifier: GPL-3.0-or-later
// Where things lie on the game's 640x480 window, screen by screen: every
// button, field, box, counter and cell a window test looks at or clicks.
// Written down here once, from the game's dialogs and play screen; what they
// show is recognised in screens.h.
#ifndef QUARVELIN_WINDOW_SCREEN_GEOMETRY_H
#define QUARVELIN_WINDOW_SCREEN_GEOMETRY_H

namespace window_tests {

struct Point {
    int x, y;
};

struct Area {
    int x, y, w, h;
    constexpr int centre_x() const { return x + w / 2; }
    constexpr int centre_y() const { return y + h / 2; }
    constexpr Point centre() const { return {centre_x(), centre_y()}; }
    constexpr bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// ---------------------------------------------------------------------------
// Every screen but the intro.

constexpr int kButtonW = 136, kButtonH = 36;  // a big picture button
constexpr int kLabelTop = 5;                  // a button's label, below the button's top
constexpr Point kTitleCorner{172, 4};         // the screen's title picture

// ---------------------------------------------------------------------------
// The intro, on black.

constexpr Area kRevealArea{52, 40, 535, 273};  // the name, revealed from its middle
constexpr Area kBlinkArea{25, 315, 140, 140};  // the eyes
constexpr Area kStageArea{383, 348, 231, 107};
constexpr Point kFigureOnStage{96, 13};        // the figure's corner where its walk ends, on the stage
constexpr Area kAboveTheIntro{0, 0, 640, kRevealArea.y};  // black throughout the intro, tiled after it

// ---------------------------------------------------------------------------
// The main menu: six buttons, one under the other.

enum MenuButton { kPlay, kSettings, kHelp, kScores, kExtras, kQuit, kMenuButtons };
constexpr Area menu_button(MenuButton button) { return {252, 132 + 56 * button, kButtonW, kButtonH}; }

// ---------------------------------------------------------------------------
// A message box: a panel over the middle of the screen with a heading,
// three lines and an Ok button.

constexpr Area kMessagePanel{192, 64, 256, 384};
constexpr Point kBoxHeading{217, 96};
constexpr int kBoxLineX = 217;
constexpr int kBoxLineY[3] = {145, 175, 205};
constexpr Area kOkButton{252, 306, kButtonW, kButtonH};

// ---------------------------------------------------------------------------
// The play screen: three counters right of the board, each number 10
// pixels right of and 5 below its box's corner.

constexpr Area kTimeCounter{448, 203, 91, 46};
constexpr Area kStonesCounter{448, 290, 91, 46};
constexpr Area kScoreCounter{448, 377, 162, 46};
constexpr Point kCounterText{10, 5};

// The board: 125 cells in 11 columns, numbered column by column from the
// left, each column from the top, as the game numbers them.  The columns
// grow from 10 cells at the edges to 13 in the middle.
constexpr int kBoardCells = 125;
constexpr int kBoardColumns = 11;
constexpr int kMiddleColumn = 5;  // where every block enters

constexpr int kCellsInColumn[kBoardColumns] = {10, 11, 11, 12, 12, 13, 12, 12, 11, 11, 10};
constexpr int cells_in_column(int column) { return kCellsInColumn[column]; }
constexpr int first_cell_of_column(int column) {
    int cell = 0;
    for (int c = 0; c < column; c++) cell += cells_in_column(c);
    return cell;
}
constexpr int column_of_cell(int cell) {
    int column = 0;
    while (column + 1 < kBoardColumns && first_cell_of_column(column + 1) <= cell) column++;
    return column;
}
static_assert(first_cell_of_column(kBoardColumns) == kBoardCells);

// A stone's picture is 38x32; in the columns either side it overlaps 10
// pixels, and the strip between shows this cell alone.
constexpr int kStoneW = 38, kStoneH = 32;
constexpr int kStripLeft = 10, kStripW = kStoneW - 2 * kStripLeft;

// Columns 0 and 10 are at the edges, 5 the farthest from them.
constexpr int distance_from_the_edge(int column) {
    return column <= kMiddleColumn ? column : kBoardColumns - 1 - column;
}

// The top-left corner of a cell's picture: the columns 28 pixels apart, the
// middle one highest, each one out from it 16 pixels lower.
constexpr Point cell_corner(int cell) {
    const int column = column_of_cell(cell);
    const int top = 121 - 16 * distance_from_the_edge(column);
    return {22 + 28 * column, top + kStoneH * (cell - first_cell_of_column(column))};
}
// The preview's three stones, top to bottom.
constexpr Point preview_corner(int stone) { return {367, 180 + kStoneH * stone}; }

// ---------------------------------------------------------------------------
// The settings: the volume panel with its two sliders, the keys panel with
// its four fields, Ok and Cancel.

constexpr Area kVolumePanel{58, 142, 160, 150};
constexpr Area kKeysPanel{320, 142, 265, 150};
constexpr Area kSfxSlider{68, 182, 140, 12};
constexpr Area kMusicSlider{68, 242, 140, 12};
constexpr Area kLeftField{344, 208, 68, 20};
constexpr Area kShiftField{416, 208, 68, 20};
constexpr Area kRightField{488, 208, 68, 20};
constexpr Area kDropField{416, 256, 68, 20};
constexpr Area kKeyFields[] = {kLeftField, kShiftField, kRightField, kDropField};

// Allegro's slider with no handle picture: a handle 7 pixels wide at the
// slider's left end plus its position in pixels (0 to 133 across a 140 pixel
// slider), its middle column black from row 2 down; the slot runs along rows
// 5 to 7 only, so row 3 is black where the handle is and nowhere else.
constexpr int kSliderHandleWidth = 7;
constexpr int kMusicHandleRow = kMusicSlider.y + 3;
constexpr int kMusicHandleLeftEnd = kMusicSlider.x + kSliderHandleWidth / 2;
constexpr int kMusicHandleRightEnd = kMusicSlider.x + kMusicSlider.w - kSliderHandleWidth + kSliderHandleWidth / 2;
// Where the pointer presses and lets go: on the slider, past the middle of
// each end's handle, so that a press lands on the slider and moves the handle
// to that end; on the slider's bottom row, below the pixel read.
constexpr Point kMusicSliderLeftEnd{kMusicSlider.x + 1, kMusicSlider.y + kMusicSlider.h - 1};
constexpr Point kMusicSliderRightEnd{kMusicSlider.x + kMusicSlider.w - 1, kMusicSliderLeftEnd.y};
// A point of the music slider where a press puts the handle's middle column
// right under the pointer: 57 pixels right of the column's leftmost place,
// which is 60 of the slider's 140 steps exactly, so no rounding moves it.
constexpr Point kMusicSliderPoint{kMusicHandleLeftEnd + 57, kMusicSliderLeftEnd.y};
constexpr Area kSettingsOk{176, 376, kButtonW, kButtonH};
constexpr Area kSettingsCancel{328, 376, kButtonW, kButtonH};

// ---------------------------------------------------------------------------
// The help: six pages on one panel, and three small buttons under it.

constexpr int kHelpPages = 6;
constexpr Area kHelpPanel{50, 142, 540, 300};
constexpr Area kPreviousPage{270, 450, 20, 20};
constexpr Area kLeaveHelp{300, 450, 40, 20};
constexpr Area kNextPage{350, 450, 20, 20};
constexpr Area kBuildHintBox{400, 329, 170, 103};  // the small text of page 4

}  // namespace window_tests

#endif
