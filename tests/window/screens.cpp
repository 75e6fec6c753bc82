// SPDX-License-Identifier: GPL-3.0-or-later
// Where each screen's buttons, fields and pictures lie, and how a screenshot
// shows which screen is up.
#include "screens.h"

#include <allegro.h>

#include <map>
#include <string>
#include <vector>

namespace window_tests::screens {

namespace {

using harness::Image;
using harness::Rgb;

constexpr Rgb kBlack{0, 0, 0};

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

bool is_black(const Image& shot, const Area& area) { return lit_pixels(shot, area) == 0; }

// Every screen but the intro has its title picture here.
constexpr Point kTitleCorner{172, 4};

bool shows_title(const Image& shot, asset::Index title) {
    return shows(shot, kTitleCorner.x, kTitleCorner.y,
                 remembered("title " + std::to_string(title), [title] { return pack_sprite(title); }));
}

// A picture button's label as the raised button shows it: centred, 5
// pixels from the top, in the button palette's colours.
constexpr int kLabelTop = 5;

bool shows_label(const Image& shot, const Area& button, asset::Index font, const std::string& label) {
    const Pattern& lettered = remembered("label " + std::to_string(font) + " " + label,
                                         [&] { return lettering(font, asset::BUTTON_PALETTE, label); });
    return shows(shot, button.centre_x() - text_width(font, label) / 2, button.y + kLabelTop, lettered);
}

// ---------------------------------------------------------------------------
// The intro.

constexpr Area kAboveTheIntro{0, 0, 640, kRevealArea.y};

const Pattern& figure_in_the_middle(asset::Index pose) {
    constexpr int kFigureX = 96, kFigureY = 13;  // where the figure ends its walk
    return remembered("stage " + std::to_string(pose), [pose] {
        return drawn_pattern(kStageArea.w, kStageArea.h, [pose](BITMAP* canvas) {
            blit(pack_bitmap(asset::STAGE), canvas, 0, 0, 0, 0, kStageArea.w, kStageArea.h);
            set_alpha_blender();
            draw_trans_sprite(canvas, pack_bitmap(pose), kFigureX, kFigureY);
        });
    });
}

// ---------------------------------------------------------------------------
// Boxes.

constexpr Area kMessagePanel{192, 64, 256, 384};

// The panel and its heading; the lines under the heading and the Ok
// button (tiled at a random offset) are left out.
const Pattern& level_1_announcement() {
    static const Pattern box = [] {
        const Point heading{217 - kMessagePanel.x, 96 - kMessagePanel.y};
        Pattern drawn = drawn_pattern(kMessagePanel.w, kMessagePanel.h, [&](BITMAP* canvas) {
            blit(pack_bitmap(asset::ALERT_BACKGROUND), canvas, 0, 0, 0, 0, kMessagePanel.w, kMessagePanel.h);
            draw_lettering(canvas, asset::BUTTON_FONT, asset::TEXT_PALETTE, "Prepare for level 1", heading.x,
                           heading.y);
        });
        drawn.leave_out(Area{0, 140 - kMessagePanel.y, kMessagePanel.w, 100});
        drawn.leave_out(Area{252 - kMessagePanel.x, 306 - kMessagePanel.y, 136, 36});
        return drawn;
    }();
    return box;
}

// Allegro's alert writes in the current font (the text font) in black.
const Pattern& alert_lettering(const std::string& text) {
    return remembered("alert " + text, [&] { return lettering(asset::TEXT_FONT, text, kBlack); });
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
constexpr Area kBuildHintBox{400, 329, 170, 103};  // the small text of page 4

bool shows_right_edge_of_frame(const Image& shot, const Area& box) {
    const int right = box.x + box.w - 1;
    for (int y = box.y + 1; y < box.y + box.h - 1; y++)
        if (shot.at(right, y) != harness::kWhite) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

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

Area menu_button(MenuButton button) { return Area{252, 132 + 56 * button, 136, 36}; }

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

bool shows_level_1_announcement(const Image& shot) {
    return shows(shot, kMessagePanel.x, kMessagePanel.y, level_1_announcement());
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

bool shows_help(const Image& shot) {
    return shows_title(shot, asset::HELP_TITLE) && shows_panel(shot, kHelpPanel);
}

bool page_has_pictures(int page) { return !pictures_of_page(page).empty(); }

bool shows_pictures_of_page(const Image& shot, int page) {
    return page_has_pictures(page) && shows(shot, kHelpPanel.x, kHelpPanel.y, page_pictures(page));
}

// A page's dialog draws the panel, its text, the buttons "<", "Return" and
// ">", its pictures, then page 4's small text.
bool shows_end_of_help_page(const Image& shot, int page) {
    if (page == 4) return shows_pictures_of_page(shot, page) && shows_right_edge_of_frame(shot, kBuildHintBox);
    if (page_has_pictures(page)) return shows_pictures_of_page(shot, page);
    return shows_label(shot, kNextPage, asset::SMALL_FONT, ">");  // raised: a page before the last
}

bool shows_focus_lines(const Image& shot, const Area& button) {
    constexpr int kIndent = 2;  // Allegro's dotted lines: every other pixel, two pixels inside
    for (int x = kIndent; x < button.w - (kIndent + 1); x += 2)
        if (shot.at(button.x + x, button.y + kIndent) != kBlack ||
            shot.at(button.x + x, button.y + button.h - kIndent - 1) != kBlack)
            return false;
    return true;
}

}  // namespace window_tests::screens
