// SPDX-License-Identifier: GPL-3.0-or-later
// What a screenshot of the game shows: which screen is up, what a message
// box says, what the counters, the board and the preview hold.  Every check
// compares pixels with pictures and lettering drawn in this process from the
// built asset pack (screen_pictures.h), never with stored screenshots; where
// things lie is in screen_geometry.h.
#ifndef QUARVELIN_WINDOW_SCREENS_H
#define QUARVELIN_WINDOW_SCREENS_H

#include "screen_geometry.h"
#include "screen_pictures.h"

#include "assets.h"
#include "harness/image.h"

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace window_tests {

// Any of the checks below, or a test's own: true when the shot shows it.
using Recogniser = std::function<bool(const harness::Image& shot)>;

// ---------------------------------------------------------------------------
// The intro.

// The figure in the middle of the stage in one of its poses
// (FIGURE_POSE0..2): where it ends its walk and cheers.
bool shows_figure_in_the_middle(const harness::Image& shot, asset::Index pose);
// The intro's last picture: the name, the open eyes, the figure standing
// in the middle of the stage.  The walk's last step looks the same.
bool shows_intro_end(const harness::Image& shot);
// A picture of the intro (the name being revealed, the eyes, the stage) on
// its black screen; the first frame of the reveal is still all black.
bool shows_intro_picture(const harness::Image& shot);
bool shows_blink_or_stage(const harness::Image& shot);
// Part of the name revealed, neither eyes nor stage yet.
bool shows_reveal_under_way(const harness::Image& shot);
// Any screen after the intro: they all show the tiled background where the
// intro keeps the top black.
bool shows_a_screen_past_the_intro(const harness::Image& shot);

// ---------------------------------------------------------------------------
// The main menu: its title and the six labels, each on its button.

const char* label_of(MenuButton button);
bool shows_main_menu(const harness::Image& shot);

// ---------------------------------------------------------------------------
// Message boxes: a heading and three lines, any of them empty.

struct MessageBox {
    std::string heading, line2, line3, line4;
};
std::ostream& operator<<(std::ostream& out, const MessageBox& box);

const MessageBox kLevel1Announcement{"Prepare for level 1", "4 different stones", "Easy one", ""};
const MessageBox kPausedBox{"Paused", "Press Ok to go on", "", ""};
const MessageBox kGameAborted{"Game aborted!", "", "", ""};
// The box of a lost game: why, "You completed ..." and the score.
MessageBox loss_box(const std::string& reason, const std::string& completed, int score);

// The pixels of the box's panel that differ from the box as the game draws
// it: the panel, the lines of text, and the label of its Ok button (the
// button's face is tiled at a random offset and left out).
std::size_t message_box_differences(const harness::Image& shot, const MessageBox& box);
bool shows_message_box(const harness::Image& shot, const MessageBox& box);
// The panel of a message box with `heading`, whatever its lines say.
bool shows_box_heading(const harness::Image& shot, const std::string& heading);
// The panel of a message box below its button, whatever the box says.
bool shows_message_panel(const harness::Image& shot);

// Allegro's own alert, written in the game's text font in black.
bool shows_not_implemented(const harness::Image& shot);
// The middle of every "Ok" in the alert's lettering on the screen.
std::vector<Point> ok_labels(const harness::Image& shot);

// ---------------------------------------------------------------------------
// The play screen.

// The value a counter shows when it is one of lowest..highest, drawn
// exactly as the game draws it.
std::optional<int> counter_value(const harness::Image& shot, Area counter, int lowest, int highest);
bool counter_shows(const harness::Image& shot, Area counter, int value);
// The counter's box with no number in it.
bool counter_is_blank(const harness::Image& shot, Area counter);
// The seconds the time counter shows, if 0 to 200.
std::optional<int> time_shown(const harness::Image& shot);

constexpr int kUnreadable = -1;  // a cell whose picture is no stone and no empty cell
using Stones = std::array<int, kBoardCells>;  // stone type per cell, 0 for empty

// The board and the preview as the screen shows them; a cell in the middle
// of a change (a vanishing row, a board half drawn) reads as kUnreadable.
struct BoardPicture {
    Stones cells{};
    std::array<int, 3> preview{};  // top to bottom
    bool readable() const;
};
BoardPicture read_board(const harness::Image& shot);

// ---------------------------------------------------------------------------
// The settings.

bool shows_settings(const harness::Image& shot);

enum class FieldLook { kPlain, kFocused, kNeither };
FieldLook look_of(const harness::Image& shot, const Area& field);
// The field shows `key_name` (the name X gives the key, e.g. "j", "Escape").
bool field_shows(const harness::Image& shot, const Area& field, const std::string& key_name);

// ---------------------------------------------------------------------------
// The help.

// The help's title and its panel.
bool shows_help(const harness::Image& shot);
// The pictures of page `page` (1..6) on the panel; false for a page without.
bool shows_pictures_of_page(const harness::Image& shot, int page);
bool page_has_pictures(int page);
bool shows_first_help_page(const harness::Image& shot);
// What the game draws last on page `page`: once it shows, the page is drawn
// to the end.  The window shows a page as it is drawn, piece by piece, and a
// busy machine can stop the game halfway for as long as it likes.
bool shows_end_of_help_page(const harness::Image& shot, int page);

// ---------------------------------------------------------------------------
// Any dialog.

// The dotted lines a focused button shows.
bool shows_focus_lines(const harness::Image& shot, const Area& button);

}  // namespace window_tests

#endif
