// SPDX-License-Identifier: GPL-3.0-or-later
// allegro.cfg: read at start, made sane, written back at exit.
#include "game_test.h"

#include <map>
#include <string>

namespace window_tests {
namespace {

struct Entry {
    const char* section;
    const char* key;
};

constexpr Entry kSfxVolume{"SOUND", "sfx_vol"};
constexpr Entry kMusicVolume{"SOUND", "music_vol"};
constexpr Entry kLeftKey{"CONTROLS", "left_key"};
constexpr Entry kRightKey{"CONTROLS", "right_key"};
constexpr Entry kRotateKey{"CONTROLS", "rotate_key"};
constexpr Entry kDownKey{"CONTROLS", "down_key"};
constexpr Entry kAllEntries[] = {kSfxVolume, kMusicVolume, kLeftKey, kRightKey, kRotateKey, kDownKey};

using Values = std::map<std::string, std::string>;  // key -> value

// Full volume; the keys J, L, K and M (Allegro scancodes).
const Values kDefaults = {{"sfx_vol", "255"},  {"music_vol", "255"}, {"left_key", "10"},
                          {"right_key", "12"}, {"rotate_key", "11"}, {"down_key", "13"}};

std::string settings_text(const Values& values) {
    std::string sound = "[SOUND]\n", controls = "[CONTROLS]\n";
    for (const Entry& e : kAllEntries) {
        const auto v = values.find(e.key);
        if (v == values.end()) continue;
        (std::string(e.section) == "SOUND" ? sound : controls) += e.key + (" = " + v->second) + "\n";
    }
    return sound + "\n" + controls;
}

void expect_settings(const harness::ConfigFile& saved, const Values& expected) {
    EXPECT_TRUE(saved.has_section("SOUND"));
    EXPECT_TRUE(saved.has_section("CONTROLS"));
    for (const Entry& e : kAllEntries)
        EXPECT_EQ(saved.value(e.section, e.key), expected.at(e.key)) << "[" << e.section << "] " << e.key;
}

using Settings = GameTest<>;

TEST_F(Settings, FirstRunWritesTheDefaultsAtExit) {
    put_good_pack();
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_settings(saved_settings(), kDefaults);
}

// The edges of the allowed ranges are kept as they are.
TEST_F(Settings, ChangedValuesSurviveARun) {
    const Values changed = {{"sfx_vol", "0"},    {"music_vol", "77"},  {"left_key", "1"},
                            {"right_key", "126"}, {"rotate_key", "30"}, {"down_key", "57"}};
    put_good_pack();
    run_.write(kSettingsName, settings_text(changed));
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_settings(saved_settings(), changed);
}

struct DamagedEntry {
    const char* name;
    const char* key;
    const char* written;
    const char* saved;
};

void PrintTo(const DamagedEntry& c, std::ostream* out) { *out << c.key << " = \"" << c.written << "\""; }

class DamagedSettings : public GameTest<::testing::TestWithParam<DamagedEntry>> {};

// Only the damaged entry is in the file; the rest must come out as defaults.
TEST_P(DamagedSettings, AreRepairedAndWrittenBack) {
    const DamagedEntry& c = GetParam();
    Values expected = kDefaults;
    expected[c.key] = c.saved;
    put_good_pack();
    run_.write(kSettingsName, settings_text({{c.key, c.written}}));
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_settings(saved_settings(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , DamagedSettings,
    ::testing::Values(
        // Not a whole number: the default.
        DamagedEntry{"SfxVolumeWord", "sfx_vol", "loud", "255"},
        DamagedEntry{"MusicVolumeTrailingLetters", "music_vol", "12abc", "255"},
        DamagedEntry{"SfxVolumeFraction", "sfx_vol", "2.5", "255"},
        DamagedEntry{"MusicVolumeEmpty", "music_vol", "", "255"},
        DamagedEntry{"DownKeyWord", "down_key", "abc", "13"},
        DamagedEntry{"LeftKeyBeyondLong", "left_key", "99999999999999999999", "10"},
        // A volume out of range: clamped.
        DamagedEntry{"SfxVolumeBelowZero", "sfx_vol", "-5", "0"},
        DamagedEntry{"MusicVolumeAbove255", "music_vol", "300", "255"},
        // A key out of 1..126: the default.
        DamagedEntry{"LeftKeyZero", "left_key", "0", "10"},
        DamagedEntry{"RightKey127", "right_key", "127", "12"},
        DamagedEntry{"RotateKey999", "rotate_key", "999", "11"},
        DamagedEntry{"DownKeyNegative", "down_key", "-3", "13"}),
    [](const ::testing::TestParamInfo<DamagedEntry>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
