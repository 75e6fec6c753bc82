// SPDX-License-Identifier: GPL-3.0-or-later
// A player's steps on the game, and what they read of its files.
#include "player.h"

#include "harness/run_folder.h"

#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_tests {

// The check comes before the read so that a missing pack fails with the target to build.
std::string good_pack_bytes() {
    if (!std::filesystem::exists(kGoodPack))
        throw std::runtime_error(std::string("no asset pack at ") + kGoodPack +
                                 ": build the asset_pack target first");
    return harness::read_file(kGoodPack);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Only text cut off before its newline gets here. The added note keeps it from passing for a
    // complete line.
    if (start < text.size()) lines.push_back(text.substr(start) + " (no newline at the end)");
    return lines;
}

std::optional<int> number_after(const std::string& prefix, const std::string& line) {
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() == prefix.size()) return std::nullopt;
    const std::string digits = line.substr(prefix.size());
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 127 can have.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(digits);
}

void click(const harness::Game& game, Point where) { game.press_button(where.x, where.y); }

void click(const harness::Game& game, const Area& area) { click(game, area.centre()); }

// Alternates one key press with a round of looks about 50 ms apart. The predicate runs on every
// picture, so it may also do work that has to be repeated, as to_main_menu does with the pointer.
harness::Image press_until(const harness::Game& game, const harness::RunFolder& run, const Pressing& pressing,
                           const Recogniser& shows, const std::string& what) {
    constexpr std::chrono::milliseconds kLook{50};
    const auto deadline = harness::Clock::now() + pressing.limit;
    // Declared outside the loops so that the last picture taken can still be saved when the limit
    // has passed.
    harness::Image shot;
    for (;;) {
        game.press_key(pressing.key);
        const auto next_press = harness::Clock::now() + pressing.every;
        do {
            shot = game.screenshot();
            if (shows(shot)) return shot;
            std::this_thread::sleep_for(kLook);
        } while (harness::Clock::now() < next_press);
        if (harness::Clock::now() >= deadline) break;
    }
    shot.save_png(run.file("last-screen.png"));
    throw std::runtime_error("pressing \"" + pressing.key + "\" never brought " + what + "; the last picture is " +
                             run.file("last-screen.png") + " (kept when QUARVELIN_KEEP_RUN_FOLDERS is set)");
}

// A game just started may put X's pointer where it believes its own is, so
// the parking is kept up while the intro is pressed away.
harness::Image to_main_menu(const harness::Game& game, const harness::RunFolder& run,
                            std::chrono::milliseconds key_every, std::chrono::seconds limit) {
    // The window must have drawn before the pointer is parked and the first Space is sent.
    game.wait_until_drawn();
    game.park_pointer();
    press_until(game, run, {"space", key_every, limit},
                [&](const harness::Image& shot) {
                    game.keep_pointer_parked();
                    // Accepts any screen past the intro, not just the main menu, so the pressing
                    // stops as early as it can. The wait below then insists on the menu itself.
                    return shows_a_screen_past_the_intro(shot);
                },
                "the end of the intro");
    return game.wait_for_screen_with_pointer_parked(shows_main_menu, "the main menu");
}

// The box is printed to text first, so the wait is described by the box's own words.
harness::Image wait_for_box(const harness::Game& game, const MessageBox& box) {
    std::ostringstream what;
    what << box;
    return game.wait_for_screen([&](const harness::Image& shot) { return shows_message_box(shot, box); },
                                what.str());
}

void choose_with_keys(const harness::Game& game, int tabs, const Area& button, const std::string& name) {
    for (int i = 0; i < tabs; i++) game.press_key("Tab");
    game.wait_for_screen([&](const harness::Image& shot) { return shows_focus_lines(shot, button); },
                         "the focus on " + name);
    game.press_key("Return");
}

// The wait for the menu comes first because the Tabs are counted from a menu with no focus yet.
// The first Tab reaches button 0, hence the 1 added: button 2 takes three Tabs.
void choose_with_keys(const harness::Game& game, MenuButton button) {
    game.wait_for_screen(shows_main_menu, "the main menu");
    choose_with_keys(game, 1 + button, menu_button(button), label_of(button));
}

void close_announcement_of_level_1(const harness::Game& game) {
    wait_for_box(game, kLevel1Announcement);
    game.press_key("Return");
}

// Return is held back until the box shows, so that it answers the box and not the level. Nothing
// is awaited after it, so the caller must wait for the screen that follows.
void give_up_level(const harness::Game& game) {
    game.press_key("Escape");
    wait_for_box(game, kGameAborted);
    game.press_key("Return");
}

}  // namespace window_tests
