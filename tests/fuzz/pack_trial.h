// SPDX-License-Identifier: GPL-3.0-or-later
// A datafile put through what the game does with data.dat at start-up: the
// pack check, then, when it accepts the bytes, Allegro's loader and the check
// of the loaded pack, then a use of every loaded font, picture and piece of
// music.
#ifndef QUARVELIN_FUZZ_PACK_TRIAL_H
#define QUARVELIN_FUZZ_PACK_TRIAL_H

#include <string>

namespace fuzz {

struct Outcome {
    bool accepted = false;  // by the pack check
    bool loaded = false;    // by Allegro's loader
    bool complete = false;  // the loaded pack passed the game's check
    std::string why;        // the check's reason for refusing
};

// Allegro without a display, as the game loads packs: 32-bit colour, no
// colour conversion.  Later calls do nothing.
void start_allegro_without_display();

Outcome try_pack(const std::string& bytes);

// The file `bytes` written again through Allegro's own packing writer: the
// whole file packed, or each object's data packed on its own.
std::string packed_file(const std::string& bytes);
std::string packed_objects(const std::string& bytes);

std::string read_file(const std::string& path);

}  // namespace fuzz

#endif
