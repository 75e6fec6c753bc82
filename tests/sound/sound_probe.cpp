// SPDX-License-Identifier: GPL-3.0-or-later
// Plays sound from the built asset pack through Allegro's digital driver and
// its software MIDI driver, the way the game does, so that the sound test can
// capture and inspect what comes out.  Like the game, it needs patches.dat
// beside its executable.
//
//   sound_probe PACK MODE [SAMPLE...]
//
// Every mode plays the row sample to its end, pauses so that the capture
// holds a stretch of silence, then plays the game music looped from beat 33
// to 241 as the game does:
//   music          from its start, for a few seconds
//   muted-music    the same with the MIDI volume at 0
//   across-loop    from beat 238 until it has jumped back and played on
//   mix            at the game's default volumes, started as a game starts
//                  it and moved on to the loudest bars of its loop; over it
//                  the samples whose asset indexes follow, one after the
//                  other, each as the game plays it (its volume, pan and
//                  frequency; a looped one for one pass)
//
// Every sample started is reported with the readings of a mixer clock
// around its start: "first-sample-frames: BEFORE AFTER" for the first and
// "effect-I-frames: BEFORE AFTER" for the I-th (from 0) of the mix.
//
// Prints what it found and did as "key: value" lines; exits 0 when all of it
// could be played.
#include "assets.h"
#include "classes.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int PAUSE_MS = 400;
constexpr int MUSIC_MS = 2500;
constexpr int PATIENCE_MS = 20000;
constexpr int LOOP_APPROACH_BEAT = asset::GAME_MUSIC_LOOP_END - 3;
constexpr int AFTER_LOOP_MS = 1500;
// The first bars of the music's rising section (bars 24 to 31), the
// loudest of its loop: about -16 dBFS RMS against -16.5 over the whole
// loop.  Sound effects heard over them are heard over any part of it.
constexpr int LOUDEST_BARS_BEAT = 97;
// Music alone before the first effect and between two effects, so that
// no two of them overlap in the capture.
constexpr int MIX_GAP_MS = 300;

int fail(const char* what) {
    std::fprintf(stderr, "sound_probe: %s%s%s\n", what, *allegro_error ? ": " : "", allegro_error);
    return 1;
}

// Waits, in steps of 5 ms, until `done` or `ms` have passed; false on time-out.
template <class Done>
bool wait_until(Done done, int ms) {
    for (int waited = 0; !done(); waited += 5) {
        if (waited >= ms) return false;
        rest(5);
    }
    return true;
}

// A silent looped voice started before anything is heard: its position
// counts the frames the mixer has made since.  A sound started between two
// readings of it begins in the capture where one of the two readings says
// (a voice begins with the next block the mixer makes, and a block may be
// made between the two), so the test knows where each sound lies.
class MixerClock {
public:
    static constexpr int SECONDS = 120;  // of the capture before it wraps round

    MixerClock() = default;
    MixerClock(const MixerClock&) = delete;
    MixerClock& operator=(const MixerClock&) = delete;
    ~MixerClock() {
        if (silence_) destroy_sample(silence_);  // stops its voice too
    }

    bool start() {
        silence_ = create_sample(8, 0, get_mixer_frequency(), SECONDS * get_mixer_frequency());
        if (!silence_) return false;
        std::memset(silence_->data, 0x80, silence_->len);  // unsigned 8-bit: 0x80 is the middle
        voice_ = play_sample(silence_, 255, 128, 1000, 1);
        return voice_ >= 0;
    }

    // Starts `sample` and prints "NAME: BEFORE AFTER", the clock's readings
    // around the start; returns the voice or -1.
    int play(const std::string& name, SAMPLE* sample, int volume, int pan, int frequency, bool loop) const {
        const int before = voice_get_position(voice_);
        const int voice = play_sample(sample, volume, pan, frequency, loop);
        std::printf("%s: %d %d\n", name.c_str(), before, voice_get_position(voice_));
        return voice;
    }

private:
    SAMPLE* silence_ = nullptr;
    int voice_ = -1;
};

bool play_sample_to_end(const MixerClock& clock, SAMPLE* sample) {
    const int voice = clock.play("first-sample-frames", sample, 255, 128, 1000, false);
    if (voice < 0) return false;
    return wait_until([voice] { return voice_get_position(voice) < 0; }, PATIENCE_MS);
}

// Note-ons heard after the music jumped back into its loop.  Allegro replays
// the events before the loop start silently when it jumps, and those pass
// through the callback too, so only positions from the loop start on count.
volatile int notes_after_loop = 0;

void count_looped_note(int message, int, int velocity) {
    const bool note_on = (message & 0xF0) == 0x90 && velocity > 0;
    if (note_on && midi_pos >= asset::GAME_MUSIC_LOOP_START && midi_pos < LOOP_APPROACH_BEAT)
        notes_after_loop = notes_after_loop + 1;
}

// Plays from just before the loop end and reports where the jump landed.
bool play_across_loop(MIDI* music) {
    if (play_looped_midi(music, asset::GAME_MUSIC_LOOP_START, asset::GAME_MUSIC_LOOP_END) != 0)
        return false;
    if (midi_seek(LOOP_APPROACH_BEAT) != 0) return false;
    midi_msg_callback = count_looped_note;
    long highest = midi_pos;
    const bool jumped = wait_until(
        [&highest] {
            if (midi_pos >= highest) highest = midi_pos;
            return midi_pos < highest;
        },
        PATIENCE_MS);
    std::printf("loop-from: %ld\nloop-to: %ld\n", highest, midi_pos);
    rest(AFTER_LOOP_MS);
    std::printf("notes-after-loop: %d\n", notes_after_loop);
    return jumped;
}

// Plays `index` as the game does, over whatever plays already, and waits
// until it has been heard to its end; a looped sample once through, stopped
// in its last tenth.  `name` labels the clock's readings.
bool play_effect_through(const MixerClock& clock, const std::string& name, int index) {
    auto* sample = asset::sample(asset::Index(index));
    const effect_voice voice = voice_of(index);
    const int handle = clock.play(name, sample, voice.volume, voice.pan, voice.frequency, voice.loop);
    if (handle < 0) return false;
    if (!voice.loop) return wait_until([handle] { return voice_get_position(handle) < 0; }, PATIENCE_MS);
    const int last_tenth = int(sample->len - sample->len / 10);
    const bool through = wait_until([handle, last_tenth] { return voice_get_position(handle) >= last_tenth; },
                                    PATIENCE_MS);
    stop_sample(sample);
    return through;
}

// The game music as a level hears it, and the sound effects over it.
bool play_effects_over_music(const MixerClock& clock, DATAFILE* pack, const std::vector<int>& effects) {
    for (int index : effects)
        if (index < 0 || index >= asset::COUNT || pack[index].type != DAT_SAMPLE) return false;
    g = load_settings();
    set_volume(g.sfx_vol, g.music_vol);
    std::printf("sfx-volume: %d\nmusic-volume: %d\n", g.sfx_vol, g.music_vol);
    mydata = pack;
    start_game_music();
    if (midi_pos < 0 || midi_seek(LOUDEST_BARS_BEAT) != 0) return false;
    rest(MIX_GAP_MS);
    for (size_t i = 0; i < effects.size(); i++) {
        if (!play_effect_through(clock, "effect-" + std::to_string(i) + "-frames", effects[i])) return false;
        rest(MIX_GAP_MS);
    }
    return true;
}

int probe(const char* pack_path, const std::string& mode, const std::vector<int>& effects) {
    if (mode != "music" && mode != "muted-music" && mode != "across-loop" && mode != "mix")
        return fail(("unknown mode " + mode).c_str());
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return fail("no Allegro");
    if (install_timer() != 0) return fail("no timer");
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, "") != 0) return fail("no sound");
    std::printf("digital-driver: %s\nmidi-driver: %s\nmidi-voices: %d\n", digi_driver->name,
                midi_driver->name, midi_driver->voices);
    std::printf("mixer-frequency: %d\nmixer-channels: %d\nmixer-bits: %d\n",
                get_mixer_frequency(), get_mixer_channels(), get_mixer_bits());
    if (digi_driver->id == DIGI_NONE) return fail("no digital sound driver");
    if (midi_driver->id != MIDI_DIGMID) return fail("the software MIDI driver is not in use");

    DATAFILE* pack = load_datafile(pack_path);
    if (!pack) return fail("cannot load the asset pack");
    if (pack[asset::ROW_SAMPLE].type != DAT_SAMPLE || pack[asset::GAME_MUSIC].type != DAT_MIDI)
        return fail("the pack has no row sample or no game music");
    auto* sample = static_cast<SAMPLE*>(pack[asset::ROW_SAMPLE].dat);
    auto* music = static_cast<MIDI*>(pack[asset::GAME_MUSIC].dat);

    get_midi_length(music);  // leaves minus the number of beats in midi_pos
    std::printf("music-beats: %ld\n", -midi_pos);

    MixerClock clock;
    if (!clock.start()) return fail("cannot start the mixer clock");
    if (!play_sample_to_end(clock, sample)) return fail("the row sample did not play to its end");
    rest(PAUSE_MS);

    if (mode == "muted-music") set_volume(-1, 0);
    if (mode == "across-loop") {
        if (!play_across_loop(music)) return fail("the music did not jump back into its loop");
    } else if (mode == "mix") {
        if (!play_effects_over_music(clock, pack, effects)) return fail("cannot play the sound effects over the music");
    } else {
        if (play_looped_midi(music, asset::GAME_MUSIC_LOOP_START, asset::GAME_MUSIC_LOOP_END) != 0)
            return fail("cannot play the music");
        rest(MUSIC_MS);
    }
    stop_midi();
    unload_datafile(pack);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PACK music|muted-music|across-loop|mix [SAMPLE...]\n", argv[0]);
        return 2;
    }
    std::vector<int> effects;
    for (int i = 3; i < argc; i++) effects.push_back(std::atoi(argv[i]));
    const int result = probe(argv[1], argv[2], effects);
    std::fflush(stdout);
    return result;
}
