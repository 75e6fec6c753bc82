// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the built pack's row sample and game music through Allegro's ALSA
// driver and its software MIDI driver (the probe, set up like the game with
// patches.dat beside it), captures what ALSA is handed into a file, and
// checks what came out: the sample as the pack builder made it, then music.
// The muted run proves that the checks can tell music from silence.  The
// mixed run plays the sound effects over the music and measures how loud
// each is heard against it.
#include "assets.h"
#include "audio.h"
#include "classes.h"
#include "harness/child_process.h"
#include "harness/run_folder.h"
#include "harness/x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kProbe = SOUND_PROBE;
constexpr const char* kPack = QUARVELIN_PACK;
constexpr const char* kPatches = QUARVELIN_PATCHES;

// A sample is sound when it strays this far from the middle.  Silence from
// Allegro's mixer is exact; the quietest tail worth hearing is far above.
constexpr int kSilenceTolerance = 4;
constexpr int kFullScale = 32767;

// Unsigned 16-bit little-endian words, centred on zero.
std::vector<int> centred_words(const std::string& bytes) {
    std::vector<int> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); i++)
        words[i] = int(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8) - 0x8000;
    return words;
}

// What ALSA was handed: interleaved frames at the mixer's rate.
struct Capture {
    int rate;
    int channels;
    std::vector<int> samples;

    size_t frames() const { return samples.size() / size_t(channels); }
    size_t window_frames() const { return size_t(rate / 100); }  // 10 ms
};

// One run of 10 ms windows that are all sound or all silence.
struct Stretch {
    bool sound;
    size_t first;  // window index
    size_t windows;
    int peak;      // largest distance from the middle
};

std::vector<Stretch> stretches_of(const Capture& c) {
    const size_t window = c.window_frames() * size_t(c.channels);
    std::vector<Stretch> stretches;
    for (size_t w = 0; w * window < c.samples.size(); w++) {
        const auto begin = c.samples.begin() + std::ptrdiff_t(w * window);
        const auto end = c.samples.begin() + std::ptrdiff_t(std::min(c.samples.size(), (w + 1) * window));
        int peak = 0;
        for (auto i = begin; i != end; ++i) peak = std::max(peak, std::abs(*i));
        const bool sound = peak > kSilenceTolerance;
        if (!stretches.empty() && stretches.back().sound == sound) {
            stretches.back().windows++;
            stretches.back().peak = std::max(stretches.back().peak, peak);
        } else {
            stretches.push_back({sound, w, 1, peak});
        }
    }
    return stretches;
}

// The capture cut at the probe's pause: the first stretch of sound is the
// sample (nothing plays before it); all that follows was played while the
// music ran.
struct Parts {
    Stretch sample{false, 0, 0, 0};
    size_t music_windows = 0;
    size_t music_sound_windows = 0;
    int music_peak = 0;
};

Parts parts_of(const std::vector<Stretch>& stretches) {
    Parts parts;
    auto s = std::find_if(stretches.begin(), stretches.end(), [](const Stretch& x) { return x.sound; });
    if (s == stretches.end()) return parts;
    parts.sample = *s;
    for (++s; s != stretches.end(); ++s) {
        parts.music_windows += s->windows;
        if (!s->sound) continue;
        parts.music_sound_windows += s->windows;
        parts.music_peak = std::max(parts.music_peak, s->peak);
    }
    return parts;
}

std::string describe(const std::vector<Stretch>& stretches) {
    std::ostringstream out;
    for (const Stretch& s : stretches)
        out << (s.sound ? "sound" : "silence") << " x" << s.windows << " (peak " << s.peak << ") ";
    return out.str();
}

// Allegro's mixer steps through a sample in fixed point with 8 bits of
// fraction: a voice at 0.7 times 22050 Hz, mixed at 44100 Hz, runs 0.7%
// slow, and a step taken exactly would drift a whole cycle of a 1.6 kHz
// tone off the capture within a tenth of a second.
constexpr double kMixerStepScale = 1 << 8;

// A sample as the mixer plays it at `frequency` per mille of its own rate:
// resampled to the capture's rate by linear interpolation, in the sample's
// own units.
std::vector<double> as_played(const audio::SampleData& sample, int frequency, int capture_rate) {
    const std::vector<int> wave = centred_words({sample.data.begin(), sample.data.end()});
    const double exact_step = double(sample.freq) * frequency / 1000 / capture_rate;
    const double step = std::floor(exact_step * kMixerStepScale) / kMixerStepScale;
    std::vector<double> played;
    for (size_t frame = 0;; frame++) {
        const double at = double(frame) * step;
        const auto i = size_t(at);
        if (i >= wave.size()) break;
        const double next = i + 1 < wave.size() ? wave[i + 1] : 0.0;
        played.push_back(wave[i] + (next - wave[i]) * (at - double(i)));
    }
    return played;
}

double at(const Capture& c, size_t frame, int channel) {
    return c.samples[frame * size_t(c.channels) + size_t(channel)];
}

// How closely the capture's first channel, from `start` on, follows
// `pattern` (at the capture's rate): a normalised correlation, 1 for a true
// copy at any volume.
double likeness_at(const Capture& c, size_t start, const std::vector<double>& pattern) {
    double product = 0, pattern_energy = 0, capture_energy = 0;
    for (size_t k = 0; k < pattern.size() && start + k < c.frames(); k++) {
        const double heard = at(c, start + k, 0);
        product += pattern[k] * heard;
        pattern_energy += pattern[k] * pattern[k];
        capture_energy += heard * heard;
    }
    if (pattern_energy == 0 || capture_energy == 0) return 0;
    return product / std::sqrt(pattern_energy * capture_energy);
}

// Where a pattern begins: the start of the best likeness among `starts`.
struct Found {
    size_t start = 0;
    double likeness = 0;
};

template <class Starts>
Found best_of(const Capture& c, const std::vector<double>& pattern, const Starts& starts) {
    Found best;
    for (size_t start : starts) {
        const double likeness = likeness_at(c, start, pattern);
        if (likeness > best.likeness) best = {start, likeness};
    }
    return best;
}

// The sample heard alone as `stretch`: it begins within a window of where
// its first audible window lies.
Found sample_in(const Capture& c, const Stretch& stretch, const audio::SampleData& reference) {
    const size_t window = c.window_frames();
    const size_t from = stretch.first * window - std::min(stretch.first * window, window);
    std::vector<size_t> starts;
    for (size_t start = from; start <= stretch.first * window + window; start++) starts.push_back(start);
    return best_of(c, as_played(reference, 1000, c.rate), starts);
}

// What the probe printed: "key: value" lines.
std::map<std::string, std::string> report_of(const std::string& text) {
    std::map<std::string, std::string> report;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) report[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return report;
}

// A second of capture, in windows.
constexpr size_t kSecond = 100;

// --- Sound effects over the music -------------------------------------------
//
// Allegro's mixer adds its voices together, so over an effect the capture is
// the effect's own voice, scaled by the mixer, plus the music.  The probe
// says where each effect begins (its mixer clock's readings around the
// start), and the effect's part is found by fitting the pack builder's
// sample, played at the game's frequency, to the capture there: the
// least-squares gain of its waveform in each channel.  Music that does not
// follow the effect's waveform hardly moves that gain, however loud it is,
// so the effect is measured as it comes out of the mixer with the music
// playing, and none of the music's energy is counted as the effect's.  Only
// a note of the music held on an effect's own pitch through it would move
// the gain (up or down, with their phases): the warnings keep out of the
// music's key, and the rewards run, glide or waver.  Each effect is played
// in three rounds, over different bars, and measured over all three.
// Taking the fitted effects out leaves the music alone, over the very
// stretch the effects were played in, and that is the loudness they are
// held against.  (ALSA's file device runs faster than real time, which
// spreads the music's notes over more of the capture; its RMS measured so
// came within a few tenths of a dB of a capture paced at real time.)

// The sound effects that warn or reward the player, in the order the probe
// plays them over the music, each with the volume the game plays it at and
// how far under the music's RMS its own may be heard.  Level completed is
// played at half volume and may be a little under the music; every other
// effect is at least as loud as the music.
struct Effect {
    const char* name;
    asset::Index sample;
    int volume;             // play_sample's, 0 to 255
    double under_music_db;  // the most its RMS may be under the music's
};
const Effect kEffects[] = {
    {"tick", asset::TICK_SAMPLE, 255, 0},
    {"beep", asset::BEEP_SAMPLE, 255, 0},
    {"ten seconds", asset::TEN_SECONDS_SAMPLE, 255, 0},
    {"row", asset::ROW_SAMPLE, 255, 0},
    {"hexagon", asset::RING_SAMPLE, 255, 0},
    {"level completed", asset::LEVEL_DONE_SAMPLE, 127, 3},
    {"level lost", asset::LEVEL_LOST_SAMPLE, 255, 0},
};
constexpr size_t kRounds = 3;

// The mixer clock's two readings around the start of a sound.
std::vector<long> clock_readings(const std::string& text) {
    std::istringstream in(text);
    long before = -1, after = -1;
    in >> before >> after;
    return {before, after};
}

// One play of an effect as found in the capture.
struct Heard {
    std::vector<double> pattern;  // the sample as played, in sample units
    Found found;                  // where the pattern begins in the capture
    std::vector<double> gain;     // fitted, one a channel
};

// The least-squares gain of `h.pattern` where it was found, in each channel.
void fit_gains(const Capture& c, Heard& h) {
    double energy = 0;
    for (double v : h.pattern) energy += v * v;
    for (int ch = 0; ch < c.channels; ch++) {
        double product = 0;
        for (size_t k = 0; k < h.pattern.size() && h.found.start + k < c.frames(); k++)
            product += h.pattern[k] * at(c, h.found.start + k, ch);
        h.gain.push_back(energy > 0 ? product / energy : 0.0);
    }
}

// Every play of the mix, in order, found where the probe's clock puts it.
// `anchor` is where the first sample begins in the capture, and
// `anchor_readings` the clock's readings around its start.
std::vector<Heard> find_plays(const Capture& c, const std::map<std::string, std::string>& report, size_t anchor,
                              const std::vector<long>& anchor_readings) {
    std::vector<Heard> plays;
    for (size_t i = 0; i < kRounds * std::size(kEffects); i++) {
        const asset::Index sample = kEffects[i % std::size(kEffects)].sample;
        Heard h;
        h.pattern = as_played(audio::make_sample(sample), voice_of(sample).frequency, c.rate);
        std::vector<size_t> starts;
        const auto readings = report.find("effect-" + std::to_string(i) + "-frames");
        if (readings == report.end()) return plays;  // the probe said nothing of it
        for (long reading : clock_readings(readings->second))
            for (long anchor_reading : anchor_readings)
                if (reading >= 0 && reading >= anchor_reading) starts.push_back(anchor + size_t(reading - anchor_reading));
        h.found = best_of(c, h.pattern, starts);
        fit_gains(c, h);
        plays.push_back(std::move(h));
    }
    return plays;
}

// A play's gain over its channels: the level of its voice in the capture.
double level_of(const Heard& h) {
    double gain_squared = 0;
    for (double g : h.gain) gain_squared += g * g / double(h.gain.size());
    return std::sqrt(gain_squared);
}

// A play's audible length, in frames from its start: from its first to its
// last sample that the capture holds as sound.
struct Span {
    size_t first, end;
};

Span audible_span(const Heard& h) {
    const double level = level_of(h);
    Span span{h.pattern.size(), 0};
    for (size_t k = 0; k < h.pattern.size(); k++) {
        if (level * std::fabs(h.pattern[k]) <= kSilenceTolerance) continue;
        span.first = std::min(span.first, k);
        span.end = k + 1;
    }
    return span;
}

// An effect over all its plays, each over its audible length.
struct Loudness {
    double length = 0;   // seconds
    double rms = 0;      // the effect's own
    double peak = 0;     // the effect's own
    int mixed_peak = 0;  // of the capture, music and all
};

Loudness loudness_of(const Capture& c, const std::vector<Heard>& plays, size_t effect) {
    Loudness l;
    double energy = 0;
    size_t frames = 0;
    for (size_t i = effect; i < plays.size(); i += std::size(kEffects)) {
        const Heard& h = plays[i];
        const double level = level_of(h);
        const Span span = audible_span(h);
        for (size_t k = span.first; k < span.end && h.found.start + k < c.frames(); k++, frames++) {
            const double own = level * std::fabs(h.pattern[k]);
            energy += own * own;
            l.peak = std::max(l.peak, own);
            for (int ch = 0; ch < c.channels; ch++)
                l.mixed_peak = std::max(l.mixed_peak, int(std::fabs(at(c, h.found.start + k, ch))));
        }
        l.length = double(span.end - std::min(span.first, span.end)) / c.rate;
    }
    l.rms = frames > 0 ? std::sqrt(energy / double(frames)) : 0.0;
    return l;
}

// The music alone from the first play's start to the last one's end: the
// capture less the fitted effects, as its RMS and peak.
struct Music {
    double rms = 0;
    double peak = 0;
};

Music music_alone(const Capture& c, const std::vector<Heard>& plays) {
    const size_t from = plays.front().found.start;
    const size_t to = std::min(c.frames(), plays.back().found.start + plays.back().pattern.size());
    std::vector<double> music;
    for (size_t f = from; f < to; f++)
        for (int ch = 0; ch < c.channels; ch++) music.push_back(at(c, f, ch));
    for (const Heard& h : plays)
        for (size_t k = 0; k < h.pattern.size() && h.found.start + k < to; k++)
            for (int ch = 0; ch < c.channels; ch++)
                music[(h.found.start + k - from) * size_t(c.channels) + size_t(ch)] -=
                    h.gain[size_t(ch)] * h.pattern[k];
    Music m;
    double energy = 0;
    for (double v : music) {
        energy += v * v;
        m.peak = std::max(m.peak, std::fabs(v));
    }
    m.rms = music.empty() ? 0.0 : std::sqrt(energy / double(music.size()));
    return m;
}

double dbfs(double level) { return 20 * std::log10(std::max(level, 1e-9) / kFullScale); }

void print_table(const std::vector<Loudness>& effects, const Music& music) {
    std::cout << std::fixed << std::setprecision(1) << "music alone: RMS " << dbfs(music.rms) << " dBFS, peak "
              << dbfs(music.peak) << " dBFS\n"
              << "sound            volume  length  RMS dBFS  vs music  own peak  peak with music\n";
    for (size_t i = 0; i < effects.size(); i++) {
        const Loudness& l = effects[i];
        std::cout << std::left << std::setw(16) << kEffects[i].name << std::right << std::setw(7)
                  << kEffects[i].volume << std::setprecision(3) << std::setw(8) << l.length << " s"
                  << std::setprecision(1) << std::setw(10) << dbfs(l.rms)
                  << std::setw(10) << dbfs(l.rms) - dbfs(music.rms) << std::setw(10) << dbfs(l.peak) << std::setw(17)
                  << dbfs(l.mixed_peak) << "\n";
    }
}

class SoundCapture : public ::testing::Test {
protected:
    // Runs the probe in the run folder, set up as the game is installed:
    // the program with patches.dat beside it.
    void play(const std::string& mode, const std::vector<std::string>& samples = {}) {
        const std::string probe = run_.file("sound_probe");
        fs::copy_file(kProbe, probe);
        fs::copy_file(kPatches, run_.file("patches.dat"));
        harness::SpawnOptions options;
        options.working_dir = run_.path();
        options.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}};
        options.stdout_path = run_.file("probe.out");
        options.stderr_path = run_.file("probe.err");
        std::vector<std::string> command = {probe, kPack, mode};
        command.insert(command.end(), samples.begin(), samples.end());
        harness::ChildProcess child(command, options);
        auto ending = child.wait_for(std::chrono::seconds(90));
        if (!ending) ending = child.stop(SIGTERM);
        report_ = report_of(run_.read("probe.out"));
        ASSERT_TRUE(ending->exited && ending->code == 0)
            << "the probe " << ending->describe() << ":\n" << run_.read("probe.err");
        ASSERT_EQ(report_["mixer-bits"], "16");
        ASSERT_TRUE(run_.exists("audio.raw")) << "ALSA wrote no capture";
        capture_ = {std::atoi(report_["mixer-frequency"].c_str()),
                     std::atoi(report_["mixer-channels"].c_str()),
                     centred_words(run_.read("audio.raw"))};
        ASSERT_GE(capture_.rate, 8000);
        ASSERT_GE(capture_.channels, 1);
        stretches_ = stretches_of(capture_);
        parts_ = parts_of(stretches_);
    }

    // The first sound is the row sample that the pack builder renders, not
    // bytes read with the wrong signedness or byte order.
    void expect_row_sample_heard() const {
        ASSERT_GT(parts_.sample.windows, 0u) << "no sound at all";
        EXPECT_GT(sample_in(capture_, parts_.sample, audio::make_sample(asset::ROW_SAMPLE)).likeness, 0.95)
            << describe(stretches_);
    }

    harness::XServer x_;
    harness::RunFolder run_;
    std::map<std::string, std::string> report_;
    Capture capture_{};
    std::vector<Stretch> stretches_;
    Parts parts_;
};

TEST_F(SoundCapture, SampleThenMusicAreBothHeard) {
    ASSERT_NO_FATAL_FAILURE(play("music"));
    EXPECT_EQ(report_["midi-driver"], "DIGMID");
    expect_row_sample_heard();
    // The pause between them left silence, so the sample stands alone.
    ASSERT_GE(stretches_.size(), 3u) << describe(stretches_);
    EXPECT_GE(parts_.music_sound_windows, kSecond) << describe(stretches_);
    EXPECT_GT(parts_.music_peak, 1000) << describe(stretches_);
    EXPECT_LT(parts_.music_peak, kFullScale) << "the music clips: " << describe(stretches_);
}

TEST_F(SoundCapture, MutedMusicLeavesSilenceAfterTheSample) {
    ASSERT_NO_FATAL_FAILURE(play("muted-music"));
    expect_row_sample_heard();
    // As long as the audible run's music part, yet without a sound in it.
    EXPECT_GE(parts_.music_windows, 2 * kSecond) << describe(stretches_);
    EXPECT_EQ(parts_.music_sound_windows, 0u) << describe(stretches_);
}

TEST_F(SoundCapture, GameMusicJumpsBackIntoItsLoopAndPlaysOn) {
    ASSERT_NO_FATAL_FAILURE(play("across-loop"));
    EXPECT_GE(std::atoi(report_["music-beats"].c_str()), asset::GAME_MUSIC_LOOP_END);
    EXPECT_EQ(std::atoi(report_["loop-from"].c_str()), asset::GAME_MUSIC_LOOP_END - 1);
    EXPECT_EQ(std::atoi(report_["loop-to"].c_str()), asset::GAME_MUSIC_LOOP_START);
    EXPECT_GT(std::atoi(report_["notes-after-loop"].c_str()), 0);
    EXPECT_GE(parts_.music_sound_windows, kSecond) << describe(stretches_);
}

// Every warning and reward is heard over the music at the game's default
// volumes: each effect, played at its row's volume, has an RMS over its
// length no further under the music's than its row allows, and neither it
// nor it and the music together reach full scale.
TEST_F(SoundCapture, EveryEffectIsHeardOverTheLoudestMusicWithoutClipping) {
    std::vector<std::string> samples;
    for (size_t round = 0; round < kRounds; round++)
        for (const Effect& e : kEffects) samples.push_back(std::to_string(e.sample));
    ASSERT_NO_FATAL_FAILURE(play("mix", samples));
    ASSERT_GT(parts_.sample.windows, 0u) << "no sound at all";
    const Found first = sample_in(capture_, parts_.sample, audio::make_sample(asset::ROW_SAMPLE));
    const std::vector<Heard> plays =
        find_plays(capture_, report_, first.start, clock_readings(report_["first-sample-frames"]));
    ASSERT_EQ(plays.size(), samples.size()) << "the probe did not say where every effect began";
    std::vector<Loudness> effects;
    for (size_t i = 0; i < std::size(kEffects); i++) effects.push_back(loudness_of(capture_, plays, i));
    const Music music = music_alone(capture_, plays);
    print_table(effects, music);
    EXPECT_GT(music.rms, 1000) << "no music under the effects";
    for (size_t i = 0; i < effects.size(); i++) {
        SCOPED_TRACE(kEffects[i].name);
        // The probe plays each effect as voice_of says: the row's limits
        // hold for its volume only.
        EXPECT_EQ(voice_of(kEffects[i].sample).volume, kEffects[i].volume);
        EXPECT_GE(dbfs(effects[i].rms) - dbfs(music.rms), -kEffects[i].under_music_db);
        EXPECT_LT(effects[i].peak, kFullScale);
        EXPECT_LT(effects[i].mixed_peak, kFullScale);
    }
}

}  // namespace
