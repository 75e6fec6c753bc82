// SPDX-License-Identifier: GPL-3.0-or-later
// Recognising the game's screens in a screenshot, against pictures drawn
// from the built pack.
#include "screens.h"

#include <allegro.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace window_tests {

static_assert(kStoneW == asset::STONE_W && kStoneH == asset::STONE_H);

namespace {

using harness::Image;
using harness::Rgb;

constexpr Rgb grey(int level) {
    return Rgb{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
               static_cast<std::uint8_t>(level)};
}

// Patterns take a while to draw: each is drawn once per test program,
// under a name that says what it shows.
const Pattern& remembered(const std::string& name, const std::function<Pattern()>& draw) {
    static std::map<std::string, Pattern> made;
    auto found = made.find(name);
    if (found == made.end()) found = made.emplace(name, draw()).first;
    return found->second;
}

bool shows_at(const Image& shot, const Point& corner, const Pattern& pattern) {
    return shows(shot, corner.x, corner.y, pattern);
}

bool is_black(const Image& shot, const Area& area) { return lit_pixels(shot, area) == 0; }

bool shows_title(const Image& shot, asset::Index title) {
    return shows_at(shot, kTitleCorner,
                    remembered("title " + std::to_string(title), [title] { return pack_sprite(title); }));
}

// A picture button's label as the raised button shows it: centred, kLabelTop
// pixels from the top, in the button palette's colours.
bool shows_label(const Image& shot, const Area& button, asset::Index font, const std::string& label) {
    const Pattern& lettered = remembered("label " + std::to_string(font) + " " + label,
                                         [&] { return lettering(font, asset::BUTTON_PALETTE, label); });
    return shows(shot, button.centre_x() - text_width(font, label) / 2, button.y + kLabelTop, lettered);
}

// A part of the play screen picture, as the game copies it before drawing
// on it.
void copy_play_screen(BITMAP* canvas, const Area& part) {
    blit(pack_bitmap(asset::PLAY_SCREEN), canvas, part.x, part.y, 0, 0, part.w, part.h);
}

// ---------------------------------------------------------------------------
// The intro.

const Pattern& figure_in_the_middle(asset::Index pose) {
    return remembered("stage " + std::to_string(pose), [pose] {
        return drawn_pattern(kStageArea.w, kStageArea.h, [pose](BITMAP* canvas) {
            blit(pack_bitmap(asset::STAGE), canvas, 0, 0, 0, 0, kStageArea.w, kStageArea.h);
            set_alpha_blender();
            draw_trans_sprite(canvas, pack_bitmap(pose), kFigureOnStage.x, kFigureOnStage.y);
        });
    });
}

// ---------------------------------------------------------------------------
// Message boxes: the panel, a heading in the button font and three lines in
// the text font, all in the text colours (myalert).  Its panel's own
// coordinates are the window's less the panel's corner.

constexpr Area in_panel(const Area& area) {
    return {area.x - kMessagePanel.x, area.y - kMessagePanel.y, area.w, area.h};
}

// The panel as the game draws the box, all of it but the Ok button, whose
// face is tiled at a random offset.
Pattern message_panel(const MessageBox& box) {
    Pattern panel = drawn_pattern(kMessagePanel.w, kMessagePanel.h, [&](BITMAP* canvas) {
        blit(pack_bitmap(asset::ALERT_BACKGROUND), canvas, 0, 0, 0, 0, kMessagePanel.w, kMessagePanel.h);
        draw_lettering(canvas, asset::BUTTON_FONT, asset::TEXT_PALETTE, box.heading,
                       kBoxHeading.x - kMessagePanel.x, kBoxHeading.y - kMessagePanel.y);
        const std::string* lines[3] = {&box.line2, &box.line3, &box.line4};
        for (int i = 0; i < 3; i++)
            draw_lettering(canvas, asset::TEXT_FONT, asset::TEXT_PALETTE, *lines[i], kBoxLineX - kMessagePanel.x,
                           kBoxLineY[i] - kMessagePanel.y);
    });
    panel.leave_out(in_panel(kOkButton));
    return panel;
}

const Pattern& ok_button_label() {
    return remembered("label Ok", [] { return lettering(asset::BUTTON_FONT, asset::BUTTON_PALETTE, "Ok"); });
}

Point ok_button_label_corner() {
    return {kOkButton.centre_x() - ok_button_label().width() / 2, kOkButton.y + kLabelTop};
}

// Allegro's alert writes in the current font (the text font) in black.
const Pattern& alert_lettering(const std::string& text) {
    return remembered("alert " + text, [&] { return lettering(asset::TEXT_FONT, text, harness::kBlack); });
}

// ---------------------------------------------------------------------------
// The play screen.

const Pattern& counter_picture(const Area& counter, int value) {
    const std::string name = "counter " + std::to_string(counter.x) + "," + std::to_string(counter.y) + " " +
                             (value < 0 ? std::string("blank") : std::to_string(value));
    return remembered(name, [&] {
        return drawn_pattern(counter.w, counter.h, [&](BITMAP* canvas) {
            copy_play_screen(canvas, counter);
            if (value >= 0)
                draw_lettering(canvas, asset::COUNTER_FONT, asset::PLAY_PALETTE, std::to_string(value),
                               kCounterText.x, kCounterText.y);
        });
    });
}
constexpr int kBlankCounter = -1;

// Stones: what the strip of each place shows for each stone type, 0 being
// no stone.  The places are the cells, then the preview's three.
constexpr int kStoneKinds = 9;
constexpr int kStonePlaces = kBoardCells + 3;

Point stone_place(int place) {
    return place < kBoardCells ? cell_corner(place) : preview_corner(place - kBoardCells);
}

std::vector<Pattern> strips_at(Point corner) {
    std::vector<Pattern> strips;
    for (int type = 0; type <= kStoneKinds; type++)
        strips.push_back(drawn_pattern(kStripW, kStoneH, [&](BITMAP* canvas) {
            copy_play_screen(canvas, {corner.x + kStripLeft, corner.y, kStripW, kStoneH});
            set_alpha_blender();
            if (type > 0) draw_trans_sprite(canvas, pack_bitmap(asset::stone_picture(type)), -kStripLeft, 0);
        }));
    return strips;
}

int stone_in(const Image& shot, int place) {
    static const std::vector<std::vector<Pattern>> strips = [] {
        std::vector<std::vector<Pattern>> made;
        for (int p = 0; p < kStonePlaces; p++) made.push_back(strips_at(stone_place(p)));
        return made;
    }();
    const Point corner = stone_place(place);
    for (int type = 0; type <= kStoneKinds; type++)
        if (shows(shot, corner.x + kStripLeft, corner.y, strips[place][type])) return type;
    return kUnreadable;
}

// ---------------------------------------------------------------------------
// Settings.

// A panel: grey 221, a light outer edge on the top and left, a dark one on
// the bottom and right, and an engraved groove two pixels inside.
bool shows_panel(const Image& shot, const Area& panel) {
    const int left = panel.x, top = panel.y, right = panel.x + panel.w - 1, bottom = panel.y + panel.h - 1;
    const int middle = top + panel.h / 2;
    const Rgb face = grey(221), light = grey(238), dark = grey(110);
    return shot.at(left, middle) == light && shot.at(left + 2, middle) == dark &&
           shot.at(right, middle) == dark && shot.at(right - 2, middle) == light &&
           shot.at(left + panel.w / 2, top) == light && shot.at(left + panel.w / 2, bottom) == dark &&
           shot.at(left + 6, bottom - 6) == face && shot.at(right - 6, bottom - 6) == face;
}

// ---------------------------------------------------------------------------
// Help.

struct HelpPicture {
    int x, y;
    asset::Index picture;
};

std::vector<HelpPicture> pictures_of_page(int page) {
    switch (page) {
    case 1: return {{400, 152, asset::HELP_ROW}, {464, 172, asset::HELP_DIAGONAL_ROW}, {410, 252, asset::HELP_RING}};
    case 3: return {{410, 252, asset::HELP_SPECIALS}};
    case 4: return {{400, 152, asset::HELP_BUILD_A}, {447, 170, asset::HELP_BUILD_B}};
    case 6: return {{432, 171, asset::BLINK_OPEN}, {343, 319, asset::STAGE}, {439, 332, asset::FIGURE_POSE0}};
    default: return {};
    }
}

// The page's pictures, drawn in their order over the panel: where they
// overlap, the later one is seen through the earlier one's edges.
const Pattern& page_pictures(int page) {
    return remembered("page " + std::to_string(page), [page] {
        return drawn_pattern(kHelpPanel.w, kHelpPanel.h, [page](BITMAP* canvas) {
            set_alpha_blender();
            for (const HelpPicture& p : pictures_of_page(page))
                draw_trans_sprite(canvas, pack_bitmap(p.picture), p.x - kHelpPanel.x, p.y - kHelpPanel.y);
        });
    });
}

// A text box's frame, which Allegro draws after the text, in white (the
// colour -1 the boxes are given): its right edge is the very last line.
bool shows_right_edge_of_frame(const Image& shot, const Area& box) {
    const int right = box.x + box.w - 1;
    for (int y = box.y + 1; y < box.y + box.h - 1; y++)
        if (shot.at(right, y) != harness::kWhite) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The intro.

bool shows_figure_in_the_middle(const Image& shot, asset::Index pose) {
    return shows(shot, kStageArea.x, kStageArea.y, figure_in_the_middle(pose));
}

bool shows_intro_end(const Image& shot) {
    const Pattern& eyes_open = remembered("blink open", [] { return pack_picture(asset::BLINK_OPEN); });
    return is_black(shot, kAboveTheIntro) && lit_pixels(shot, kRevealArea) > 0 &&
           shows(shot, kBlinkArea.x, kBlinkArea.y, eyes_open) &&
           shows_figure_in_the_middle(shot, asset::FIGURE_POSE0);
}

bool shows_intro_picture(const Image& shot) {
    return is_black(shot, kAboveTheIntro) &&
           (lit_pixels(shot, kRevealArea) > 0 || lit_pixels(shot, kBlinkArea) > 0 ||
            lit_pixels(shot, kStageArea) > 0);
}

bool shows_blink_or_stage(const Image& shot) {
    return is_black(shot, kAboveTheIntro) &&
           (lit_pixels(shot, kBlinkArea) > 0 || lit_pixels(shot, kStageArea) > 0);
}

bool shows_reveal_under_way(const Image& shot) {
    return is_black(shot, kAboveTheIntro) && lit_pixels(shot, kRevealArea) > 0 &&
           lit_pixels(shot, kBlinkArea) == 0 && lit_pixels(shot, kStageArea) == 0;
}

bool shows_a_screen_past_the_intro(const Image& shot) { return !is_black(shot, kAboveTheIntro); }

// ---------------------------------------------------------------------------
// The main menu.

const char* label_of(MenuButton button) {
    static const char* const labels[kMenuButtons] = {"Play", "Settings", "Help", "Scores", "Extras", "Quit"};
    return labels[button];
}

bool shows_main_menu(const Image& shot) {
    if (!shows_title(shot, asset::MENU_TITLE)) return false;
    for (int b = 0; b < kMenuButtons; b++) {
        const auto button = static_cast<MenuButton>(b);
        if (!shows_label(shot, menu_button(button), asset::BUTTON_FONT, label_of(button))) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Message boxes.

std::ostream& operator<<(std::ostream& out, const MessageBox& box) {
    return out << "a message box \"" << box.heading << "\" / \"" << box.line2 << "\" / \"" << box.line3
               << "\" / \"" << box.line4 << "\"";
}

MessageBox loss_box(const std::string& reason, const std::string& completed, int score) {
    return {reason, completed, "You scored " + std::to_string(score) + " points", ""};
}

std::size_t message_box_differences(const Image& shot, const MessageBox& box) {
    const Pattern& panel = remembered("box " + box.heading + "|" + box.line2 + "|" + box.line3 + "|" + box.line4,
                                      [&] { return message_panel(box); });
    const Point label = ok_button_label_corner();
    return differences(shot, kMessagePanel.x, kMessagePanel.y, panel) +
           differences(shot, label.x, label.y, ok_button_label());
}

bool shows_message_box(const Image& shot, const MessageBox& box) { return message_box_differences(shot, box) == 0; }

// The panel down to the first line.
bool shows_box_heading(const Image& shot, const std::string& heading) {
    const Pattern& panel = remembered("box headed " + heading, [&] {
        Pattern drawn = message_panel({heading, "", "", ""});
        drawn.leave_out(in_panel({kMessagePanel.x, kBoxLineY[0], kMessagePanel.w, kMessagePanel.h}));
        return drawn;
    });
    return shows(shot, kMessagePanel.x, kMessagePanel.y, panel);
}

// The panel from the bottom of the Ok button down.
bool shows_message_panel(const Image& shot) {
    const Pattern& panel = remembered("box bottom", [] {
        Pattern drawn = message_panel({});
        drawn.leave_out(in_panel({kMessagePanel.x, kMessagePanel.y, kMessagePanel.w,
                                  kOkButton.y + kOkButton.h - kMessagePanel.y}));
        return drawn;
    });
    return shows(shot, kMessagePanel.x, kMessagePanel.y, panel);
}

bool shows_not_implemented(const Image& shot) {
    return find_all(shot, alert_lettering("Not implemented yet.")).size() == 1;
}

std::vector<Point> ok_labels(const Image& shot) {
    const Pattern& ok = alert_lettering("Ok");
    std::vector<Point> middles;
    for (const Point& corner : find_all(shot, ok))
        middles.push_back({corner.x + ok.width() / 2, corner.y + ok.height() / 2});
    return middles;
}

// ---------------------------------------------------------------------------
// The play screen.

std::optional<int> counter_value(const Image& shot, Area counter, int lowest, int highest) {
    for (int value = lowest; value <= highest; value++)
        if (counter_shows(shot, counter, value)) return value;
    return std::nullopt;
}

bool counter_shows(const Image& shot, Area counter, int value) {
    return shows(shot, counter.x, counter.y, counter_picture(counter, value));
}

bool counter_is_blank(const Image& shot, Area counter) {
    return shows(shot, counter.x, counter.y, counter_picture(counter, kBlankCounter));
}

std::optional<int> time_shown(const Image& shot) { return counter_value(shot, kTimeCounter, 0, 200); }

bool BoardPicture::readable() const {
    for (int c : cells)
        if (c == kUnreadable) return false;
    for (int p : preview)
        if (p <= 0) return false;  // an empty preview is one being drawn
    return true;
}

BoardPicture read_board(const Image& shot) {
    BoardPicture board;
    for (int cell = 0; cell < kBoardCells; cell++) board.cells[cell] = stone_in(shot, cell);
    for (int i = 0; i < 3; i++) board.preview[i] = stone_in(shot, kBoardCells + i);
    return board;
}

// ---------------------------------------------------------------------------
// Settings.

bool shows_settings(const Image& shot) {
    return shows_title(shot, asset::SETTINGS_TITLE) && shows_panel(shot, kVolumePanel) &&
           shows_panel(shot, kKeysPanel) && shows_label(shot, kSettingsOk, asset::BUTTON_FONT, "Ok") &&
           shows_label(shot, kSettingsCancel, asset::BUTTON_FONT, "Cancel");
}

FieldLook look_of(const Image& shot, const Area& field) {
    struct Look {
        Rgb fill, light, dark;
    };
    const Look plain{grey(220), grey(245), grey(200)};
    const Look focused{grey(240), Rgb{255, 245, 255}, Rgb{240, 180, 180}};
    const auto has = [&](const Look& look) {
        return shot.at(field.x, field.y) == look.dark &&
               shot.at(field.x + field.w, field.y + field.h) == look.light &&
               shot.at(field.x + 2, field.y + 2) == look.fill;
    };
    if (has(plain)) return FieldLook::kPlain;
    if (has(focused)) return FieldLook::kFocused;
    return FieldLook::kNeither;
}

bool field_shows(const Image& shot, const Area& field, const std::string& key_name) {
    const Pattern& name = remembered(
        "key " + key_name, [&] { return lettering(asset::SMALL_FONT, asset::KEY_PALETTE, key_name); });
    return shows(shot, field.centre_x() - text_width(asset::SMALL_FONT, key_name) / 2, field.y + kLabelTop,
                 name);
}

// ---------------------------------------------------------------------------
// Help.

bool shows_help(const Image& shot) {
    return shows_title(shot, asset::HELP_TITLE) && shows_panel(shot, kHelpPanel);
}

bool page_has_pictures(int page) { return !pictures_of_page(page).empty(); }

bool shows_pictures_of_page(const Image& shot, int page) {
    return page_has_pictures(page) && shows(shot, kHelpPanel.x, kHelpPanel.y, page_pictures(page));
}

bool shows_first_help_page(const Image& shot) { return shows_help(shot) && shows_pictures_of_page(shot, 1); }

// A page's dialog draws the panel, its text, the buttons "<", "Return" and
// ">", its pictures, then page 4's small text.
bool shows_end_of_help_page(const Image& shot, int page) {
    if (page == 4) return shows_pictures_of_page(shot, page) && shows_right_edge_of_frame(shot, kBuildHintBox);
    if (page_has_pictures(page)) return shows_pictures_of_page(shot, page);
    return shows_label(shot, kNextPage, asset::SMALL_FONT, ">");  // raised: a page before the last
}

// ---------------------------------------------------------------------------

bool shows_focus_lines(const Image& shot, const Area& button) {
    constexpr int kIndent = 2;  // Allegro's dotted lines: every other pixel, two pixels inside
    for (int x = kIndent; x < button.w - (kIndent + 1); x += 2)
        if (shot.at(button.x + x, button.y + kIndent) != harness::kBlack ||
            shot.at(button.x + x, button.y + button.h - kIndent - 1) != harness::kBlack)
            return false;
    return true;
}

}  // namespace window_tests
