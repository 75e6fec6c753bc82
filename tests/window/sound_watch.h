// SPDX-License-Identifier: GPL-3.0-or-later
// What the game plays from a moment on, read from the run folder's capture
// of its ALSA output: unsigned 16-bit samples, silence being 0x8000.  The
// null device behind the capture runs faster than real time, so a test
// judges what was played, never how long it lasted.
#ifndef QUARVELIN_WINDOW_SOUND_WATCH_H
#define QUARVELIN_WINDOW_SOUND_WATCH_H

#include <cstddef>
#include <string>

namespace window_tests {

// A sample this far from the middle is sound: silence from Allegro's mixer
// is exact, the quietest music is far above.
constexpr int kSilenceTolerance = 4;

// What Allegro mixes for ALSA: 44100 stereo frames a second.
constexpr std::size_t kSamplesPerSecond = 2 * 44100;

struct Heard {
    std::size_t samples = 0;
    int loudest = 0;  // the largest distance from silence
};

class SoundWatch {
public:
    // Starts watching from now.
    explicit SoundWatch(std::string capture);
    void restart();
    // Starts anew after two seconds of samples from now: the sound stopped
    // a moment ago may still come, since a busy machine can hold the mixer
    // back, and the notes still sounding then fade over their release.
    void let_the_last_sounds_fade();
    // Waits until `samples` samples have been captured since the start;
    // throws when the game has not played them after harness::kPatience.
    void wait_for_samples(std::size_t samples) const;
    // Waits until something louder than silence was played since the start
    // and returns what was heard; when harness::kPatience passes first, it
    // returns the silence heard.  The MIDI player runs on the game's timer,
    // the mixer as fast as the null device takes its output: on a busy
    // machine seconds of silence can be mixed before the first note.
    Heard wait_for_sound() const;
    // What was played over `seconds` of real time and at least as many
    // seconds of samples: how long a test listens before it calls a silence
    // a silence.
    Heard listen(int seconds) const;
    Heard since_start() const;

private:
    std::size_t captured_bytes() const;

    std::string capture_;
    std::size_t start_ = 0;
};

}  // namespace window_tests

#endif
