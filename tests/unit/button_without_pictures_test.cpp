// SPDX-License-Identifier: GPL-3.0-or-later
// A picture button whose pictures cannot all be made has none, and its
// dialog entry becomes a plain button with its label that draws, and works,
// without a picture.
#include "fake_pack.h"
#include "myprocs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes pictures as create_bitmap does, except the one numbered
// `picture_that_fails` (counting from 1).
int pictures_asked = 0;
int picture_that_fails = 0;

BITMAP* make_picture(int width, int height) {
    return ++pictures_asked == picture_that_fails ? nullptr : create_bitmap(width, height);
}

struct Making {
    const char* name;
    int fails;
};

void PrintTo(const Making& m, std::ostream* out) { *out << m.name; }

constexpr int X = 100, Y = 200, W = 136, H = 36;
constexpr int FACE = 221;  // the plain button's light grey

class ButtonPictures : public ::testing::TestWithParam<Making> {
protected:
    FakePack pack;
    FakePack::Screen canvas;
    BITMAP* pattern = nullptr;
    DIALOG entry{d_icon_proc, X, Y, W, H, 0, 0, 'q', D_EXIT, 0, 0, nullptr, nullptr, nullptr};

    void SetUp() override {
        pattern = create_bitmap(7, 5);
        clear_to_color(pattern, makecol(200, 120, 40));
        pictures_asked = 0;
        picture_that_fails = GetParam().fails;
    }
    void TearDown() override { destroy_bitmap(pattern); }

    // The entry drawn with `flags` added to its own, on a green screen.
    void draw(int flags) {
        clear_to_color(screen, makecol(0, 200, 0));
        DIALOG shown = entry;
        shown.flags |= flags;
        object_message(&shown, MSG_DRAW, 0);
    }

    // Pixels of `colour` inside the button's frame and shadow.
    int pixels_inside(int colour) const {
        int n = 0;
        for (int y = Y + 2; y < Y + H - 3; y++)
            for (int x = X + 2; x < X + W - 3; x++) n += canvas.rgb(x, y) == colour;
        return n;
    }
};

constexpr int GREY = FACE << 16 | FACE << 8 | FACE, BLACK = 0;

TEST_P(ButtonPictures, OneThatCannotBeMadeLeavesTheButtonWithNoneAndItsLabel) {
    myicon button(pattern, "Quit", W, H, make_picture);
    EXPECT_EQ(pictures_asked, 3);
    EXPECT_FALSE(button.has_pictures());
    EXPECT_EQ(button.bm1, nullptr);
    EXPECT_EQ(button.bm0, nullptr);
    EXPECT_EQ(button.bmx, nullptr);
    EXPECT_EQ(button.label(), "Quit");

    show_button(entry, button);
    EXPECT_EQ(entry.proc, d_button_proc);
    EXPECT_EQ(static_cast<const char*>(entry.dp), button.label());
    EXPECT_EQ(entry.key, 'q');
    EXPECT_EQ(entry.flags, D_EXIT);

    // Plain: black on grey; pressed: grey on black, as Allegro's buttons;
    // disabled: lettering in Allegro's colour for it.
    struct Look {
        int flags, face, lettering;
    };
    for (const Look look : {Look{0, GREY, BLACK}, Look{D_SELECTED, BLACK, GREY},
                            Look{D_DISABLED, GREY, gui_mg_color & 0xFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << "flags " << look.flags);
        draw(look.flags);
        EXPECT_GT(pixels_inside(look.face), (W - 5) * (H - 5) / 2);
        EXPECT_GT(pixels_inside(look.lettering), 20);
    }
    // Its key still closes the dialog.
    EXPECT_EQ(object_message(&entry, MSG_KEY, 0), D_CLOSE);
}

INSTANTIATE_TEST_SUITE_P(, ButtonPictures,
                         ::testing::Values(Making{"NormalPictureFails", 1}, Making{"PressedPictureFails", 2},
                                           Making{"DisabledPictureFails", 3}),
                         [](const ::testing::TestParamInfo<Making>& info) { return std::string(info.param.name); });

}  // namespace
