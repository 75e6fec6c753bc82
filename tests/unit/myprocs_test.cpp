// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own dialog procedures: panels and tiled backgrounds.
#include "fake_pack.h"
#include "myprocs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr int MARKER = 0x123456;

int rgb(int r, int g, int b) { return r << 16 | g << 8 | b; }

TEST(Panel, EdgeColoursGoHalfWayToWhiteAndToBlack) {
    FakePack pack;
    set_color_depth(32);
    struct Case {
        int fg, light, dark;
    };
    // Each channel c becomes (c + 255) / 2 for light and c / 2 for dark, rounded down: 200 gives
    // 227 and 100, 221 gives 238 and 110.
    const Case cases[] = {
        {rgb(255, 255, 255), rgb(255, 255, 255), rgb(127, 127, 127)},
        {rgb(0, 0, 0), rgb(127, 127, 127), rgb(0, 0, 0)},
        {rgb(221, 221, 221), rgb(238, 238, 238), rgb(110, 110, 110)},
        {rgb(200, 100, 0), rgb(227, 177, 127), rgb(100, 50, 0)},
    };
    for (const Case& k : cases) {
        // The mask drops the top byte, so only red, green and blue are compared.
        EXPECT_EQ(panel_light(k.fg) & 0xFFFFFF, k.light) << std::hex << k.fg;
        EXPECT_EQ(panel_dark(k.fg) & 0xFFFFFF, k.dark) << std::hex << k.fg;
    }
}

TEST(Panel, HasARaisedEdgeAndAnEngravedGroove) {
    FakePack pack;
    FakePack::Screen screen_stand_in;
    const int grey = rgb(221, 221, 221), light = rgb(238, 238, 238), dark = rgb(110, 110, 110);
    DIALOG box = {d_mybox_proc, 50, 142, 540, 300, grey, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(d_mybox_proc(MSG_DRAW, &box, 0), D_O_K);
    // R and B are the last column and row inside the box: 50 + 540 - 1 = 589 and 142 + 300 - 1 =
    // 441.
    const int X = 50, Y = 142, R = 589, B = 441;
    struct Pixel {
        int x, y, colour;
    };
    // Where a light and a dark edge meet, the vertical edge decides: the top-right corner is dark
    // like the right side, the bottom-left one light like the left. Outside the box the expected 0
    // is what Screen cleared the bitmap to.
    const Pixel pixels[] = {
        {X, Y, light},         {300, Y, light},       {X, 300, light},       // outer top, left
        {300, B, dark},        {R, 300, dark},        {R, Y, dark},          // outer bottom, right
        {X, B, light},                                                       // bottom-left corner
        {300, Y + 2, dark},    {X + 2, 300, dark},                           // groove top, left
        {300, B - 2, light},   {R - 2, 300, light},                          // groove bottom, right
        {300, Y + 1, grey},    {300, 300, grey},      {X - 1, Y, 0},         // inside, outside
        {R + 1, 300, 0},       {300, B + 1, 0},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(screen_stand_in.rgb(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

class TiledBackground : public ::testing::Test {
protected:
    FakePack pack;
    FakePack::Screen screen_stand_in;
    BITMAP* pattern = nullptr;
    static constexpr int CORNER = 0xFF0000, BODY = 0x00FF00;
    DIALOG area = {d_myfill_proc, 100, 80, 200, 150, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};

    void SetUp() override {
        // The tile is larger than the greatest offsets tried, 19 across and 14 down, so the first
        // tile still reaches into the rectangle.
        pattern = create_bitmap_ex(32, 32, 24);
        clear_to_color(pattern, BODY);
        putpixel(pattern, 0, 0, CORNER);  // marks each tile's top-left corner
        area.dp = pattern;
        clear_to_color(screen, MARKER);
    }
    void TearDown() override { destroy_bitmap(pattern); }

    int outside_pixels_changed() {
        int changed = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                // The far edges are exclusive: 200 by 150 at 100, 80 covers columns 100 to 299 and
                // rows 80 to 229.
                const bool inside = x >= area.x && x < area.x + area.w && y >= area.y &&
                                    y < area.y + area.h;
                if (!inside) changed += screen_stand_in.rgb(x, y) != MARKER;
            }
        return changed;
    }
    int inside_pixels_uncovered() {
        int uncovered = 0;
        for (int y = area.y; y < area.y + area.h; y++)
            for (int x = area.x; x < area.x + area.w; x++)
                uncovered += screen_stand_in.rgb(x, y) == MARKER;
        return uncovered;
    }
    // The seed that makes the two offsets come out as wanted.
    static unsigned seed_for(int left, int top) {
        // The search has no upper limit, so it ends only for offsets that some seed yields: left
        // must lie in -19 to 0 and top in -14 to 0. The left offset is drawn first, and the order
        // matters.
        for (unsigned seed = 0;; seed++) {
            std::srand(seed);
            const int l = -(std::rand() % 20), t = -(std::rand() % 15);
            if (l == left && t == top) return seed;
        }
    }
};

TEST_F(TiledBackground, CoversItsRectangleAndNothingElseAtAnyOffset) {
    struct Offsets {
        int left, top;
    };
    for (Offsets o : {Offsets{0, 0}, Offsets{-19, -14}, Offsets{-7, 0}, Offsets{0, -9}}) {
        SCOPED_TRACE(testing::Message() << "offsets " << o.left << "," << o.top);
        clear_to_color(screen, MARKER);
        // Nothing may call std::rand between this and the draw, or the offsets would no longer be
        // the wanted ones.
        std::srand(seed_for(o.left, o.top));
        EXPECT_EQ(d_myfill_proc(MSG_DRAW, &area, 0), D_O_K);
        EXPECT_EQ(inside_pixels_uncovered(), 0);
        EXPECT_EQ(outside_pixels_changed(), 0);
        // The first whole tile inside starts one tile past the offset.
        const int first_x = area.x + o.left + (o.left < 0 ? pattern->w : 0);
        // With top -9 the first row of tiles starts at 71, above the rectangle, and the next at 80
        // - 9 + 24 = 95.
        const int first_y = area.y + o.top + (o.top < 0 ? pattern->h : 0);
        EXPECT_EQ(screen_stand_in.rgb(first_x, first_y), CORNER);
        if (o.left == 0 && o.top == 0) {
            EXPECT_EQ(screen_stand_in.rgb(area.x, area.y), CORNER);
        }
    }
}

TEST_F(TiledBackground, KeepsToItsRectangleAndRestoresTheClipping) {
    struct Before {
        int state, left, top, right, bottom;
    };
    // One case has clipping off, the other a clip rectangle that already holds the whole area, so
    // in neither does the clipping set here keep the fill within its rectangle.
    for (Before b : {Before{0, 0, 0, 639, 479}, Before{1, 10, 20, 600, 400}}) {
        clear_to_color(screen, MARKER);
        set_clip_rect(screen, b.left, b.top, b.right, b.bottom);
        set_clip_state(screen, b.state);
        d_myfill_proc(MSG_DRAW, &area, 0);
        EXPECT_EQ(outside_pixels_changed(), 0) << "clipping " << b.state;
        int l, t, r, bt;
        get_clip_rect(screen, &l, &t, &r, &bt);
        EXPECT_EQ(get_clip_state(screen), b.state);
        EXPECT_EQ(l, b.left);
        EXPECT_EQ(t, b.top);
        EXPECT_EQ(r, b.right);
        EXPECT_EQ(bt, b.bottom);
    }
}

TEST_F(TiledBackground, LiesDifferentlyEachTimeItIsDrawn) {
    std::srand(3);
    int corners_seen_at_different_places = 0;
    int previous = -1;
    for (int i = 0; i < 10; i++) {
        d_myfill_proc(MSG_DRAW, &area, 0);
        int first = -1;
        // Corners repeat every 32 columns and 24 rows, so a window of that size holds one wherever
        // the tiling starts, and its place identifies the offsets. Since y stays below 1000, x *
        // 1000 + y is different for each place.
        for (int x = area.x; x < area.x + 32 && first < 0; x++)
            for (int y = area.y; y < area.y + 24 && first < 0; y++)
                if (screen_stand_in.rgb(x, y) == CORNER) first = x * 1000 + y;
        // The first draw counts too, as previous starts at -1. Requiring more than five of ten
        // leaves room for draws that happen to repeat the last offsets.
        corners_seen_at_different_places += first != previous;
        previous = first;
    }
    EXPECT_GT(corners_seen_at_different_places, 5);
}

// Codes from a damaged settings file that Allegro has no name for (asking
// it would read past its table) get a name of their own.
TEST(KeyField, NamesCodesAllegroCannotName) {
    EXPECT_STREQ(key_name(0), "KEY 0");
    EXPECT_STREQ(key_name(-5), "KEY -5");
    // Allegro's valid codes end below KEY_MAX, so this is the first code past the end of the
    // table.
    EXPECT_STREQ(key_name(KEY_MAX), "KEY 127");
    EXPECT_STREQ(key_name(999), "KEY 999");
}

// The mouse as the dialogs read it, set by the test, and how often the
// buttons were read.
struct {
    int x, y, buttons, button_reads;
} mouse;

struct FocusCase {
    const char* name;
    int x, y, buttons;
    bool wants_focus;
    int button_reads;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FocusCase& k, std::ostream* out) { *out << k.name; }

class KeyFieldFocus : public ::testing::TestWithParam<FocusCase> {
protected:
    KeyFieldFocus() {
        mouse = {GetParam().x, GetParam().y, GetParam().buttons, 0};
        // Allegro reads the dialog mouse through these plain function pointers. A lambda converts
        // to one only if it captures nothing, which is why the state is in a variable outside the
        // class.
        gui_mouse_x = [] { return mouse.x; };
        gui_mouse_y = [] { return mouse.y; };
        gui_mouse_b = [] {
            mouse.button_reads++;
            return mouse.buttons;
        };
    }
    ~KeyFieldFocus() override {
        gui_mouse_x = x_before_;
        gui_mouse_y = y_before_;
        gui_mouse_b = b_before_;
    }

private:
    // Member initialisers run before the constructor's body, so these hold the functions that were
    // in place before the test's own were put in.
    int (*const x_before_)() = gui_mouse_x;
    int (*const y_before_)() = gui_mouse_y;
    int (*const b_before_)() = gui_mouse_b;
};

// Only a click on the field gives it the focus, and only the pointer on it
// lets it read the buttons: Allegro also asks the field the pointer has just
// left, and a read there would take a tap's press from what is under the
// pointer now.
TEST_P(KeyFieldFocus, IsWantedForAClickOnItAlone) {
    // The field covers columns 344 to 411 and rows 208 to 227, so the cases at 411 and 227 are its
    // last pixels and those at 412 and 228 just miss it.
    DIALOG field = {d_keysetting_proc, 344, 208, 68, 20, 0, 0, 0, 0, KEY_J, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(d_keysetting_proc(MSG_WANTFOCUS, &field, 0), GetParam().wants_focus ? D_WANTFOCUS : D_O_K);
    EXPECT_EQ(mouse.button_reads, GetParam().button_reads);
}

INSTANTIATE_TEST_SUITE_P(Pointer, KeyFieldFocus,
                         ::testing::Values(FocusCase{"PressedOnIt", 344, 227, 1, true, 1},
                                           FocusCase{"OnItWithNoButton", 411, 208, 0, false, 1},
                                           FocusCase{"PressedJustRightOfIt", 412, 215, 1, false, 0},
                                           FocusCase{"PressedJustBelowIt", 350, 228, 1, false, 0}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

}  // namespace
