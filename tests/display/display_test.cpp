// SPDX-License-Identifier: GPL-3.0-or-later
// The game's code run inside this test process on a private X server, with
// Allegro's real keyboard, timers, window and sound (ALSA writing to a
// file): what needs a display and devices to be seen working.
#include "assets.h"
#include "classes.h"
#include "menus.h"
#include "myprocs.h"

#include "harness/run_folder.h"
#include "harness/x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

class AllegroOnADisplay : public ::testing::Environment {
public:
    void SetUp() override {
        x = std::make_unique<harness::XServer>();
        run = std::make_unique<harness::RunFolder>();
        setenv("DISPLAY", x->display_name().c_str(), 1);
        setenv("HOME", run->home().c_str(), 1);
        ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0);
        install_keyboard();
        install_timer();
        install_sound(DIGI_AUTODETECT, MIDI_NONE, "");  // the MIDI player runs all the same
        set_color_depth(32);
        ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0), 0) << allegro_error;
        set_color_conversion(COLORCONV_NONE);
        mydata = load_datafile(QUARVELIN_PACK);
        ASSERT_TRUE(asset::pack_is_complete(mydata));
        buffer = create_bitmap(BOARD_W, BOARD_H);
        set_alpha_blender();
    }
    void TearDown() override {
        destroy_bitmap(buffer);
        unload_datafile(mydata);
        allegro_exit();
    }

private:
    std::unique_ptr<harness::XServer> x;
    std::unique_ptr<harness::RunFolder> run;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AllegroOnADisplay);

// Whoever sees the flag must find the four Esc presses already queued, so
// that the screen open at that moment closes before the game ends.
TEST(CloseButton, QueuesFourEscPressesBeforeRaisingTheFlag) {
    for (int round = 0; round < 50; round++) {
        clear_keybuf();
        breakdown = false;
        std::thread window_thread(my_total_breakdown);
        while (!breakdown.load()) {
        }
        int escapes = 0;
        while (keypressed()) {
            const int key = readkey();
            escapes += (key & 0xFF) == 27 && (key >> 8) == 0;
        }
        window_thread.join();
        ASSERT_EQ(escapes, 4) << "round " << round;
    }
    breakdown = false;
}

// The samples playing now, as Allegro's voices report them.
std::vector<const SAMPLE*> playing() {
    std::vector<const SAMPLE*> samples;
    for (int voice = 0; voice < 256; voice++)
        if (const SAMPLE* s = voice_check(voice)) samples.push_back(s);
    return samples;
}

int voices_playing(asset::Index index) {
    int n = 0;
    for (const SAMPLE* s : playing()) n += s == asset::sample(index);
    return n;
}

TEST(TimeCounter, WarnsAtTenSecondsTicksOnAndBeepsFromFive) {
    ASSERT_NE(digi_driver->id, DIGI_NONE) << "no digital sound driver";
    stop_sample(asset::sample(asset::TICK_SAMPLE));
    forget_counters();
    seccount = 11;
    print_time();
    EXPECT_EQ(voices_playing(asset::TEN_SECONDS_SAMPLE), 0);
    EXPECT_EQ(voices_playing(asset::TICK_SAMPLE), 0);
    seccount = 10;
    print_time();
    EXPECT_EQ(voices_playing(asset::TEN_SECONDS_SAMPLE), 1);
    EXPECT_EQ(voices_playing(asset::TICK_SAMPLE), 1);
    for (int voice = 0; voice < 256; voice++)
        if (voice_check(voice) == asset::sample(asset::TICK_SAMPLE)) {
            EXPECT_EQ(voice_get_frequency(voice), asset::sample(asset::TICK_SAMPLE)->freq * 700 / 1000);
        }
    seccount = 10;
    print_time();  // unchanged: no second tick
    EXPECT_EQ(voices_playing(asset::TICK_SAMPLE), 1);
    seccount = 5;
    print_time();
    EXPECT_GE(voices_playing(asset::BEEP_SAMPLE), 1);
    EXPECT_EQ(voices_playing(asset::TICK_SAMPLE), 1);  // the tick goes on
    stop_sample(asset::sample(asset::TICK_SAMPLE));    // as the end of a level does
    EXPECT_EQ(voices_playing(asset::TICK_SAMPLE), 0);
}

TEST(Board, AnEmptyBoardDrawsAsThePlainBackground) {
    std::vector<cell> board(FIELD_CELLS);
    cell::create_field(board.data());
    clear_to_color(screen, makecol(255, 0, 255));
    cell::draw_all(screen, board.data());
    BITMAP* background = asset::bitmap(asset::PLAY_SCREEN);
    int differing = 0;
    for (int y = 0; y < BOARD_H; y++)
        for (int x = 0; x < BOARD_W; x++)
            differing += (getpixel(screen, x, y) & 0xFFFFFF) != (getpixel(background, x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(getpixel(screen, BOARD_W, 0) & 0xFFFFFF, 0xFF00FFu);  // nothing beyond the board
}

// Allegro's mixer rounds a music volume of 6 to silence, so what is heard
// cannot show where the limit lies; the MIDI player's position can.
TEST(GameMusic, StartsAboveVolumeFiveOnly) {
    struct Case {
        int volume;
        bool plays;
    };
    for (Case k : {Case{5, false}, Case{6, true}, Case{0, false}, Case{255, true}}) {
        stop_midi();
        g.music_vol = k.volume;
        start_game_music();
        rest(100);
        EXPECT_EQ(midi_pos > 0, k.plays) << "music volume " << k.volume;
    }
    stop_midi();
}

TEST(KeyField, NamesKeysAsAllegroDoes) {
    EXPECT_STREQ(key_name(KEY_J), scancode_to_name(KEY_J));
    EXPECT_STREQ(key_name(KEY_ESC), scancode_to_name(KEY_ESC));
}

// The three buttons of every help page, labelled in the small font as the
// help labels them; the text font is the current one afterwards.
struct HelpButtons {
    std::unique_ptr<myicon> left, ret, right;
};

HelpButtons help_buttons() {
    font = asset::font(asset::SMALL_FONT);
    BITMAP* tile = asset::bitmap(asset::BUTTON_TILE);
    HelpButtons buttons{std::make_unique<myicon>(tile, "<", 20, 20), std::make_unique<myicon>(tile, "Return", 40, 20),
                        std::make_unique<myicon>(tile, ">", 20, 20)};
    font = asset::font(asset::TEXT_FONT);
    return buttons;
}

std::vector<DIALOG> help_page(int page, const HelpButtons& buttons) {
    return ::help_page(page, *buttons.left, *buttons.ret, *buttons.right);
}

// A help picture as the screen shows it: where the dialog places it, and
// the screen points where it is seen (its pixels not wholly transparent).
struct SeenPicture {
    int x, y;
    std::vector<bool> points;
};

SeenPicture seen(const DIALOG& picture) {
    SeenPicture shown{picture.x, picture.y, std::vector<bool>(SCREEN_W * SCREEN_H)};
    BITMAP* bitmap = static_cast<BITMAP*>(picture.dp);
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            if (geta32(getpixel(bitmap, x, y)) > 0) shown.points[(picture.y + y) * SCREEN_W + picture.x + x] = true;
    return shown;
}

int count(const std::vector<bool>& points) { return int(std::count(points.begin(), points.end(), true)); }

// The points of `b` that lie `gap` pixels or less from a point of `a`,
// across, along or on the slant: 0 where the two are apart.
int points_near(const std::vector<bool>& a, const std::vector<bool>& b, int gap) {
    int near = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            if (!b[y * SCREEN_W + x]) continue;
            bool found = false;
            for (int ny = std::max(0, y - gap); ny <= std::min(SCREEN_H - 1, y + gap) && !found; ny++)
                for (int nx = std::max(0, x - gap); nx <= std::min(SCREEN_W - 1, x + gap) && !found; nx++)
                    found = a[ny * SCREEN_W + nx];
            near += found;
        }
    return near;
}

}  // namespace

// The pictures beside a help page's text must not hide any of it: the text
// boxes drawn alone leave every picture's place blank.
TEST(HelpPages, NoTextLiesWhereAPictureIsDrawn) {
    const HelpButtons buttons = help_buttons();
    for (int page = 1; page <= HELP_PAGES; page++) {
        std::vector<DIALOG> dialog = help_page(page, buttons);
        int text_pixels = 0, hidden_text_pixels = 0;
        for (DIALOG& box : dialog) {
            if (box.proc != d_textbox_proc) continue;
            clear_to_color(screen, box.bg);
            object_message(&box, MSG_DRAW, 0);
            // Only the lettering counts, not the box's frame: on page 6 the
            // figure's place reaches down over the frame's bottom edge.
            rect(screen, box.x, box.y, box.x + box.w - 1, box.y + box.h - 1, box.bg);
            for (int y = box.y; y < box.y + box.h; y++)
                for (int x = box.x; x < box.x + box.w; x++) text_pixels += getpixel(screen, x, y) != box.bg;
            for (const DIALOG& picture : dialog) {
                if (picture.proc != d_mybitmap_proc) continue;
                for (int y = picture.y; y < picture.y + picture.h; y++)
                    for (int x = picture.x; x < picture.x + picture.w; x++)
                        hidden_text_pixels += getpixel(screen, x, y) != box.bg;
            }
        }
        EXPECT_GT(text_pixels, 0) << "page " << page << " shows no text";
        EXPECT_EQ(hidden_text_pixels, 0) << "page " << page;
    }
}

// Page 1's three pictures (a row, a row on a slant, a hexagon) have places
// that overlap, so each is drawn to keep its visible pixels clear of the
// others' with a strip of the panel between, and none runs into another.
// The other pages are not held to it: page 4 draws its before and after
// across each other, and page 6 stands the figure on its stage.
TEST(HelpPages, FirstPagePicturesStandApart) {
    constexpr int kGap = 2;  // the least panel seen between two pictures
    const HelpButtons buttons = help_buttons();
    std::vector<SeenPicture> pictures;
    for (const DIALOG& entry : help_page(1, buttons))
        if (entry.proc == d_mybitmap_proc && entry.dp != asset::bitmap(asset::HELP_TITLE))
            pictures.push_back(seen(entry));
    ASSERT_EQ(pictures.size(), 3u);
    for (size_t i = 0; i < pictures.size(); i++) {
        const SeenPicture& a = pictures[i];
        EXPECT_GT(count(a.points), 0) << "the picture at " << a.x << "," << a.y << " shows nothing";
        for (size_t j = i + 1; j < pictures.size(); j++) {
            const SeenPicture& b = pictures[j];
            EXPECT_EQ(points_near(a.points, b.points, kGap), 0)
                << "the pictures at " << a.x << "," << a.y << " and " << b.x << "," << b.y;
        }
    }
}
