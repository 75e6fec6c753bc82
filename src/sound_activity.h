// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the game is playing anything.  Allegro's sound driver mixes the
// next piece of sound on the background thread's passes; while something
// plays they come every 10 ms, so that a note or an effect starts on time,
// and while nothing does they come seldom (see background.h).  The game
// says here what it starts and stops; the background thread asks.
#ifndef QUARVELIN_SOUND_ACTIVITY_H
#define QUARVELIN_SOUND_ACTIVITY_H

#include <allegro.h>

#include <chrono>

namespace sound_activity {

// An effect started: `sample` played at `frequency` per mille of its own
// rate, once or looped (a loop sounds until loop_stopped).
void effect_started(const SAMPLE* sample, int frequency, bool loop);
void loop_stopped();
// The game music: playing, or stopped or paused.
void music_playing(bool playing);
// Something that sounds for about `length` (a tune that plays once).
void sounds_for(std::chrono::milliseconds length);

// Any thread.
bool sounding();

}  // namespace sound_activity

#endif
