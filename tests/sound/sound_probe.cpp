// SPDX-License-Identifier: GPL-3.0-or-later
// Plays sound from the built asset pack through Allegro's digital driver and
// its software MIDI driver, the way the game does, so that the sound test can
// capture and inspect what comes out.  Like the game, it needs patches.dat
// beside its executable.
//
//   sound_probe PACK MODE
//
// Every mode plays the row sample to its end, pauses so that the capture
// holds a stretch of silence, then plays the game music looped from beat 33
// to 241 as the game does:
//   music          from its start, for a few seconds
//   muted-music    the same with the MIDI volume at 0
//   across-loop    from beat 238 until it has jumped back and played on
//
// Prints what it found and did as "key: value" lines; exits 0 when all of it
// could be played.
#include "assets.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int PAUSE_MS = 400;
constexpr int MUSIC_MS = 2500;
constexpr int PATIENCE_MS = 20000;
constexpr int LOOP_APPROACH_BEAT = asset::GAME_MUSIC_LOOP_END - 3;
constexpr int AFTER_LOOP_MS = 1500;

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

bool play_sample_to_end(SAMPLE* sample) {
    const int voice = play_sample(sample, 255, 128, 1000, 0);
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

int probe(const char* pack_path, const std::string& mode) {
    if (mode != "music" && mode != "muted-music" && mode != "across-loop")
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

    if (!play_sample_to_end(sample)) return fail("the row sample did not play to its end");
    rest(PAUSE_MS);

    if (mode == "muted-music") set_volume(-1, 0);
    if (mode == "across-loop") {
        if (!play_across_loop(music)) return fail("the music did not jump back into its loop");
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PACK music|muted-music|across-loop\n", argv[0]);
        return 2;
    }
    const int result = probe(argv[1], argv[2]);
    std::fflush(stdout);
    return result;
}
