// SPDX-License-Identifier: GPL-3.0-or-later
// The sound effects of the asset pack, synthesised from oscillators,
// envelopes and filtered noise.  Nothing here reads a clock or an unseeded
// random source, so every build writes the same bytes.
#include "audio.h"

#include "assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// fall, and a linear fade to exactly zero at the end so that no sound stops
// with a click.
struct Envelope {
    double attack;   // seconds to full level
    double decay;    // seconds for the level to fall to 1/e; 0 holds it
    double release;  // seconds of fade before the end

    double at(double t, double length) const {
        double level = attack > 0 && t < attack ? t / attack : 1.0;
        if (decay > 0) level *= std::exp(-std::max(0.0, t - attack) / decay);
        const double left = length - t;
        if (release > 0 && left < release) level *= std::max(0.0, left / release);
        return level;
    }
};

// One partial of a tone: its frequency as a multiple of the fundamental, its
// level, and how much faster than the fundamental it dies away (high partials
// fading first is what makes struck sounds sound struck).
struct Partial {
    double ratio;
    double level;
    double fade;
};
using Timbre = std::vector<Partial>;

const Timbre ROUND = {{1, 1, 1}, {2, 0.22, 1.5}, {3, 0.08, 2}};
const Timbre BELL = {{1, 1, 1}, {2, 0.4, 1.7}, {3.01, 0.22, 2.6}, {4.17, 0.12, 3.6}};
const Timbre MARIMBA = {{1, 1, 1}, {3.93, 0.3, 4}, {9.2, 0.06, 8}};
const Timbre SOFT_SQUARE = {{1, 1, 1}, {3, 0.28, 1}, {5, 0.1, 1}, {7, 0.04, 1}};
const Timbre MUTED_HORN = {{1, 1, 1}, {2, 0.55, 1.2}, {3, 0.3, 1.4}, {4, 0.14, 1.6}, {5, 0.06, 2}};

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
            const Envelope partial_env{env.attack, env.decay / part.fade, env.release};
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

// Scales `s` so that its loudest sample reaches `peak` and stores it as
// Allegro keeps 16-bit samples: unsigned, little-endian.
SampleData finish(const Signal& s, double peak) {
    double loudest = 0;
    for (double v : s) loudest = std::max(loudest, std::fabs(v));
    const double gain = loudest > 0 ? peak / loudest : 0.0;
    SampleData out{16, RATE, {}};
    out.data.reserve(s.size() * 2);
    for (double v : s) {
        const long level = std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0);
        const auto word = uint16_t(level + 32768);
        out.data.push_back(uint8_t(word & 0xff));
        out.data.push_back(uint8_t(word >> 8));
    }
    return out;
}

// --- The sounds ------------------------------------------------------------

// The countdown beep of the last five seconds: a clean A5 with a soft edge.
SampleData beep() {
    Signal s = silence(0.18);
    add_tone(s, 0, 0.18, {frequency_of(81)}, ROUND, {0.004, 0.09, 0.04}, 1.0);
    return finish(s, 0.55);
}

// Level complete: a rising major arpeggio on bells that settles on a full
// chord, with a high sparkle on top.
SampleData level_done() {
    Signal s = silence(1.6);
    const int arpeggio[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; i++)
        add_tone(s, 0.11 * i, 1.6 - 0.11 * i, {frequency_of(arpeggio[i])}, BELL,
                 {0.005, i == 3 ? 0.5 : 0.3, 0.25}, i == 3 ? 0.9 : 0.6);
    add_tone(s, 0.33, 1.27, {frequency_of(48)}, ROUND, {0.02, 0.45, 0.3}, 0.5);  // C3 below
    add_tone(s, 0.55, 1.05, {frequency_of(91)}, BELL, {0.003, 0.2, 0.2}, 0.25);  // G6
    add_tone(s, 0.66, 0.94, {frequency_of(96)}, BELL, {0.003, 0.2, 0.2}, 0.2);   // C7
    return finish(s, 0.8);
}

// A hexagon of stones vanishes: a fast upward run of small bells and a breath
// of high shimmer.
SampleData ring() {
    Signal s = silence(0.45);
    const int run[] = {88, 92, 95, 100};  // E6 G#6 B6 E7
    for (int i = 0; i < 4; i++)
        add_tone(s, 0.035 * i, 0.45 - 0.035 * i, {frequency_of(run[i])}, BELL,
                 {0.002, 0.11, 0.08}, 0.7 - 0.1 * i);
    add_noise(s, 0, 0.3, {5000, 7000, 9000, 9500}, {0.01, 0.07, 0.1}, 0.12, 50);
    return finish(s, 0.6);
}

// Ten seconds left: a two-tone alarm, three rounds of B5 and G5.
SampleData ten_seconds() {
    Signal s;
    const double step = 0.13;
    for (int i = 0; i < 6; i++)
        add_tone(s, step * i, step - 0.025, {frequency_of(i % 2 == 0 ? 83 : 79)}, SOFT_SQUARE,
                 {0.006, 0, 0.025}, 1.0);
    grow_to(s, samples_in(6 * step + 0.05));
    return finish(s, 0.45);
}

// One clock tick followed by silence, exactly one loop long.  The game plays
// it looped at 0.7 times its speed, so 0.7 seconds here is one tick a
// second there.  The tail decays to true zero well before the end, so the
// loop joins without a click.
SampleData tick() {
    Signal s = silence(0.7);
    add_tone(s, 0, 0.09, {2350}, {{1, 1, 1}, {1.87, 0.5, 1.4}}, {0.0005, 0.012, 0.03}, 0.8);
    add_noise(s, 0, 0.03, {1500, 1500, 6000, 4000}, {0.0003, 0.005, 0.01}, 0.8, 56);
    s.resize(samples_in(0.7));
    return finish(s, 0.5);
}

// A row of stones vanishes: a falling pop over a short, crumbling burst of
// noise.
SampleData row() {
    Signal s = silence(0.3);
    add_tone(s, 0, 0.22, {520, 0.28}, ROUND, {0.002, 0.06, 0.06}, 1.0);
    add_noise(s, 0, 0.12, {200, 200, 6000, 700}, {0.001, 0.03, 0.04}, 0.7, 60);
    const double grains[] = {0.045, 0.085, 0.13};
    for (int i = 0; i < 3; i++)
        add_noise(s, grains[i], 0.05, {400, 400, 3500, 1500}, {0.001, 0.012, 0.02}, 0.45 - 0.1 * i,
                  61 + uint32_t(i));
    return finish(s, 0.6);
}

// The sound-effects slider test: two wooden notes, G5 then C6.
SampleData sfx_preview() {
    Signal s = silence(0.5);
    add_tone(s, 0, 0.3, {frequency_of(79)}, MARIMBA, {0.002, 0.1, 0.08}, 0.8);
    add_tone(s, 0.12, 0.38, {frequency_of(84)}, MARIMBA, {0.002, 0.13, 0.12}, 1.0);
    return finish(s, 0.6);
}

// Level lost: three falling notes on a muted horn and a long last one that
// sags and wavers.
SampleData level_lost() {
    Signal s = silence(1.9);
    const int fall[] = {71, 70, 69};  // B4 A#4 A4
    for (int i = 0; i < 3; i++)
        add_tone(s, 0.32 * i, 0.3, {frequency_of(fall[i])}, MUTED_HORN, {0.03, 0.5, 0.08}, 0.8);
    add_tone(s, 0.96, 0.94, {frequency_of(68), 0.97, 0.35, 5}, MUTED_HORN, {0.04, 0.7, 0.35},
             0.85);
    return finish(s, 0.7);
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
