// SPDX-License-Identifier: GPL-3.0-or-later
// The game music plays during a game only when its volume in allegro.cfg is
// above 5.  Allegro's software MIDI player renders volume 6 as exact
// silence, so 7 is the quietest volume at which the music can be heard.
// The software MIDI player renders it even when the player's ~/.allegrorc,
// left by another game, names a raw MIDI port as the MIDI driver.
#include "game_test.h"
#include "sound_watch.h"

namespace window_tests {
namespace {

struct MusicVolume {
    const char* name;
    int music_vol;
    bool heard;
    const char* allegrorc = "";
};

void PrintTo(const MusicVolume& c, std::ostream* out) { *out << "music_vol = " << c.music_vol; }

class GameMusic : public GameTest<::testing::TestWithParam<MusicVolume>> {};

// The start of level 1, before the first block lands: no sound effect plays,
// so whatever is heard is the music.  Silence is three seconds of it.
TEST_P(GameMusic, PlaysDuringALevelOnlyAboveVolume5) {
    run_.write(kSettingsName, "[SOUND]\nmusic_vol = " + std::to_string(GetParam().music_vol) + "\n");
    if (*GetParam().allegrorc) run_.write("home/.allegrorc", GetParam().allegrorc);
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    SoundWatch sound(run_.audio_capture());
    const Heard heard = GetParam().heard ? sound.wait_for_sound() : sound.listen(3);

    if (GetParam().heard)
        EXPECT_GT(heard.loudest, kSilenceTolerance) << "no music";
    else
        EXPECT_LE(heard.loudest, kSilenceTolerance) << "music at a volume that turns it off";
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(, GameMusic,
                         ::testing::Values(MusicVolume{"Volume7IsHeard", 7, true},
                                           MusicVolume{"Volume5IsSilent", 5, false},
                                           MusicVolume{"Volume7IsHeardWithARawMidiPortInAllegrorc", 7, true,
                                                       "[sound]\nmidi_card = AMID\n"}),
                         [](const ::testing::TestParamInfo<MusicVolume>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
