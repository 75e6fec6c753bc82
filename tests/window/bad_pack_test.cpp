// SPDX-License-Identifier: GPL-3.0-or-later
// A missing or damaged asset pack: the game says so on a white screen, waits
// for a key or the close button, saves the settings and exits with code 2.
#include "game_test.h"
#include "reference_screens.h"

#include "assets.h"
#include "harness/datafile_records.h"
#include "pack_fields.h"

#include <random>
#include <utility>

namespace window_tests {
namespace {

constexpr int kExitBadPack = 2;

using harness::DatafileRecord;

std::vector<DatafileRecord> good_pack_objects() {
    auto objects = harness::split_datafile(good_pack_bytes());
    if (objects.size() != asset::COUNT)
        throw std::runtime_error("the good pack holds " + std::to_string(objects.size()) + " objects");
    return objects;
}

// The pack with objects a and b swapped; they must differ in kind or size,
// which `expected_type_a` and `expected_type_b` make sure of.
std::string pack_with_swapped(int a, int b, const char* expected_type_a, const char* expected_type_b) {
    auto objects = good_pack_objects();
    if (objects[a].type() != expected_type_a || objects[b].type() != expected_type_b)
        throw std::runtime_error("objects " + std::to_string(a) + " and " + std::to_string(b) +
                                 " are \"" + objects[a].type() + "\" and \"" + objects[b].type() + "\"");
    std::swap(objects[a], objects[b]);
    return harness::join_datafile(objects);
}

std::string empty_file() { return ""; }

std::string half_of_the_pack() {
    const std::string good = good_pack_bytes();
    return good.substr(0, good.size() / 2);
}

std::string random_bytes() {
    std::mt19937 generator(20260101);
    std::string bytes(64 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string pack_without_its_last_object() {
    auto objects = good_pack_objects();
    objects.pop_back();
    return harness::join_datafile(objects);
}

std::string pack_with_a_palette_for_a_font() {
    return pack_with_swapped(asset::COUNTER_FONT, asset::PLAY_PALETTE, "FONT", "PAL ");
}

std::string pack_with_a_bitmap_of_the_wrong_size() {
    return pack_with_swapped(asset::ALERT_BACKGROUND, asset::PLAY_SCREEN, "BMP ", "BMP ");
}

// The pack with stored numbers changed: damage inside objects, which Allegro's
// loader would have crashed on or loaded into objects the game cannot use.
std::string pack_with(std::initializer_list<const char*> fields, long long value) {
    std::string bytes = good_pack_bytes();
    const fuzz::PackMap map = fuzz::map_pack(bytes);
    for (const char* field : fields) fuzz::set_field(bytes, map.field(field), value);
    return bytes;
}

std::string pack_with_a_font_without_ranges() { return pack_with({"TEXT_FONT ranges"}, 0); }

std::string pack_with_a_picture_too_large_to_make() {
    return pack_with({"PLAY_SCREEN width", "PLAY_SCREEN height"}, 0xFFFF);
}

std::string pack_with_music_of_no_beat() { return pack_with({"GAME_MUSIC divisions"}, 0); }

struct BadPack {
    const char* name;
    std::string (*bytes)();  // null: no pack at all
    const char* named = nullptr;  // what the error output names, when it must
};

void PrintTo(const BadPack& c, std::ostream* out) { *out << c.name; }

// Throws, failing the test, unless the screen comes to show exactly the
// message on white.
void wait_for_bad_pack_message(const harness::Game& game) {
    const harness::Image expected = bad_pack_screen();
    game.wait_for_screen(
        [&](const harness::Image& shot) { return count_differing_pixels(shot, expected) == 0; },
        "\"Failed with data file!\" on white");
}

void expect_settings_saved(const harness::ConfigFile& saved) {
    EXPECT_TRUE(saved.value("SOUND", "sfx_vol").has_value());
    EXPECT_TRUE(saved.value("CONTROLS", "down_key").has_value());
}

class BadPackTest : public GameTest<::testing::TestWithParam<BadPack>> {};

TEST_P(BadPackTest, MessageWaitsForAKeyThenTheGameEnds) {
    const BadPack& pack = GetParam();
    if (pack.bytes) run_.write(kPackName, pack.bytes());
    start_without_the_good_pack();
    wait_for_bad_pack_message(game());

    press("space");
    EXPECT_EQ(game().wait_for_exit(), kExitBadPack);
    expect_settings_saved(saved_settings());
    if (pack.named) {
        EXPECT_NE(game().error_output().find(pack.named), std::string::npos) << game().error_output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    , BadPackTest,
    ::testing::Values(BadPack{"Missing", nullptr},
                      BadPack{"EmptyFile", empty_file},
                      BadPack{"CutInHalf", half_of_the_pack},
                      BadPack{"RandomBytes", random_bytes},
                      BadPack{"LastObjectMissing", pack_without_its_last_object},
                      BadPack{"PaletteWhereAFontBelongs", pack_with_a_palette_for_a_font},
                      BadPack{"BitmapOfTheWrongSize", pack_with_a_bitmap_of_the_wrong_size},
                      BadPack{"FontWithoutRanges", pack_with_a_font_without_ranges, "TEXT_FONT"},
                      BadPack{"PictureTooLargeToMake", pack_with_a_picture_too_large_to_make, "PLAY_SCREEN"},
                      BadPack{"MusicOfNoBeat", pack_with_music_of_no_beat, "GAME_MUSIC"}),
    [](const ::testing::TestParamInfo<BadPack>& info) { return std::string(info.param.name); });

using NoPack = GameTest<>;

TEST_F(NoPack, CloseButtonEndsTheMessage) {
    start_without_the_good_pack();
    wait_for_bad_pack_message(game());

    game().close();
    EXPECT_EQ(game().wait_for_exit(), kExitBadPack);
    expect_settings_saved(saved_settings());
}

}  // namespace
}  // namespace window_tests
