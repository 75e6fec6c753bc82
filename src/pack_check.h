// SPDX-License-Identifier: GPL-3.0-or-later
// The check the game runs on "data.dat" before Allegro's loader sees it.
//
// Allegro's load_datafile trusts every count and size a datafile holds: a
// bitmap whose width was damaged makes it write past the bitmap it made, a
// font without ranges crashes it, a MIDI object without an end-of-track event
// sends the music player reading past the track.  So the game first reads
// the whole file object by object with the loader's own rules (packed files
// and packed objects unpacked as Allegro unpacks them), and refuses anything
// the loader or the players would misread.
#ifndef QUARVELIN_PACK_CHECK_H
#define QUARVELIN_PACK_CHECK_H

#include <cstddef>

namespace asset {

// True when every object of the datafile at `path` is whole and well formed
// as Allegro's loader reads it, nothing follows the last object, and the
// pack's first objects have the kinds and sizes of the table in assets.h.
// On failure `why` (when not null) receives the first fault found.
bool pack_file_is_sound(const char* path, char* why = nullptr, int why_size = 0);
// The same check of a datafile's bytes in memory.
bool pack_is_sound(const unsigned char* data, size_t size, char* why = nullptr, int why_size = 0);

// True when one track of a datafile MIDI object can be played by Allegro's
// MIDI player and scanned by its patch loader without either reading past
// the track: every event and every delta time lies inside it, data bytes are
// below 128, and an end-of-track event comes before the end.
bool midi_track_is_sound(const unsigned char* track, size_t size);

}  // namespace asset

#endif
