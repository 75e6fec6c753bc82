// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen as a player uses it: key fields take a key once
// clicked, Ok keeps what was set (written to allegro.cfg at once, and again
// at exit), Cancel and Esc drop it, and a slider left alone keeps its
// volume exactly.
#include "game_test.h"

#include <string>
#include <utility>
#include <vector>

namespace window_tests {
namespace {

using harness::Image;

// A quarter of the way along the sound effects slider.
constexpr Point kSfxSliderQuarter{kSfxSlider.x + kSfxSlider.w / 4, kSfxSlider.centre_y()};

// What the four fields show with the default keys.
const std::pair<Area, const char*> kDefaultKeyNames[] = {
    {kLeftField, "j"}, {kShiftField, "k"}, {kRightField, "l"}, {kDropField, "m"}};

template <class Base = ::testing::Test>
class SettingsScreen : public GameTest<Base> {
protected:
    Image open_settings() {
        this->start_at_main_menu();
        return visit_settings();
    }
    // From the main menu.
    Image visit_settings() {
        this->choose(kSettings);
        return this->wait_for_dialog(shows_settings, "the settings");
    }

    // Clicks the field, waits for its focused look, presses `key` and waits
    // until the field shows the key's name; returns that screen.
    Image set_key(const Area& field, const std::string& key) {
        this->click(field);
        this->wait_for_dialog([&](const Image& shot) { return look_of(shot, field) == FieldLook::kFocused; },
                              "the clicked key field in its focused look");
        this->press(key);
        return this->wait_for_dialog(
            [&](const Image& shot) { return shows_settings(shot) && field_shows(shot, field, key); },
            "the key field showing \"" + key + "\", the settings still open");
    }

    void click_ok_and_quit() {
        this->click(kSettingsOk);
        EXPECT_EQ(this->quit_from_main_menu(), 0);
    }
};

// ---------------------------------------------------------------------------

using SettingsDialog = SettingsScreen<>;

TEST_F(SettingsDialog, OpensWithTheKeysAndNoFieldFocused) {
    const Image shot = open_settings();
    for (const auto& [field, name] : kDefaultKeyNames) {
        EXPECT_TRUE(field_shows(shot, field, name)) << name;
        EXPECT_EQ(look_of(shot, field), FieldLook::kPlain) << name;
    }
    click(kSettingsCancel);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

struct KeyPress {
    Area field;
    const char* key;  // the X name, which the field shows
};

struct KeyChanges {
    const char* name;
    std::vector<KeyPress> presses;
    SettingsValues saved;
};

void PrintTo(const KeyChanges& c, std::ostream* out) { *out << c.name; }

class KeyFields : public SettingsScreen<::testing::TestWithParam<KeyChanges>> {};

// Allegro scancodes: A 1, Esc 59, Tab 64, Enter 67.
TEST_P(KeyFields, TakeAnyKeyOnceClickedAndOkSavesThem) {
    const KeyChanges& changes = GetParam();
    open_settings();
    Image shot;
    for (const KeyPress& p : changes.presses) shot = set_key(p.field, p.key);

    // Each field keeps its key; only the last one clicked has the focus.
    for (const KeyPress& p : changes.presses) EXPECT_TRUE(field_shows(shot, p.field, p.key)) << p.key;
    for (const Area& field : kKeyFields) {
        const bool last =
            field.x == changes.presses.back().field.x && field.y == changes.presses.back().field.y;
        EXPECT_EQ(look_of(shot, field), last ? FieldLook::kFocused : FieldLook::kPlain)
            << "field at " << field.x << "," << field.y;
    }

    click_ok_and_quit();
    expect_saved_settings(changes.saved);
}

INSTANTIATE_TEST_SUITE_P(
    , KeyFields,
    ::testing::Values(KeyChanges{"LeftBecomesA", {{kLeftField, "a"}}, {{"left_key", "1"}}},
                      KeyChanges{"SameKeyInTwoFields",
                                 {{kShiftField, "a"}, {kDropField, "a"}},
                                 {{"rotate_key", "1"}, {"down_key", "1"}}},
                      KeyChanges{"EscEnterAndTabAreKeysToo",
                                 {{kLeftField, "Escape"}, {kRightField, "Return"}, {kDropField, "Tab"}},
                                 {{"left_key", "59"}, {"right_key", "67"}, {"down_key", "64"}}}),
    [](const ::testing::TestParamInfo<KeyChanges>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct Dismissal {
    const char* name;
    bool by_cancel_button;  // else Esc, with the slider focused
};

void PrintTo(const Dismissal& c, std::ostream* out) { *out << c.name; }

class LeavingWithoutOk : public SettingsScreen<::testing::TestWithParam<Dismissal>> {};

// A key and a volume changed, then dropped.
TEST_P(LeavingWithoutOk, KeepsKeysAndVolumes) {
    open_settings();
    set_key(kLeftField, "a");
    // The slider takes the focus from the key field, so Esc is no key for it.
    click(kSfxSliderQuarter);
    if (GetParam().by_cancel_button)
        click(kSettingsCancel);
    else
        press("Escape");
    EXPECT_EQ(quit_from_main_menu(), 0);
    expect_saved_settings();
}

INSTANTIATE_TEST_SUITE_P(, LeavingWithoutOk,
                         ::testing::Values(Dismissal{"Cancel", true}, Dismissal{"Escape", false}),
                         [](const ::testing::TestParamInfo<Dismissal>& info) {
                             return std::string(info.param.name);
                         });

// The slider's control: with Ok the new volume is kept.
TEST_F(SettingsDialog, SliderMovedAndOkChangesTheVolume) {
    open_settings();
    click(kSfxSliderQuarter);
    click_ok_and_quit();
    const auto saved = saved_settings().value("SOUND", "sfx_vol");
    ASSERT_TRUE(saved.has_value());
    const int volume = std::stoi(*saved);
    EXPECT_GT(volume, 0);
    EXPECT_LT(volume, 255);
    EXPECT_EQ(saved_settings().value("SOUND", "music_vol"), "255");
}

// ---------------------------------------------------------------------------

// Tab and the arrows move the focus between the sliders and the buttons
// only.  Seven Tabs from no focus end on Ok (sfx slider, music slider, Ok,
// Cancel, round again), and Ok's dotted lines show that every key before
// them has been handled.
TEST_F(SettingsDialog, TabAndArrowsNeverFocusAKeyField) {
    open_settings();
    for (int i = 0; i < 6; i++) press("Tab");
    press("a");
    press("Tab");
    const Image shot = wait_for_dialog([](const Image& s) { return shows_focus_lines(s, kSettingsOk); },
                                       "the focus on Ok after seven Tabs");
    for (const auto& [field, name] : kDefaultKeyNames) {
        EXPECT_TRUE(field_shows(shot, field, name)) << name;
        EXPECT_EQ(look_of(shot, field), FieldLook::kPlain) << name;
    }

    // From Ok the arrows lead anywhere but into a key field, and Esc,
    // which a key field would take as its key, closes the settings.
    for (const char* key : {"Up", "Right", "Up", "Left", "Down", "b"}) press(key);
    press("Escape");
    wait_for_main_menu();
    EXPECT_EQ(quit_from_main_menu(), 0);
    expect_saved_settings();
}

// ---------------------------------------------------------------------------

// A slider shows volume * 140 / 255 of its 140 steps, which cannot show
// every volume (steps * 255 / 140 gives 127 for 128, 198 for 200); one left
// where it opened keeps its volume exactly, however often Ok is pressed.
struct VolumeTrip {
    const char* name;
    const char* sfx;
    const char* music;
    int visits;
    bool ok;  // else Cancel
};

void PrintTo(const VolumeTrip& c, std::ostream* out) { *out << c.name; }

class VolumeRoundTrip : public SettingsScreen<::testing::TestWithParam<VolumeTrip>> {};

TEST_P(VolumeRoundTrip, ThroughTheSettingsUntouched) {
    const VolumeTrip& trip = GetParam();
    const SettingsValues volumes = {{"sfx_vol", trip.sfx}, {"music_vol", trip.music}};
    run_.write(kSettingsName, std::string("[SOUND]\nsfx_vol = ") + trip.sfx + "\nmusic_vol = " + trip.music + "\n");
    start_at_main_menu();
    for (int visit = 1; visit <= trip.visits; visit++) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        visit_settings();
        click(trip.ok ? kSettingsOk : kSettingsCancel);
        wait_for_main_menu();
        // Ok has saved the whole file by the time the main menu is back.
        if (trip.ok) expect_saved_settings(volumes);
    }
    EXPECT_EQ(quit_from_main_menu(), 0);
    expect_saved_settings(volumes);
}

INSTANTIATE_TEST_SUITE_P(
    , VolumeRoundTrip,
    ::testing::Values(VolumeTrip{"OkKeeps128And200", "128", "200", 1, true},
                      VolumeTrip{"FiveOksKeep250And180", "250", "180", 5, true},
                      VolumeTrip{"OkKeepsFullAndSilent", "255", "0", 1, true},
                      VolumeTrip{"CancelKeeps128And200", "128", "200", 1, false}),
    [](const ::testing::TestParamInfo<VolumeTrip>& info) { return std::string(info.param.name); });

// Ok writes the file at once, into the player's own file: comments, other
// sections and their keys stay as they were.  Exit has nothing to add.
TEST_F(SettingsDialog, OkSavesAtOnceAndKeepsTheRestOfTheFile) {
    run_.write(kSettingsName, "# my own\n[SOUND]\nsfx_vol = 102\n\n[notes]\nwho = me\n");
    open_settings();
    set_key(kLeftField, "a");
    click(kSettingsOk);
    wait_for_main_menu();
    const std::string saved =
        "# my own\n[SOUND]\nsfx_vol = 102\nmusic_vol = 255\n\n[notes]\nwho = me\n\n"
        "[CONTROLS]\nleft_key = 1\nright_key = 12\nrotate_key = 11\ndown_key = 13\n\n"
        "[display]\nscale = auto\nmode = window\n";
    EXPECT_EQ(run_.read(kSettingsName), saved);

    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(run_.read(kSettingsName), saved);
}

}  // namespace
}  // namespace window_tests
