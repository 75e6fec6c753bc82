// SPDX-License-Identifier: GPL-3.0-or-later
// The sound effects of the asset pack, synthesised from oscillators,
// envelopes and filtered noise.  Nothing here reads a clock or an unseeded
// random source, so every build writes the same bytes.
#include "audio.h"

#include "assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace audio {
namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2 * PI;

// A mono signal in the range -1..1 while it is being built.
using Signal = std::vector<double>;

size_t samples_in(double seconds) { return size_t(std::lround(seconds * RATE)); }

Signal silence(double seconds) { return Signal(samples_in(seconds), 0.0); }

// The loudness of a sound over its life: a short linear rise, an exponential
// fall towards a held level, and a linear fade to exactly zero at the end so
// that no sound stops with a click.
struct Envelope {
    double attack;         // seconds to full level
    double decay;          // seconds for the fall to cover 1 - 1/e of its way; 0 holds
    double release;        // seconds of fade before the end
    double sustain = 0.0;  // the level the fall tends to

    double at(double t, double length) const {
        double level = attack > 0 && t < attack ? t / attack : 1.0;
        if (decay > 0) level *= sustain + (1 - sustain) * std::exp(-std::max(0.0, t - attack) / decay);
        const double left = length - t;
        if (release > 0 && left < release) level *= std::max(0.0, left / release);
        return level;
    }
};

// One partial of a tone: its frequency as a multiple of the fundamental, its
// level, and how much faster than the fundamental it dies away and how much
// lower it settles (high partials fading first is what makes struck sounds
// sound struck).
struct Partial {
    double ratio;
    double level;
    double fade;
};
using Timbre = std::vector<Partial>;

const Timbre HOLLOW = {{1, 1, 1}, {3, 0.25, 1.3}, {5, 0.08, 1.6}};
const Timbre BELL = {{1, 1, 1}, {3, 0.2, 1.5}, {4.17, 0.1, 3}};
const Timbre KNOCK = {{1, 1, 1}, {3, 0.22, 2}};
const Timbre OVER_OCTAVE = {{0.5, 0.2, 1}, {1, 1, 1}, {3, 0.25, 1.3}, {5, 0.08, 1.6}};
const Timbre MARIMBA = {{1, 1, 1}, {3, 0.15, 2}, {3.93, 0.05, 4}};
const Timbre SOFT_SQUARE = {{1, 1, 1}, {3, 0.28, 1}, {5, 0.1, 1}, {7, 0.04, 1}};
const Timbre MUTED_HORN = {{1, 1, 1}, {2, 0.08, 1.2}, {3, 0.3, 1.4}, {5, 0.1, 2}};

// How a tone's pitch moves: an exponential glide from `freq` to
// `freq * glide`, and a vibrato of `vibrato` semitones at `vibrato_rate` Hz.
struct Pitch {
    double freq;
    double glide = 1.0;
    double vibrato = 0.0;
    double vibrato_rate = 5.5;

    double at(double t, double length) const {
        const double slide = std::pow(glide, t / length);
        const double wobble = std::pow(2.0, vibrato * std::sin(TWO_PI * vibrato_rate * t) / 12);
        return freq * slide * wobble;
    }
};

void grow_to(Signal& s, size_t n) {
    if (s.size() < n) s.resize(n, 0.0);
}

// Mixes one tone into `s`.  Partials at or above 45% of the sample rate are
// left out rather than folded back as harsh aliases.
void add_tone(Signal& s, double start, double length, const Pitch& pitch, const Timbre& timbre,
              const Envelope& env, double level) {
    const size_t first = samples_in(start);
    const size_t count = samples_in(length);
    grow_to(s, first + count);
    std::vector<double> phase(timbre.size(), 0.0);
    for (size_t i = 0; i < count; i++) {
        const double t = double(i) / RATE;
        const double f = pitch.at(t, length);
        double v = 0;
        for (size_t p = 0; p < timbre.size(); p++) {
            const Partial& part = timbre[p];
            const double pf = f * part.ratio;
            if (pf >= 0.45 * RATE) continue;
            const Envelope partial_env{env.attack, env.decay / part.fade, env.release,
                                       std::pow(env.sustain, part.fade)};
            v += part.level * partial_env.at(t, length) * std::sin(phase[p]);
            phase[p] += TWO_PI * pf / RATE;
        }
        s[first + i] += level * v;
    }
}

// A fixed-seed generator: the "random" noise is the same in every build.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t state_;
};

// A two-pole low-pass filter whose cutoff may change from sample to sample;
// steep enough that filtered noise loses its hiss.
class LowPass {
public:
    double run(double in, double cutoff) {
        const double k = 1.0 - std::exp(-TWO_PI * cutoff / RATE);
        first_ += k * (in - first_);
        second_ += k * (first_ - second_);
        return second_;
    }

private:
    double first_ = 0;
    double second_ = 0;
};

// A band of noise between `low` and `high` Hz; both edges move from their
// first to their second value over the burst (`low` 0 keeps the lows).
struct Band {
    double low_from, low_to;
    double high_from, high_to;
};

void add_noise(Signal& s, double start, double length, const Band& band, const Envelope& env,
               double level, uint32_t seed) {
    const size_t first = samples_in(start);
    const size_t count = samples_in(length);
    grow_to(s, first + count);
    Noise noise(seed);
    LowPass below_high, below_low;
    for (size_t i = 0; i < count; i++) {
        const double t = double(i) / RATE;
        const double along = t / length;
        const double high = band.high_from + (band.high_to - band.high_from) * along;
        const double low = band.low_from + (band.low_to - band.low_from) * along;
        const double white = noise.next();
        const double under_high = below_high.run(white, high);
        const double under_low = low > 0 ? below_low.run(white, low) : 0.0;
        s[first + i] += level * env.at(t, length) * (under_high - under_low);
    }
}

double frequency_of(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

// How loud a sound is made: the RMS over its length, and the ceiling its
// peaks must stay under, both as fractions of full scale.
struct Level {
    double loudness;
    double peak_ceiling;
};

// How loud every effect is made.  Allegro's mixer plays a centred voice at
// half its level on each side, and the game music at the default volumes
// is about -16.5 dBFS RMS over its loop (-16 in its loudest bars), with
// peaks reaching 0.7 of full scale.  An effect whose RMS over its length
// is -8.5 dBFS is heard at -14.5 dBFS, above the music anywhere in it, and
// its peaks, held to 0.6 (0.3 of full scale in the mix), leave room for
// the music's.  A sound that cannot be that loud within the ceiling needs
// more sustained energy (a fuller envelope, a flatter wave), not clipping.
constexpr double LOUDNESS = 0.376;
constexpr double PEAK_CEILING = 0.6;
constexpr Level EFFECT_LEVEL{LOUDNESS, PEAK_CEILING};

// Level completed is played at half the effects' volume (127 of 255), 6 dB
// down: at the effects' loudness it would be heard at -20.5 dBFS, 4.5 dB
// under the music's loudest bars.  So it is made louder: -7 dBFS RMS would
// bring it within 3 dB of the music, and -5.5, heard at -17.5, leaves room
// for the music sounding a little louder in one play than another.  At
// half volume a centred voice is a quarter of its sample in the mix, so
// its ceiling may rise with it; raised the whole way (to 1.2) it would
// pass the sample's own full scale, so it stops at 0.9: 0.225 of full
// scale in the mix, under the effects' 0.3, leaving the music's peaks more
// room under it than under any other effect.
constexpr Level HALF_VOLUME_LEVEL{0.531, 0.9};

// Where a sound is: from its first to its last sample that is not silent.
struct Extent {
    size_t first, end;
};

Extent extent_of(const Signal& s) {
    Extent e{s.size(), 0};
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == 0.0) continue;
        e.first = std::min(e.first, i);
        e.end = i + 1;
    }
    return e;
}

// Scales `s` to `level`'s loudness over its length and stores it as
// Allegro keeps 16-bit samples: unsigned, little-endian.  Throws if its
// peaks would then pass the level's ceiling.
SampleData finish(const Signal& s, const char* name, const Level& level = EFFECT_LEVEL) {
    const Extent e = extent_of(s);
    double energy = 0, loudest = 0;
    for (size_t i = e.first; i < e.end; i++) {
        energy += s[i] * s[i];
        loudest = std::max(loudest, std::fabs(s[i]));
    }
    if (energy == 0) throw std::logic_error(std::string("the ") + name + " sound is silent");
    const double gain = level.loudness / std::sqrt(energy / double(e.end - e.first));
    if (loudest * gain > level.peak_ceiling)
        throw std::logic_error(std::string("the ") + name + " sound peaks at " + std::to_string(loudest * gain) +
                               " at its loudness: give it a fuller envelope or a flatter wave");
    SampleData out{16, RATE, {}};
    out.data.reserve(s.size() * 2);
    for (double v : s) {
        const long level = std::lround(v * gain * 32767.0);
        const auto word = uint16_t(level + 32768);
        out.data.push_back(uint8_t(word & 0xff));
        out.data.push_back(uint8_t(word >> 8));
    }
    return out;
}

// --- The sounds ------------------------------------------------------------
//
// Every effect is held near its full level for most of its length, so that
// it can be as loud as the music without sharp peaks: odd partials in sine
// phase flatten a wave's tops (a crest of about 1 dB against a sine's 3),
// and envelopes fall only part of the way.  The warnings (tick, beeps, the
// ten-seconds call) sit outside the music's C major, so no note of the
// music blends with them; the rewards glide, run or waver.

// Notes that follow one another overlap by this much, the one fading out
// as the next fades in, so that a run has no gap and two notes never add
// up to more than one.
constexpr double HANDOVER = 0.015;

// Mixes a run of notes `step` seconds apart, each fading in as the one
// before it fades out, the first at once.  Returns when the next note is
// due; one that follows should fade in over HANDOVER too.
double add_run(Signal& s, double start, std::initializer_list<int> notes, double step, const Timbre& timbre) {
    double at = start;
    for (int note : notes) {
        const double attack = at == start ? 0.003 : HANDOVER;
        add_tone(s, at, step + HANDOVER, {frequency_of(note)}, timbre, {attack, 0, HANDOVER}, 1.0);
        at += step;
    }
    return at;
}

// The countdown beep of the last five seconds: a clear B flat 5.
SampleData beep() {
    Signal s = silence(0.17);
    add_tone(s, 0, 0.17, {frequency_of(82)}, HOLLOW, {0.004, 0.2, 0.035, 0.7}, 1.0);
    return finish(s, "beep");
}

// Level complete: a rising C major arpeggio that lands on a long, singing
// C6 over its octave.  Louder than the other effects, as the game plays it
// at half their volume.
SampleData level_done() {
    Signal s = silence(1.3);
    const double top = add_run(s, 0, {72, 76, 79}, 0.11, BELL);  // C5 E5 G5
    add_tone(s, top, 1.3 - top, {frequency_of(84), 1.0, 0.12, 5.5}, OVER_OCTAVE, {HANDOVER, 0.5, 0.25, 0.85}, 1.0);
    return finish(s, "level completed", HALF_VOLUME_LEVEL);
}

// A hexagon of stones vanishes: a fast upward run of small bells in E major
// that rings on at the top, wavering.
SampleData ring() {
    Signal s = silence(0.45);
    const double top = add_run(s, 0, {88, 92, 95}, 0.05, BELL);  // E6 G#6 B6
    add_tone(s, top, 0.45 - top, {frequency_of(100), 1.0, 0.2, 9}, BELL, {HANDOVER, 0.2, 0.1, 0.8}, 1.0);  // E7
    return finish(s, "hexagon");
}

// Ten seconds left: a two-tone alarm, three rounds of E flat 6 and B flat 5,
// each tone handing over to the next.
SampleData ten_seconds() {
    Signal s;
    add_run(s, 0, {87, 82, 87, 82, 87, 82}, 0.13, SOFT_SQUARE);
    return finish(s, "ten seconds");
}

// One clock tick followed by silence, exactly one loop long.  The game plays
// it looped at 0.7 times its speed, so 0.7 seconds here is one tick a
// second there, and the tick's 2.3 kHz is heard as 1.6 kHz, between the
// music's notes.  A hollow knock that stays up for its few hundredths of a
// second and ends in true zero, so the loop joins without a click.
SampleData tick() {
    Signal s = silence(0.7);
    add_tone(s, 0, 0.05, {2330}, KNOCK, {0.0004, 0.015, 0.008, 0.85}, 1.0);
    s.resize(samples_in(0.7));
    return finish(s, "tick");
}

// A row of stones vanishes: a pop that falls an octave and a half, over a
// short crumble of noise.
SampleData row() {
    Signal s = silence(0.26);
    add_tone(s, 0, 0.26, {700, 0.35}, HOLLOW, {0.002, 0.12, 0.05, 0.75}, 1.0);
    const double grains[] = {0.0, 0.06, 0.12};
    for (int i = 0; i < 3; i++)
        add_noise(s, grains[i], 0.06, {300, 300, 4000, 1500}, {0.001, 0.02, 0.02}, 0.15, 61 + uint32_t(i));
    return finish(s, "row");
}

// The sound-effects slider test: two wooden notes, G5 then C6.
SampleData sfx_preview() {
    Signal s = silence(0.42);
    const double second = add_run(s, 0, {79}, 0.14, MARIMBA);
    add_tone(s, second, 0.42 - second, {frequency_of(84)}, MARIMBA, {HANDOVER, 0.15, 0.06, 0.85}, 1.0);
    return finish(s, "preview");
}

// Level lost: three falling notes on a hollow horn and a long last one that
// sags and wavers.
SampleData level_lost() {
    Signal s = silence(1.9);
    const double last = add_run(s, 0, {71, 70, 69}, 0.32, MUTED_HORN);  // B4 A#4 A4
    add_tone(s, last, 1.9 - last, {frequency_of(68), 0.97, 0.35, 5}, MUTED_HORN, {HANDOVER, 0.7, 0.25, 0.85}, 1.0);
    return finish(s, "level lost");
}

}  // namespace

SampleData make_sample(int index) {
    switch (index) {
    case asset::BEEP_SAMPLE: return beep();
    case asset::LEVEL_DONE_SAMPLE: return level_done();
    case asset::RING_SAMPLE: return ring();
    case asset::TEN_SECONDS_SAMPLE: return ten_seconds();
    case asset::TICK_SAMPLE: return tick();
    case asset::ROW_SAMPLE: return row();
    case asset::SFX_PREVIEW_SAMPLE: return sfx_preview();
    case asset::LEVEL_LOST_SAMPLE: return level_lost();
    default: throw std::invalid_argument("no sample at asset index " + std::to_string(index));
    }
}

}  // namespace audio
