// SPDX-License-Identifier: GPL-3.0-or-later
// The game's screens.
#include "menus.h"

#include "assets.h"
#include "classes.h"
#include "gamepad.h"
#include "myprocs.h"
#include "session_end.h"
#include "sound_activity.h"
#include "settings_file.h"
#include "timed_pause.h"
#include "wakeup.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// Every dialog below is a table of DIALOG rows, one entry a row, its index
// named by the enum right above it.  The columns, as Allegro orders them:
//   proc, x, y, w, h, fg, bg, key, flags, d1, d2, dp, dp2, dp3

namespace {

// DIALOG's text fields are not const; the dialog procedures only read them.
void* text(const char* s) { return const_cast<char*>(s); }

// The size of every big button: the main menu's, Ok and Cancel.
constexpr int BUTTON_W = 136, BUTTON_H = 36;
constexpr int LIGHT_GREY = 221;

// The first rows of the full screens: the tiled background and the title
// picture at the top.
DIALOG background_row() {
    return {d_myfill_proc, 0, 0, 640, 480, 0, 0, 0, 0, 0, 0, asset::bitmap(asset::BACKGROUND_TILE), nullptr, nullptr};
}
DIALOG title_row(asset::Index title) {
    return {d_mybitmap_proc, 172, 4, 296, 116, 0, 0, 0, 0, 0, 0, asset::bitmap(title), nullptr, nullptr};
}
constexpr DIALOG END_ROW = {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};

// Selects the style in which button labels are drawn: a screen calls it
// before it makes its buttons.
void select_button_style() {
    set_palette(asset::palette(asset::BUTTON_PALETTE));
    font = asset::font(asset::BUTTON_FONT);
}

}  // namespace

namespace {

enum alert_entry { ALERT_PANEL, ALERT_HEADING, ALERT_LINE2, ALERT_LINE3, ALERT_LINE4, ALERT_CLOSE, ALERT_END };

}  // namespace

void myalert(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
             int, int) {
    select_button_style();
    const myicon close_button(asset::bitmap(asset::BUTTON_TILE), t5, BUTTON_W, BUTTON_H);
    set_palette(asset::palette(asset::TEXT_PALETTE));

    FONT* heading = asset::font(asset::BUTTON_FONT);
    FONT* body = asset::font(asset::TEXT_FONT);
    DIALOG thealert[] = {
        /* ALERT_PANEL */   {d_bitmap_proc, 192, 64, 256, 384, 0, 0, 0, 0, 0, 0, asset::bitmap(asset::ALERT_BACKGROUND), nullptr, nullptr},
        /* ALERT_HEADING */ {d_text_proc, 217, 96, 195, 39, -1, -1, 0, 0, 0, 0, text(t1), heading, nullptr},
        /* ALERT_LINE2 */   {d_text_proc, 217, 145, 195, 24, -1, -1, 0, 0, 0, 0, text(t2), body, nullptr},
        /* ALERT_LINE3 */   {d_text_proc, 217, 175, 195, 24, -1, -1, 0, 0, 0, 0, text(t3), body, nullptr},
        /* ALERT_LINE4 */   {d_text_proc, 217, 205, 195, 24, -1, -1, 0, 0, 0, 0, text(t4), body, nullptr},
        /* ALERT_CLOSE */   {d_icon_proc, 252, 306, BUTTON_W, BUTTON_H, 0, 0, '\r', D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* ALERT_END */     END_ROW,
    };
    show_button(thealert[ALERT_CLOSE], close_button);
    run_popup_dialog(thealert, -1);
}

// ---------------------------------------------------------------------------
// The placeholder box: Allegro's alert with one line and one button, laid
// out as alert lays it out, but run by the game's dialog loop, which
// sleeps between events (alert's own loop polls every millisecond).

namespace {

enum placeholder_entry { PLACEHOLDER_BOX, PLACEHOLDER_LINE1, PLACEHOLDER_LINE2, PLACEHOLDER_LINE3,
                         PLACEHOLDER_OK, PLACEHOLDER_END };

}  // namespace

void placeholder_box(const char* line, const char* button) {
    const int space = text_length(font, " ");
    const int line_h = text_height(font);
    const int button_w = gui_strlen(button) + space * 3;
    const int box_w = std::max(text_length(font, line), button_w) + space * 4;
    DIALOG box[] = {
        /* PLACEHOLDER_BOX */   {d_shadow_box_proc, 0, 0, box_w, line_h * 8, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
        /* PLACEHOLDER_LINE1 */ {d_ctext_proc, space, line_h, box_w - space * 2, line_h, 0, 0, 0, 0, 0, 0, text(line), nullptr, nullptr},
        /* PLACEHOLDER_LINE2 */ {d_ctext_proc, space, line_h * 2, box_w - space * 2, line_h, 0, 0, 0, 0, 0, 0, text(""), nullptr, nullptr},
        /* PLACEHOLDER_LINE3 */ {d_ctext_proc, space, line_h * 3, box_w - space * 2, line_h, 0, 0, 0, 0, 0, 0, text(""), nullptr, nullptr},
        /* PLACEHOLDER_OK */    {d_button_proc, box_w / 2 - button_w / 2, line_h * 5, button_w, line_h * 2, 0, 0, 0, D_EXIT, 0, 0, text(button), nullptr, nullptr},
        /* PLACEHOLDER_END */   END_ROW,
    };
    centre_dialog(box);
    set_dialog_color(box, gui_fg_color, gui_bg_color);
    for (int i : {PLACEHOLDER_LINE1, PLACEHOLDER_LINE2, PLACEHOLDER_LINE3}) box[i].bg = -1;
    clear_keybuf();
    run_popup_dialog(box, PLACEHOLDER_OK);
}

// ---------------------------------------------------------------------------
// The main menu.

namespace {

// The buttons' entries, in the order main_menu returns them (1 to 6).
enum main_entry {
    MAIN_BACKGROUND, MAIN_TITLE,
    MAIN_PLAY, MAIN_SETTINGS, MAIN_HELP, MAIN_SCORES, MAIN_EXTRAS, MAIN_QUIT,
    MAIN_END
};

}  // namespace

int main_menu() {
    select_button_style();
    BITMAP* tile = asset::bitmap(asset::BUTTON_TILE);
    // Made in this order and let go in the reverse one, Quit first.
    const myicon buttons[] = {
        {tile, "Play", BUTTON_W, BUTTON_H},   {tile, "Settings", BUTTON_W, BUTTON_H},
        {tile, "Help", BUTTON_W, BUTTON_H},   {tile, "Scores", BUTTON_W, BUTTON_H},
        {tile, "Extras", BUTTON_W, BUTTON_H}, {tile, "Quit", BUTTON_W, BUTTON_H},
    };
    DIALOG main_dialog[] = {
        /* MAIN_BACKGROUND */ background_row(),
        /* MAIN_TITLE */      title_row(asset::MENU_TITLE),
        /* MAIN_PLAY */       {d_icon_proc, 252, 132, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_SETTINGS */   {d_icon_proc, 252, 188, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_HELP */       {d_icon_proc, 252, 244, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_SCORES */     {d_icon_proc, 252, 300, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_EXTRAS */     {d_icon_proc, 252, 356, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_QUIT */       {d_icon_proc, 252, 412, BUTTON_W, BUTTON_H, 0, 0, 27, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* MAIN_END */        END_ROW,
    };
    for (int i = 0; i < MAIN_QUIT - MAIN_PLAY + 1; i++) show_button(main_dialog[MAIN_PLAY + i], buttons[i]);
    return run_dialog(main_dialog, -1) - MAIN_PLAY + 1;
}

// ---------------------------------------------------------------------------
// Settings.

namespace {

constexpr int SLIDER_STEPS = 140;
constexpr int SFX_SLIDER = 1, MUSIC_SLIDER = 2;  // the sliders' dp3

int slider_position(int volume) { return volume * SLIDER_STEPS / 255; }
int slider_volume(int position) { return position * 255 / SLIDER_STEPS; }

// The volume a slider stands for when the dialog closes: the one it opened
// with while it stays at that position, since its 140 steps cannot show
// every one of the 256 volumes and a round trip would lower most of them.
int volume_of(const DIALOG& slider, int opened_with) {
    return slider.d2 == slider_position(opened_with) ? opened_with : slider_volume(slider.d2);
}

void* slider_id(intptr_t id) { return reinterpret_cast<void*>(id); }

enum settings_entry {
    SETTINGS_BACKGROUND, SOUND_BOX, KEYS_BOX, SFX_LABEL, MUSIC_LABEL,
    SFX_SLIDER_ENTRY, MUSIC_SLIDER_ENTRY,
    LEFT_KEY_ENTRY, ROTATE_KEY_ENTRY, RIGHT_KEY_ENTRY, DOWN_KEY_ENTRY,
    KEYS_LABEL, LEFT_LABEL, SHIFT_LABEL, RIGHT_LABEL, DROP_LABEL,
    OK_ENTRY, CANCEL_ENTRY, SETTINGS_TITLE_ENTRY,
    SETTINGS_END
};

}  // namespace

namespace {

// The music slider's tune, from its start.  Its length is worked out once,
// before it first plays (working it out stops whatever MIDI plays).
void play_preview_music() {
    static int seconds = -1;
    MIDI* tune = asset::midi(asset::PREVIEW_MUSIC);
    if (seconds < 0) seconds = get_midi_length(tune);
    play_midi(tune, 0);
    sound_activity::sounds_for(std::chrono::seconds(seconds + 1));
}

}  // namespace

int my_slide_callback(void* dp3, int d2) {
    static int voice = -1;
    const int volume = slider_volume(d2);
    const intptr_t slider = reinterpret_cast<intptr_t>(dp3);
    if (slider == SFX_SLIDER) {
        set_volume(volume, -1);
        // A test sound still playing is not started again.
        if (voice == -1 || voice_get_position(voice) == -1) {
            SAMPLE* sample = asset::sample(asset::SFX_PREVIEW_SAMPLE);
            voice = play_sample(sample, 255, 128, 1000, 0);
            sound_activity::effect_started(sample, 1000, false);
        }
    }
    if (slider == MUSIC_SLIDER) {
        set_volume(-1, volume);
        play_preview_music();
    }
    return D_O_K;
}

void settings_menu() {
    const int sfx_before = g.sfx_vol, music_before = g.music_vol;
    const int grey = makecol(LIGHT_GREY, LIGHT_GREY, LIGHT_GREY), black = makecol(0, 0, 0);
    const auto callback = reinterpret_cast<void*>(my_slide_callback);
    select_button_style();
    BITMAP* tile = asset::bitmap(asset::BUTTON_TILE);
    const myicon ok_button(tile, "Ok", BUTTON_W, BUTTON_H);
    const myicon cancel_button(tile, "Cancel", BUTTON_W, BUTTON_H);
    DIALOG dlg[] = {
        /* SETTINGS_BACKGROUND */  background_row(),
        /* SOUND_BOX */            {d_mybox_proc, 58, 142, 160, 150, grey, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
        /* KEYS_BOX */             {d_mybox_proc, 320, 142, 265, 150, grey, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
        /* SFX_LABEL */            {d_mytextbox_proc, 70, 162, 96, 28, -1, -1, 0, 0, 0, 0, text("sound effects"), nullptr, nullptr},
        /* MUSIC_LABEL */          {d_mytextbox_proc, 42, 222, 96, 28, -1, -1, 0, 0, 0, 0, text("music"), nullptr, nullptr},
        /* SFX_SLIDER_ENTRY */     {d_slider_proc, 68, 182, 140, 12, black, grey, 0, 0, SLIDER_STEPS, slider_position(g.sfx_vol), nullptr, callback, slider_id(SFX_SLIDER)},
        /* MUSIC_SLIDER_ENTRY */   {d_slider_proc, 68, 242, 140, 12, black, grey, 0, 0, SLIDER_STEPS, slider_position(g.music_vol), nullptr, callback, slider_id(MUSIC_SLIDER)},
        /* LEFT_KEY_ENTRY */       {d_keysetting_proc, 344, 208, 68, 20, 0, 0, 0, 0, g.left_key, 0, nullptr, nullptr, nullptr},
        /* ROTATE_KEY_ENTRY */     {d_keysetting_proc, 416, 208, 68, 20, 0, 0, 0, 0, g.rotate_key, 0, nullptr, nullptr, nullptr},
        /* RIGHT_KEY_ENTRY */      {d_keysetting_proc, 488, 208, 68, 20, 0, 0, 0, 0, g.right_key, 0, nullptr, nullptr, nullptr},
        /* DOWN_KEY_ENTRY */       {d_keysetting_proc, 416, 256, 68, 20, 0, 0, 0, 0, g.down_key, 0, nullptr, nullptr, nullptr},
        /* KEYS_LABEL */           {d_mytextbox_proc, 400, 148, 96, 28, -1, -1, 0, 0, 0, 0, text("keys"), nullptr, nullptr},
        /* LEFT_LABEL */           {d_mytextbox_proc, 344, 180, 60, 16, -1, -1, 0, 0, 0, 0, text("left"), nullptr, nullptr},
        /* SHIFT_LABEL */          {d_mytextbox_proc, 416, 180, 60, 16, -1, -1, 0, 0, 0, 0, text("shift"), nullptr, nullptr},
        /* RIGHT_LABEL */          {d_mytextbox_proc, 488, 180, 60, 16, -1, -1, 0, 0, 0, 0, text("right"), nullptr, nullptr},
        /* DROP_LABEL */           {d_mytextbox_proc, 416, 232, 60, 16, -1, -1, 0, 0, 0, 0, text("drop"), nullptr, nullptr},
        /* OK_ENTRY */             {d_icon_proc, 176, 376, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* CANCEL_ENTRY */         {d_icon_proc, 328, 376, BUTTON_W, BUTTON_H, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* SETTINGS_TITLE_ENTRY */ title_row(asset::SETTINGS_TITLE),
        /* SETTINGS_END */         END_ROW,
    };
    show_button(dlg[OK_ENTRY], ok_button);
    show_button(dlg[CANCEL_ENTRY], cancel_button);

    set_alpha_blender();
    // The standard alert boxes take these from now on: the colour fonts'
    // own colours, no background.
    gui_fg_color = -1;
    gui_bg_color = -1;

    if (run_dialog(dlg, -1) == OK_ENTRY) {
        g.left_key = dlg[LEFT_KEY_ENTRY].d1;
        g.rotate_key = dlg[ROTATE_KEY_ENTRY].d1;
        g.right_key = dlg[RIGHT_KEY_ENTRY].d1;
        g.down_key = dlg[DOWN_KEY_ENTRY].d1;
        g.sfx_vol = volume_of(dlg[SFX_SLIDER_ENTRY], sfx_before);
        g.music_vol = volume_of(dlg[MUSIC_SLIDER_ENTRY], music_before);
        set_volume(g.sfx_vol, g.music_vol);
        // Saved at once: what the player confirmed outlives a crash.
        remember_confirmed_settings(g);
        store_all_settings();
    } else {
        // The sliders changed the volumes as they moved; undo that.
        set_volume(sfx_before, music_before);
    }
}

// ---------------------------------------------------------------------------
// Help.

namespace {

const char* const help1 =
    "Try to get three or more stones of same colour in a row by moving the falling block "
    "sideways or shifting the order of the three stones in the falling block.\nWhen you "
    "achieve that, the row gets deleted and the pile of stones shrink.\n\nYou can also try "
    "to form a hexagon out of six stones of same colour. When you achieve that, the whole "
    "hexagon gets deleted, including the seventh stone in the middle.";
const char* const help2 =
    "In each level you have a given number of:\n * time\n * stones to collect\n * different "
    "stones\n\nIf you complete the level, you get scores according to the amount of time "
    "left.\nIf you get more than three stones deleted in one turn, you get bonus points. For "
    "each hexagon you get some bonus time. In some levels you really need the bonus time, but "
    "even if you don't need it, it raises your score when you complete the level.";
const char* const help3 =
    "There are some special stones that may appear in some levels. The rainbow coloured stone "
    "acts as a wildcard and matches with all others except the black stone. The black stones "
    "don't get deleted when three in row, but you can build a hexagon with them. Three white "
    "stones in a row make all black stones disappear.\n\nThe rainbow stones don't work with "
    "hexagons, nor with white stones (what comes to deleting black stones). But one rainbow "
    "stone can act with more than one colour in one turn.";
const char* const help4 =
    "The number of stones that is deleted in one turn affects your score. Three stones give "
    "you nothing, four give 12 points, five give 20 points. The points grow exponentially. "
    "But if three stones are deleted, then the piles fall down, then three more stones get "
    "deleted, it counts as two turns with three stones in each, giving you no points!\n\nThe "
    "easiest way to build hexagons is probably like in the image to the right. You need two "
    "blocks with two stones of same colours, then two blocks with one stone with same colour.";
const char* const help4_1 =
    "The last block has to be shifted once to make the hexagon, otherwise you just get a "
    "three in row.";
const char* const help5 =
    "The Settings menu allows you to set the volume for both sound effects and the music. It "
    "allows you to set the keys, too. Click in a field and then press the desired key to "
    "change it. All changes will be saved in the cfg file. So far there's no error checking "
    "with what keys you set. I've no idea what happens if you mess with them.\n\nIf you have "
    "problems with sound, try to turn the music volume all the way down.\n\nPress P or the Pause "
    "key to pause a level; it also pauses when its window loses the keyboard focus. The board "
    "stays hidden until you press Ok.\n\nF11 or Alt+Enter fills the whole screen with the game; "
    "pressed again, it brings back the window.";
// The credits.  The box is as wide as page 5's, and its lines are broken
// by hand so that each ends short of the pictures beside it: left of the
// portrait down to the fonts, left of the stage from "Coming soon" on.
// Eighteen lines fill the box without a scroll bar.
const char* const help6 =
    "Quarvelin " QUARVELIN_VERSION ", made by the Quarvelin team\n"
    "Web page: https://quarvelin.org/\n\n"
    "Made with:\n"
    " * C++, GCC, CMake and GoogleTest\n"
    " * the Allegro game library\n"
    " * our own music and sound makers, and the\n"
    "   freepats instruments\n"
    " * our own picture makers, with FreeType and the\n"
    "   DejaVu and URW fonts\n\n"
    "Coming soon:\n"
    " * a public repository of the source code,\n"
    "   linked from the web page\n"
    " * a version for Windows\n\n"
    "Quarvelin is free software under the GNU\n"
    "General Public License, version 3 or later.";

// The entries every page has; its pictures and second text follow.
enum help_entry { HELP_BACKGROUND, HELP_TITLE_ENTRY, HELP_BOX, HELP_TEXT, PREVIOUS_PAGE, LEAVE_HELP, NEXT_PAGE };

// The width of a page's main text: beside the pictures on the right of
// pages 1 to 4, the whole box on pages 5 and 6.
int main_text_width(int page) { return page <= 4 ? 335 : 520; }

}  // namespace

std::vector<DIALOG> help_page(int page, const myicon& left, const myicon& ret, const myicon& right) {
    static const char* const texts[HELP_PAGES] = {help1, help2, help3, help4, help5, help6};
    const char* const main_text = texts[page - 1];
    const int grey = makecol(LIGHT_GREY, LIGHT_GREY, LIGHT_GREY);
    const int text_w = main_text_width(page);
    const int left_flags = page == 1 ? D_DISABLED : D_EXIT;
    const int right_flags = page == HELP_PAGES ? D_DISABLED : D_EXIT;
    std::vector<DIALOG> d = {
        /* HELP_BACKGROUND */  background_row(),
        /* HELP_TITLE_ENTRY */ title_row(asset::HELP_TITLE),
        /* HELP_BOX */         {d_mybox_proc, 50, 142, 540, 300, grey, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
        /* HELP_TEXT */        {d_textbox_proc, 60, 152, text_w, 280, -1, grey, 0, 0, 0, 0, text(main_text), nullptr, nullptr},
        /* PREVIOUS_PAGE */    {d_icon_proc, 270, 450, 20, 20, 0, 0, 0, left_flags, 0, 0, nullptr, nullptr, nullptr},
        /* LEAVE_HELP */       {d_icon_proc, 300, 450, 40, 20, 0, 0, 0, D_EXIT, 0, 0, nullptr, nullptr, nullptr},
        /* NEXT_PAGE */        {d_icon_proc, 350, 450, 20, 20, 0, 0, 0, right_flags, 0, 0, nullptr, nullptr, nullptr},
    };
    show_button(d[PREVIOUS_PAGE], left);
    show_button(d[LEAVE_HELP], ret);
    show_button(d[NEXT_PAGE], right);
    auto picture = [&](int x, int y, int w, int h, asset::Index index) {
        d.push_back({d_mybitmap_proc, x, y, w, h, 0, 0, 0, 0, 0, 0, asset::bitmap(index), nullptr, nullptr});
    };
    switch (page) {
    case 1:
        picture(400, 152, 64, 89, asset::HELP_ROW);
        picture(464, 172, 49, 137, asset::HELP_DIAGONAL_ROW);
        picture(410, 252, 65, 101, asset::HELP_RING);
        break;
    case 3:
        picture(410, 252, 67, 98, asset::HELP_SPECIALS);
        break;
    case 4:
        picture(400, 152, 67, 159, asset::HELP_BUILD_A);
        picture(447, 170, 67, 159, asset::HELP_BUILD_B);
        d.push_back({d_textbox_proc, 400, 329, 170, 103, -1, grey, 0, 0, 0, 0, text(help4_1), nullptr, nullptr});
        break;
    case 6:
        picture(432, 171, 140, 140, asset::BLINK_OPEN);
        picture(343, 319, 231, 107, asset::STAGE);
        picture(439, 332, 65, 101, asset::FIGURE_POSE0);
        break;
    default:
        break;
    }
    d.push_back(END_ROW);
    return d;
}

void help_menu() {
    set_palette(asset::palette(asset::BUTTON_PALETTE));
    font = asset::font(asset::SMALL_FONT);
    BITMAP* tile = asset::bitmap(asset::BUTTON_TILE);
    myicon left(tile, "<", 20, 20);
    myicon right(tile, ">", 20, 20);
    myicon ret(tile, "Return", 40, 20);

    std::vector<std::vector<DIALOG>> dlg;
    for (int page = 1; page <= HELP_PAGES; page++) dlg.push_back(help_page(page, left, ret, right));

    font = asset::font(asset::TEXT_FONT);
    set_palette(asset::palette(asset::TEXT_PALETTE));
    const gamepad::pages turned_by_the_pad(PREVIOUS_PAGE, NEXT_PAGE, LEAVE_HELP);
    int p = 0;
    for (;;) {
        const int com = run_dialog(dlg[p].data(), -1);
        if (com == PREVIOUS_PAGE) p--;
        if (com == NEXT_PAGE) p++;
        if (com == LEAVE_HELP) break;  // anything else shows the page again
        // The close button leaves the player in the help until Return; a
        // signal ends the session, so the help goes with it.
        if (session_end::ending_signal() != 0) break;
    }
}

// ---------------------------------------------------------------------------
// The intro.

namespace {

// The intro's pauses last as long as the show asks, however busy the
// machine.  Only a signal cuts them short: it has two seconds to end the
// game, and rings the game's bell, so the pause sleeps to its end in one
// go (in steps of 10 ms when nothing rings).  The close button's Esc
// presses are keys like any other here.
void intro_rest(int ms) {
    using std::chrono::milliseconds;
    const milliseconds length(ms);
    timed_pause(
        length, [] { return wakeup::clock::now(); },
        [](milliseconds step) { wakeup::sleep_until(wakeup::clock::now() + step); },
        [] { return session_end::ending_signal() != 0; },
        wakeup::listening() ? length : milliseconds(10));
}

constexpr int REVEAL_X = 52, REVEAL_Y = 40, REVEAL_W = 535, REVEAL_H = 273;
constexpr int BLINK_X = 25, BLINK_Y = 315, BLINK_SIZE = 140;
constexpr int STAGE_X = 383, STAGE_Y = 348, STAGE_W = 231, STAGE_H = 107;
constexpr int FIGURE_END_X = 96, FIGURE_Y = 13, FIGURE_HOP_Y = 9;

struct intro_bitmaps {
    BITMAP* mask = create_bitmap_ex(8, REVEAL_W, REVEAL_H);
    BITMAP* frame = create_bitmap(REVEAL_W, REVEAL_H);
    BITMAP* finished = create_bitmap(REVEAL_W, REVEAL_H);
    BITMAP* stage = create_bitmap(STAGE_W, STAGE_H);
    bool complete() const { return mask && frame && finished && stage; }
    ~intro_bitmaps() {
        for (BITMAP* bm : {stage, mask, frame, finished})
            if (bm) destroy_bitmap(bm);
    }
};

bool is_white_frame(int i) { return i >= 88 && i <= 96; }

// One frame of the reveal: the band (or white) inside the shape, opening
// from its vertical centre line as i grows from 0 to 98.
void draw_reveal_frame(intro_bitmaps& b, int i, int brown) {
    clear_to_color(b.frame, brown);
    if (is_white_frame(i)) {
        clear_to_color(b.frame, makecol(255, 255, 255));
    } else {
        BITMAP* band = asset::bitmap(asset::INTRO_BAND);
        for (int row = 0, x = 500 - 4 * i; row * 61 < REVEAL_H; row++, x -= 23)
            draw_sprite(b.frame, band, x, row * 61);
    }
    clear_to_color(b.mask, 1);
    stretch_blit(asset::bitmap(asset::INTRO_MASK), b.mask, 0, 0, REVEAL_W, REVEAL_H,
                 268 - i * 268 / 99, 0, i * REVEAL_W / 99, REVEAL_H);
    set_write_alpha_blender();
    draw_trans_sprite(b.frame, b.mask, 0, 0);
    set_alpha_blender();
    clear_to_color(b.finished, makecol(0, 0, 0));
    draw_trans_sprite(b.finished, b.frame, 0, 0);
    draw_sprite(screen, b.finished, REVEAL_X, REVEAL_Y);
}

void show_blink_picture(asset::Index index) {
    blit(asset::bitmap(index), screen, 0, 0, BLINK_X, BLINK_Y, BLINK_SIZE, BLINK_SIZE);
}

void blink() {
    show_blink_picture(asset::BLINK_OPEN);
    intro_rest(750);
    show_blink_picture(asset::BLINK_SHUT);
    intro_rest(70);
    show_blink_picture(asset::BLINK_OPEN);
    intro_rest(100);
    show_blink_picture(asset::BLINK_SHUT);
    intro_rest(70);
    show_blink_picture(asset::BLINK_OPEN);
}

void show_figure(BITMAP* stage, asset::Index pose, int x, int y) {
    blit(asset::bitmap(asset::STAGE), stage, 0, 0, 0, 0, STAGE_W, STAGE_H);
    draw_trans_sprite(stage, asset::bitmap(pose), x, y);
    blit(stage, screen, 0, 0, STAGE_X, STAGE_Y, STAGE_W, STAGE_H);
}

// The figure slides onto the stage, hopping, and cheers.  Returns whether
// a key cut it short.
bool play_stage(BITMAP* stage) {
    set_alpha_blender();
    blit(asset::bitmap(asset::STAGE), screen, 0, 0, STAGE_X, STAGE_Y, STAGE_W, STAGE_H);
    intro_rest(750);
    bool escape = false;
    for (int x = STAGE_W; x >= FIGURE_END_X && !escape; x -= 5) {
        show_figure(stage, asset::FIGURE_POSE0, x, x % 2 == 0 ? FIGURE_Y : FIGURE_HOP_Y);
        if (keypressed()) escape = true;
        intro_rest(5);
    }
    if (!escape && !keypressed()) intro_rest(750);
    const asset::Index poses[] = {asset::FIGURE_POSE1, asset::FIGURE_POSE2, asset::FIGURE_POSE1,
                                  asset::FIGURE_POSE0};
    const int pauses[] = {100, 300, 100};
    for (int k = 0; k < 4; k++) {
        show_figure(stage, poses[k], FIGURE_END_X, FIGURE_Y);
        if (k < 3 && !escape) intro_rest(pauses[k]);
    }
    return escape;
}

}  // namespace

void show_intro_screen() {
    intro_bitmaps b;
    if (!b.complete()) {  // no memory for the intro: go straight to the menu
        set_alpha_blender();
        clear_keybuf();
        return;
    }
    clear_bitmap(screen);
    const int brown = getpixel(asset::bitmap(asset::INTRO_BAND), 0, 0);
    bool escape = false;
    for (int i = 0; i <= 98 && !escape; i += 2) {
        if (keypressed()) escape = true;  // the frame is still finished
        draw_reveal_frame(b, i, brown);
    }
    if (!escape) blink();
    intro_rest(350);
    if (!escape) escape = play_stage(b.stage);
    set_alpha_blender();
    if (!escape) wakeup::read_key();
    clear_keybuf();  // the key that ended the intro is not for the menu
}
