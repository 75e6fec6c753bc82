// SPDX-License-Identifier: GPL-3.0-or-later
// The game's screens as a player sees them: where their buttons, fields and
// pictures are, and how a test tells from a screenshot which screen is up.
// Every check compares pixels with pictures and lettering drawn here from
// the built asset pack (screen_pictures.h), never with stored screenshots.
#ifndef QUARVELIN_WINDOW_SCREENS_H
#define QUARVELIN_WINDOW_SCREENS_H

#include "screen_pictures.h"

#include "harness/image.h"

#include <string>
#include <vector>

namespace window_tests::screens {

// ---------------------------------------------------------------------------
// The intro.

constexpr Area kRevealArea{52, 40, 535, 273};
constexpr Area kBlinkArea{25, 315, 140, 140};
constexpr Area kStageArea{383, 348, 231, 107};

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

// ---------------------------------------------------------------------------
// The main menu.

enum MenuButton { kPlay, kSettings, kHelp, kScores, kExtras, kQuit, kMenuButtons };
Area menu_button(MenuButton button);
const char* label_of(MenuButton button);

bool shows_main_menu(const harness::Image& shot);

// ---------------------------------------------------------------------------
// Boxes: the announcement of a level and Allegro's own alert.

bool shows_level_1_announcement(const harness::Image& shot);
// Allegro's alert with "Not implemented yet." in the game's text font.
bool shows_not_implemented(const harness::Image& shot);
// The middle of every "Ok" in the alert's lettering on the screen.
std::vector<Point> ok_labels(const harness::Image& shot);

// ---------------------------------------------------------------------------
// Settings.

constexpr Area kVolumePanel{58, 142, 160, 150};
constexpr Area kKeysPanel{320, 142, 265, 150};
constexpr Area kSfxSlider{68, 182, 140, 12};
constexpr Area kMusicSlider{68, 242, 140, 12};
constexpr Area kLeftField{344, 208, 68, 20};
constexpr Area kShiftField{416, 208, 68, 20};
constexpr Area kRightField{488, 208, 68, 20};
constexpr Area kDropField{416, 256, 68, 20};
constexpr Area kKeyFields[] = {kLeftField, kShiftField, kRightField, kDropField};
constexpr Area kSettingsOk{176, 376, 136, 36};
constexpr Area kSettingsCancel{328, 376, 136, 36};

bool shows_settings(const harness::Image& shot);

enum class FieldLook { kPlain, kFocused, kNeither };
FieldLook look_of(const harness::Image& shot, const Area& field);
// The field shows `key_name` (the name X gives the key, e.g. "j", "Escape").
bool field_shows(const harness::Image& shot, const Area& field, const std::string& key_name);

// ---------------------------------------------------------------------------
// Help.

constexpr int kHelpPages = 6;
constexpr Area kHelpPanel{50, 142, 540, 300};
constexpr Area kPreviousPage{270, 450, 20, 20};
constexpr Area kLeaveHelp{300, 450, 40, 20};
constexpr Area kNextPage{350, 450, 20, 20};

// The help's title and its panel.
bool shows_help(const harness::Image& shot);
// The pictures of page `page` (1..6) on the panel; false for a page without.
bool shows_pictures_of_page(const harness::Image& shot, int page);
bool page_has_pictures(int page);
// What the game draws last on page `page`: once it shows, the page is drawn
// to the end.  The window shows a page as it is drawn, piece by piece, and a
// busy machine can stop the game halfway for as long as it likes.
bool shows_end_of_help_page(const harness::Image& shot, int page);
// The dotted lines a focused button shows.
bool shows_focus_lines(const harness::Image& shot, const Area& button);

}  // namespace window_tests::screens

#endif
