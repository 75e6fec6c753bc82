// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry for long fuzzing runs by hand (see the README): each
// input goes through the pack check and, when accepted, Allegro's loader, the
// check of the loaded pack and a use of its objects.  An accepted input that
// does not load whole stops the run like a crash.
#include "pack_trial.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_allegro_without_display();
    const fuzz::Outcome outcome = fuzz::try_pack(std::string(reinterpret_cast<const char*>(data), size));
    if (outcome.accepted && !(outcome.loaded && outcome.complete)) std::abort();
    return 0;
}
