// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the built pack's row sample and game music through Allegro's ALSA
// driver and its software MIDI driver (the probe, set up like the game with
// patches.dat beside it), captures what ALSA is handed into a file, and
// checks what came out: the sample as the pack builder made it, then music.
// The muted run proves that the checks can tell music from silence.
#include "assets.h"
#include "audio.h"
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
    int first_channel(size_t frame) const { return samples[frame * size_t(channels)]; }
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

// How closely the capture's first channel, from `start` on, follows the mono
// `reference` played at `reference_rate`: a normalised correlation, 1 for a
// true copy at any volume.
double likeness_at(const Capture& c, size_t start, const std::vector<int>& reference, int reference_rate) {
    const double step = double(c.rate) / reference_rate;
    double product = 0, reference_energy = 0, capture_energy = 0;
    for (size_t k = 0; k < reference.size(); k++) {
        const auto frame = start + size_t(std::lround(double(k) * step));
        if (frame >= c.frames()) break;
        const double heard = c.first_channel(frame);
        product += reference[k] * heard;
        reference_energy += double(reference[k]) * reference[k];
        capture_energy += heard * heard;
    }
    if (reference_energy == 0 || capture_energy == 0) return 0;
    return product / std::sqrt(reference_energy * capture_energy);
}

// The best likeness for a start near `stretch`: the sample begins within a
// window of where its first audible window lies.
double likeness(const Capture& c, const Stretch& stretch, const audio::SampleData& reference) {
    const std::vector<int> wave = centred_words({reference.data.begin(), reference.data.end()});
    const size_t window = c.window_frames();
    const size_t from = stretch.first * window - std::min(stretch.first * window, window);
    double best = 0;
    for (size_t start = from; start <= stretch.first * window + window; start++)
        best = std::max(best, likeness_at(c, start, wave, reference.freq));
    return best;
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

class SoundCapture : public ::testing::Test {
protected:
    // Runs the probe in the run folder, set up as the game is installed:
    // the program with patches.dat beside it.
    void play(const std::string& mode) {
        const std::string probe = run_.file("sound_probe");
        fs::copy_file(kProbe, probe);
        fs::copy_file(kPatches, run_.file("patches.dat"));
        harness::SpawnOptions options;
        options.working_dir = run_.path();
        options.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}};
        options.stdout_path = run_.file("probe.out");
        options.stderr_path = run_.file("probe.err");
        harness::ChildProcess child({probe, kPack, mode}, options);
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
        EXPECT_GT(likeness(capture_, parts_.sample, audio::make_sample(asset::ROW_SAMPLE)), 0.95)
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

}  // namespace
