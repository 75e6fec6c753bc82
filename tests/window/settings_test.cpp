// SPDX-License-Identifier: GPL-3.0-or-later
// allegro.cfg: read at start, made sane, written back at exit.
#include "game_test.h"

#include <map>
#include <string>

namespace window_tests {
namespace {

// An allegro.cfg holding `values` in their sections, and nothing else.
std::string settings_text(const SettingsValues& values) {
    std::string sound = "[SOUND]\n", controls = "[CONTROLS]\n";
    for (const SettingsEntry& e : kSettingsEntries) {
        const auto v = values.find(e.key);
        if (v == values.end()) continue;
        (std::string(e.section) == "SOUND" ? sound : controls) += e.key + (" = " + v->second) + "\n";
    }
    return sound + "\n" + controls;
}

using Settings = GameTest<>;

TEST_F(Settings, FirstRunWritesTheDefaultsAtExit) {
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_saved_settings();
}

// The edges of the allowed ranges are kept as they are.
TEST_F(Settings, ChangedValuesSurviveARun) {
    const SettingsValues changed = {{"sfx_vol", "0"},     {"music_vol", "77"},  {"left_key", "1"},
                                    {"right_key", "126"}, {"rotate_key", "30"}, {"down_key", "57"}};
    run_.write(kSettingsName, settings_text(changed));
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_saved_settings(changed);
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
    run_.write(kSettingsName, settings_text({{c.key, c.written}}));
    start();
    ASSERT_EQ(quit_with_close_button(), 0);

    expect_saved_settings({{c.key, c.saved}});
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
