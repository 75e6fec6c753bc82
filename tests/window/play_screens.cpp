// SPDX-License-Identifier: GPL-3.0-or-later
// Recognising the play screen, message boxes, counters and the board in a
// screenshot, against pictures drawn from the built pack.
#include "play_screens.h"

#include "game_test.h"
#include "screen_pictures.h"

#include "assets.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace window_tests {

namespace {

using harness::Image;
using harness::Rgb;

// The pack, loaded in this process the way the game loads it.
BITMAP* picture(int index) { return screens::pack_bitmap(asset::Index(index)); }
FONT* font_of(int index) { return screens::pack_font(asset::Index(index)); }
// The pointer goes straight to select_palette in write(), which takes an array of RGB entries.
RGB* palette_of(int index) { return screens::pack_palette(asset::Index(index)); }

// Lets unique_ptr hand a canvas back to Allegro; the pictures of the pack are never wrapped in it,
// since they are not made here.
struct BitmapDeleter {
    void operator()(BITMAP* bmp) const { destroy_bitmap(bmp); }
};
using Canvas = std::unique_ptr<BITMAP, BitmapDeleter>;

// A blank drawing surface, always 32 bits deep because rgb_of and the colours below use the 32-bit
// pixel layout. create_bitmap_ex does not clear its memory, so the caller must fill the whole
// canvas before reading it.
Canvas canvas(int w, int h) {
    picture(asset::PLAY_SCREEN);  // loading the pack starts Allegro
    Canvas made(create_bitmap_ex(32, w, h));
    if (!made) throw std::runtime_error("no memory for a canvas");
    return made;
}

// A part of the play screen picture, as the game copies it before drawing on it.
Canvas play_screen_part(int x, int y, int w, int h) {
    // The area has to lie inside the picture: blit clips what falls outside and would leave those
    // canvas pixels unset.
    Canvas part = canvas(w, h);
    blit(picture(asset::PLAY_SCREEN), part.get(), x, y, 0, 0, w, h);
    return part;
}

// Takes a pixel of a 32-bit bitmap apart and drops its alpha, so comparisons with a screenshot
// rest on red, green and blue alone.
Rgb rgb_of(int pixel) {
    return Rgb{static_cast<std::uint8_t>(getr32(pixel)), static_cast<std::uint8_t>(getg32(pixel)),
               static_cast<std::uint8_t>(getb32(pixel))};
}

// Copies the w by h area whose top-left corner is x, y. The area must lie inside the bitmap, since
// getpixel gives -1 outside it and that would pass for white.
Image to_image(BITMAP* bmp, int x, int y, int w, int h) {
    Image image(w, h);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) image.set(i, j, rgb_of(getpixel(bmp, x + i, y + j)));
    return image;
}

Image to_image(BITMAP* bmp) { return to_image(bmp, 0, 0, bmp->w, bmp->h); }

// Text in a colour font, in the colours `palette` gives it.
void write(BITMAP* onto, int font, int palette, const std::string& text, int x, int y, bool centred) {
    // A colour font's glyphs hold palette indices, which Allegro turns into 32-bit colours through
    // the selected palette. That selection is global and stays in force, so it is set anew before
    // every text. The two -1 arguments below keep the font's own colours and leave the background
    // untouched.
    select_palette(palette_of(palette));
    if (centred)
        textout_centre_ex(onto, font_of(font), text.c_str(), x, y, -1, -1);
    else
        textout_ex(onto, font_of(font), text.c_str(), x, y, -1, -1);
}

// The pixels that lettering covers, whatever lies under it: a colour font's
// glyphs are opaque, so these show the same on any button face.
struct Dot {
    int x, y;
    Rgb colour;
};

// Writes the same text on black and on white and keeps the pixels that agree. A pixel the text
// leaves alone is 0,0,0 on one canvas and 255,255,255 on the other, so it drops out; a glyph pixel
// has one colour on both. The text is centred on x, and dots are relative to the canvas corner.
std::vector<Dot> lettering(int font, int palette, const std::string& text, int w, int h, int x, int y) {
    Canvas on_black = canvas(w, h), on_white = canvas(w, h);
    clear_to_color(on_black.get(), makecol32(0, 0, 0));
    clear_to_color(on_white.get(), makecol32(255, 255, 255));
    write(on_black.get(), font, palette, text, x, y, true);
    write(on_white.get(), font, palette, text, x, y, true);
    std::vector<Dot> dots;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (getpixel(on_black.get(), i, j) == getpixel(on_white.get(), i, j))
                dots.push_back({i, j, rgb_of(getpixel(on_black.get(), i, j))});
    return dots;
}

// A button label as myicon draws it: centred, 5 pixels down, in the button
// font and colours.
constexpr int kLabelTop = 5;

// The centre is w / 2, so w must be the width of the real button or every dot shifts sideways.
std::vector<Dot> button_label(const std::string& label, int w, int h) {
    return lettering(asset::BUTTON_FONT, asset::BUTTON_PALETTE, label, w, h, w / 2, kLabelTop);
}

// x, y is the button's top-left corner in the screenshot. An empty list would match any
// screenshot, so it throws instead of reporting a label that was never looked for.
bool dots_show(const Image& shot, const std::vector<Dot>& dots, int x, int y) {
    if (dots.empty()) throw std::logic_error("a label without a single pixel");
    for (const Dot& d : dots)
        if (shot.at(x + d.x, y + d.y) != d.colour) return false;
    return true;
}

// The right and bottom edges are outside: with x 10 and w 5, columns 10 to 14 count and 15 does
// not.
bool inside(const Area& a, int x, int y) { return x >= a.x && y >= a.y && x < a.x + a.w && y < a.y + a.h; }

// Counts the pixels of the part that differ when it is laid at x, y. left_out is given in
// screenshot coordinates, not relative to the part.
std::size_t differences_at(const Image& shot, const Image& part, int x, int y, const Area* left_out = nullptr) {
    std::size_t count = 0;
    for (int j = 0; j < part.height(); j++)
        for (int i = 0; i < part.width(); i++)
            if ((!left_out || !inside(*left_out, x + i, y + j)) && shot.at(x + i, y + j) != part.at(i, j))
                count++;
    return count;
}

// The yes-or-no form of differences_at, which stops at the first differing pixel; reading the
// board calls it for many candidates per cell.
bool shows_at(const Image& shot, const Image& part, int x, int y) {
    for (int j = 0; j < part.height(); j++)
        for (int i = 0; i < part.width(); i++)
            if (shot.at(x + i, y + j) != part.at(i, j)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Message boxes: the panel, a heading in the button font and three lines in
// the text font, all in the text colours (myalert).

constexpr int kHeadingX = 217 - kMessagePanel.x, kHeadingY = 96 - kMessagePanel.y;
// Positions on the screen turned into positions on the panel, because the text is written on a
// canvas that holds the panel alone.
constexpr int kLineX = 217 - kMessagePanel.x;
constexpr int kLineY[3] = {145 - kMessagePanel.y, 175 - kMessagePanel.y, 205 - kMessagePanel.y};

// The expected panel without its Ok button. Whoever compares it must leave the button's area out
// or look only at rows clear of it.
Image message_panel(const MessageBox& box) {
    Canvas panel = canvas(kMessagePanel.w, kMessagePanel.h);
    blit(picture(asset::ALERT_BACKGROUND), panel.get(), 0, 0, 0, 0, kMessagePanel.w, kMessagePanel.h);
    write(panel.get(), asset::BUTTON_FONT, asset::TEXT_PALETTE, box.heading, kHeadingX, kHeadingY, false);
    const std::string* lines[3] = {&box.line2, &box.line3, &box.line4};
    for (int i = 0; i < 3; i++)
        write(panel.get(), asset::TEXT_FONT, asset::TEXT_PALETTE, *lines[i], kLineX, kLineY[i], false);
    return to_image(panel.get());
}

const std::vector<Dot>& ok_label() {
    static const std::vector<Dot> dots = button_label("Ok", kOkButton.w, kOkButton.h);
    return dots;
}

// ---------------------------------------------------------------------------
// Counters: the play screen's box, the number 10 right and 5 down in the
// counter font and colours.

constexpr int kCounterTextX = 10, kCounterTextY = 5;

// Each picture is drawn once and kept; a map's references stay valid as more are added. The key
// packs the corner into one number, x 12 and y 34 giving 12034, which is unique while y stays
// below 1000. The size is not in the key, so one corner must go with one size.
const Image& counter_picture(Area counter, int value) {
    static std::map<std::pair<int, int>, Image> made;
    const auto key = std::make_pair(counter.x * 1000 + counter.y, value);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    Canvas box = play_screen_part(counter.x, counter.y, counter.w, counter.h);
    write(box.get(), asset::COUNTER_FONT, asset::PLAY_PALETTE, std::to_string(value), kCounterTextX,
          kCounterTextY, false);
    return made.emplace(key, to_image(box.get())).first->second;
}

// ---------------------------------------------------------------------------
// Stones.  A cell's picture overlaps its neighbours in the columns on
// either side by ten pixels; the strip between shows this cell alone.

constexpr int kStoneW = asset::STONE_W, kStoneH = asset::STONE_H;
// Cuts the ten shared pixels off both sides, leaving a strip of kStoneW - 20.
constexpr int kStripLeft = 10, kStripW = kStoneW - 2 * kStripLeft;
constexpr int kStoneKinds = 9;
constexpr int kPreviewX = 367, kPreviewY = 180;

struct Spot {
    int x, y;  // top-left corner of the picture
};

// Columns stand 28 pixels apart. Their tops rise by 16 up to column 5 and sink again after it: 121
// for column 0, 41 for column 5, 57 for column 6, 121 for column 10. Cell 12 is the third of
// column 1, so it lies at x 50, y 105 + 2 * kStoneH.
Spot cell_spot(int cell) {
    const int column = column_of_cell(cell);
    const int top = column <= 5 ? 121 - 16 * column : 16 * column - 39;
    return {22 + 28 * column, top + kStoneH * (cell - first_cell_of_column(column))};
}

// What the strip of a spot shows for each stone type, 0 being no stone.
std::vector<Image> strips_at(Spot s) {
    std::vector<Image> strips;
    for (int type = 0; type <= kStoneKinds; type++) {
        Canvas spot = play_screen_part(s.x, s.y, kStoneW, kStoneH);
        // draw_trans_sprite mixes through whichever blender is set globally; this one takes the
        // alpha from the sprite's own pixels, so soft edges blend with the background of this very
        // spot.
        set_alpha_blender();
        if (type > 0) draw_trans_sprite(spot.get(), picture(asset::stone_picture(type)), 0, 0);
        strips.push_back(to_image(spot.get(), kStripLeft, 0, kStripW, kStoneH));
    }
    return strips;
}

struct StoneStrips {
    std::vector<Spot> spots;  // the cells, then the three preview places
    // Indexed by spot, in the order of spots, then by stone type.
    std::vector<std::vector<Image>> strips;
};

const StoneStrips& stone_strips() {
    // Built at the first call and kept, since it takes ten pictures for every spot.
    static const StoneStrips all = [] {
        StoneStrips made;
        for (int cell = 0; cell < kBoardCells; cell++) made.spots.push_back(cell_spot(cell));
        for (int i = 0; i < 3; i++) made.spots.push_back({kPreviewX, kPreviewY + kStoneH * i});
        for (const Spot& s : made.spots) made.strips.push_back(strips_at(s));
        return made;
    }();
    return all;
}

// Returns the first type whose strip matches to the pixel, 0 for a bare spot. Anything else drawn
// over the strip matches no type and gives kUnreadable.
int stone_in(const Image& shot, std::size_t spot) {
    const StoneStrips& all = stone_strips();
    const Spot s = all.spots[spot];
    for (int type = 0; type <= kStoneKinds; type++)
        if (shows_at(shot, all.strips[spot][type], s.x + kStripLeft, s.y)) return type;
    return kUnreadable;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MessageBox& box) {
    return out << "a message box \"" << box.heading << "\" / \"" << box.line2 << "\" / \"" << box.line3
               << "\" / \"" << box.line4 << "\"";
}

// The button's area is skipped in the panel and only its label is checked there, so the look of
// the button face does not count. Zero means the box shows exactly.
std::size_t message_box_differences(const Image& shot, const MessageBox& box) {
    std::size_t count = differences_at(shot, message_panel(box), kMessagePanel.x, kMessagePanel.y, &kOkButton);
    for (const Dot& d : ok_label())
        if (shot.at(kOkButton.x + d.x, kOkButton.y + d.y) != d.colour) count++;
    return count;
}

bool shows_message_box(const Image& shot, const MessageBox& box) { return message_box_differences(shot, box) == 0; }

// Compares the rows above the first text line, so the panel can be drawn with empty lines and
// still fit a box with any text under that heading.
bool shows_box_heading(const Image& shot, const std::string& heading) {
    static std::map<std::string, Image> panels;
    auto panel = panels.find(heading);
    if (panel == panels.end()) panel = panels.emplace(heading, message_panel({heading, "", "", ""})).first;
    for (int y = 0; y < kLineY[0]; y++)
        for (int x = 0; x < kMessagePanel.w; x++)
            if (shot.at(kMessagePanel.x + x, kMessagePanel.y + y) != panel->second.at(x, y)) return false;
    return true;
}

// Compares only the rows below the Ok button, so a box is recognised without knowing its text.
bool shows_message_panel(const Image& shot) {
    static const Image panel = message_panel({});
    for (int y = kOkButton.y + kOkButton.h - kMessagePanel.y; y < kMessagePanel.h; y++)
        for (int x = 0; x < kMessagePanel.w; x++)
            if (shot.at(kMessagePanel.x + x, kMessagePanel.y + y) != panel.at(x, y)) return false;
    return true;
}

bool shows_main_menu(const Image& shot) {
    static const char* const labels[] = {"Play", "Settings", "Help", "Scores", "Extras", "Quit"};
    // One list per label, in the order of labels; the loop below relies on that order and on there
    // being six.
    static const std::vector<std::vector<Dot>> dots = [] {
        std::vector<std::vector<Dot>> made;
        for (const char* label : labels) made.push_back(button_label(label, kOkButton.w, kOkButton.h));
        return made;
    }();
    // The menu positions are button centres, while dots count from the corner, hence the half
    // sizes taken off.
    for (int button = 0; button < 6; button++)
        if (!dots_show(shot, dots[button], kMenuButtonX - kOkButton.w / 2, menu_button_y(button) - kOkButton.h / 2))
            return false;
    return true;
}

// Tries the values upwards, both ends included, and gives nothing if none fits. Each value tried
// has its picture drawn and kept, so a wide range costs most the first time.
std::optional<int> counter_value(const Image& shot, Area counter, int lowest, int highest) {
    for (int value = lowest; value <= highest; value++)
        if (counter_shows(shot, counter, value)) return value;
    return std::nullopt;
}

// The whole box must match, bare background included, so a counter reading 12 is not taken for 1.
bool counter_shows(const Image& shot, Area counter, int value) {
    return shows_at(shot, counter_picture(counter, value), counter.x, counter.y);
}

// Compares with the bare box, so a counter showing 0 is not blank.
bool counter_is_blank(const Image& shot, Area counter) {
    Canvas box = play_screen_part(counter.x, counter.y, counter.w, counter.h);
    return shows_at(shot, to_image(box.get()), counter.x, counter.y);
}

// The column is not checked and must lie between 0 and kBoardColumns - 1.
int cells_in_column(int column) {
    static const int cells[kBoardColumns] = {10, 11, 11, 12, 12, 13, 12, 12, 11, 11, 10};
    return cells[column];
}

// Cells are numbered down each column, then on to the next: column 2 starts at 10 + 11 = 21.
int first_cell_of_column(int column) {
    int cell = 0;
    for (int c = 0; c < column; c++) cell += cells_in_column(c);
    return cell;
}

// Moves right while the next column starts at or before the cell. Cell 20 gives 1, as column 1
// starts at 10 and column 2 at 21. A number past the board's end gives the last column.
int column_of_cell(int cell) {
    int column = 0;
    while (column + 1 < kBoardColumns && first_cell_of_column(column + 1) <= cell) column++;
    return column;
}

// An empty cell on the board is fine, but all three preview places must hold a stone.
bool BoardPicture::readable() const {
    for (int c : cells)
        if (c == kUnreadable) return false;
    for (int p : preview)
        if (p <= 0) return false;  // an empty preview is one being drawn
    return true;
}

// The preview is read at kBoardCells + i because stone_strips lists those places right after the
// cells.
BoardPicture read_board(const Image& shot) {
    BoardPicture board;
    for (int cell = 0; cell < kBoardCells; cell++) board.cells[cell] = stone_in(shot, cell);
    for (int i = 0; i < 3; i++) board.preview[i] = stone_in(shot, kBoardCells + i);
    return board;
}

}  // namespace window_tests
