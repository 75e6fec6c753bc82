// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the ALSA capture file from a point on: how much was played, and
// how loud.
#include "sound_watch.h"

#include "harness/child_process.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace window_tests {

// Measures what the game has played by reading its growing capture file from a remembered byte
// offset, start_. Restarting moves that offset to the file's present end, and the waiting and
// listening methods then count or scan only what comes after it. Samples are two bytes each, so
// offsets stay even.
SoundWatch::SoundWatch(std::string capture) : capture_(std::move(capture)) { restart(); }

std::size_t SoundWatch::captured_bytes() const {
    // A capture file that does not exist yet counts as empty instead of throwing.
    std::error_code missing;
    const auto size = std::filesystem::file_size(capture_, missing);
    return missing ? 0 : static_cast<std::size_t>(size);
}

// Clearing the lowest bit keeps reads aligned when a sample is half written: 4801 bytes give 4800.
void SoundWatch::restart() { start_ = captured_bytes() & ~std::size_t{1}; }

void SoundWatch::let_the_last_sounds_fade() {
    restart();
    wait_for_samples(2 * kSamplesPerSecond);
    // Leaves the two seconds just waited for out of later measurements.
    restart();
}

void SoundWatch::wait_for_samples(std::size_t samples) const {
    constexpr std::chrono::milliseconds kLookInterval{10};
    const auto deadline = harness::Clock::now() + harness::kPatience;
    std::size_t bytes;
    while ((bytes = captured_bytes()) < start_ + 2 * samples) {
        // The min keeps the unsigned subtraction from wrapping if the file is shorter than start_.
        if (harness::Clock::now() >= deadline)
            throw std::runtime_error("the game played " + std::to_string((bytes - std::min(bytes, start_)) / 2) +
                                     " samples, not the " + std::to_string(samples) + " awaited");
        std::this_thread::sleep_for(kLookInterval);
    }
}

Heard SoundWatch::wait_for_sound() const {
    constexpr std::chrono::milliseconds kLookInterval{50};
    const auto deadline = harness::Clock::now() + harness::kPatience;
    Heard heard;
    // Running out of patience does not throw; the caller gets the quiet result and must check
    // loudest.
    while ((heard = since_start()).loudest <= kSilenceTolerance && harness::Clock::now() < deadline)
        std::this_thread::sleep_for(kLookInterval);
    return heard;
}

Heard SoundWatch::listen(int seconds) const {
    const auto until = harness::Clock::now() + std::chrono::seconds(seconds);
    wait_for_samples(std::size_t(seconds) * kSamplesPerSecond);
    // Samples may arrive faster than real time, so the full wall time must pass too.
    std::this_thread::sleep_until(until);
    return since_start();
}

Heard SoundWatch::since_start() const {
    Heard heard;
    std::ifstream in(capture_, std::ios::binary);
    if (!in) return heard;
    in.seekg(static_cast<std::streamoff>(start_));
    std::vector<char> bytes(64 * 1024);
    // The last, short read fails the stream but still delivers bytes, hence the gcount test.
    while (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0) {
        const std::size_t got = static_cast<std::size_t>(in.gcount()) & ~std::size_t{1};
        for (std::size_t i = 0; i < got; i += 2) {
            // Unsigned 16-bit, low byte first, with silence at 0x8000: bytes 00 90 give 0x9000, a
            // loudness of 4096.
            const int word = std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8;
            heard.loudest = std::max(heard.loudest, std::abs(word - 0x8000));
        }
        heard.samples += got / 2;
    }
    return heard;
}

}  // namespace window_tests
