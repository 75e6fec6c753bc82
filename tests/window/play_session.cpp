// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a played game: pressing keys until a screen shows, reading
// the time counter and the log.
#include "play_session.h"

#include <cctype>
#include <thread>

namespace window_tests {

// Blank lines are kept and empty text gives no lines. Text after the last newline comes back with
// a note added, so it no longer equals the line a test expects.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start) + " (no newline at the end)");
    return lines;
}

std::optional<int> number_after(const std::string& prefix, const std::string& line) {
    // A line that is the prefix alone is refused here, so std::stoi below never gets an empty
    // string.
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() == prefix.size()) return std::nullopt;
    const std::string digits = line.substr(prefix.size());
    // Signs and spaces are refused too: with the prefix "Points at end: ", a line ending in 120
    // gives 120, one ending in -5 gives nothing.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(digits);
}

std::optional<int> time_shown(const harness::Image& shot) { return counter_value(shot, kTimeCounter, 0, 200); }

MessageBox loss_box(const std::string& reason, const std::string& completed, int score) {
    return {reason, completed, "You scored " + std::to_string(score) + " points", ""};
}

harness::Image press_until(const harness::Game& game, const harness::RunFolder& run, const Pressing& pressing,
                           const std::function<bool(const harness::Image&)>& shows, const std::string& what) {
    constexpr std::chrono::milliseconds kLook{50};
    const auto deadline = harness::Clock::now() + pressing.limit;
    harness::Image shot;
    for (;;) {
        game.press_key(pressing.key);
        const auto next_press = harness::Clock::now() + pressing.every;
        // The screen is looked at least once after each press, however short the interval.
        do {
            shot = game.screenshot();
            if (shows(shot)) return shot;
            std::this_thread::sleep_for(kLook);
        } while (harness::Clock::now() < next_press);
        // The limit is checked only between rounds, so the wait can overrun it by about one
        // interval, and the last press still gets its full time to work.
        if (harness::Clock::now() >= deadline) break;
    }
    shot.save_png(run.file("last-screen.png"));
    throw std::runtime_error("pressing \"" + pressing.key + "\" never brought " + what + "; the last picture is " +
                             run.file("last-screen.png") + " (kept when QUARVELIN_KEEP_RUN_FOLDERS is set)");
}

}  // namespace window_tests
