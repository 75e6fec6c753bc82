// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds and music of the asset pack, rendered from code.
#ifndef MKDATA_AUDIO_H
#define MKDATA_AUDIO_H

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// A digital sample as Allegro's datafile stores it.
struct SampleData {
    int bits;                   // 8 or 16
    int freq;                   // samples per second
    std::vector<uint8_t> data;  // the sample bytes, exactly as written to the pack
};
// Layout, as Allegro's datafile loader reads it (checked against a pack made
// by the dat tool): mono; 8-bit samples are unsigned bytes; 16-bit samples
// are unsigned little-endian words (silence 0x8000).  The header's <length>
// counts samples, not bytes: data.size() / (bits / 8).

// A MIDI piece as Allegro's datafile stores it: beat divisions and up to 32
// tracks of raw MIDI event data (without the MTrk headers).
struct MidiData {
    int divisions;
    std::vector<std::vector<uint8_t>> tracks;
};

// The sample or piece for an asset index (asset::Index, src/assets.h) whose
// kind is Kind::Sample or Kind::Midi.
SampleData make_sample(int index);
MidiData make_midi(int index);

// Writes `midi` as a standard MIDI file (for pat2dat, which picks the
// instruments the game's music uses).
bool write_midi_file(const std::string& path, const MidiData& midi);

}  // namespace audio

#endif
