// SPDX-License-Identifier: GPL-3.0-or-later
// One whole run of the real game, as a player goes through it: the intro,
// the main menu, the settings with a slider moved, the six help pages, a
// level lost by drops, a level given up, and Quit.  In a QUARVELIN_SANITIZE
// tree the game runs under AddressSanitizer, LeakSanitizer and UBSan; in a
// normal tree under valgrind's memcheck.  Either way not one report may come.
// Every screen is reached with the keyboard (choose_with_keys in player.h).
#include "game_test.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace window_tests {
namespace {

using namespace std::chrono_literals;
using harness::Image;

// How fast the watched game runs, and so how long the run waits for it.
struct Pace {
    std::chrono::milliseconds patience;  // for each screen, and for a key pressed again and again
    std::chrono::milliseconds intro_key_every, drop_key_every;
};

// Every screen is reached with the keyboard: a key waits in Allegro's
// buffer until the slowed game reads it, where a click can come and go
// between two looks at the mouse.
class WholeRun : public GameTest<> {
protected:
    void launch(const Pace& pace, harness::LaunchOptions options) {
        pace_ = pace;
        options.patience = pace.patience;
        start(options);
        window_tests::to_main_menu(game(), run_, pace.intro_key_every, patience_in_seconds());
    }

    // Everything the run goes through, back to the main menu after each.
    void play_through() {
        settings_with_a_slider_moved();
        help_pages_one_to_six();
        level_lost_by_drops();
        level_given_up();
    }

    // Once, however many checks failed.
    void show_error_output_if_failed() const {
        if (HasFailure()) std::cout << "--- the game's error output ---\n" << game().error_output();
    }

private:
    std::chrono::seconds patience_in_seconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(pace_.patience);
    }

    // The sound effects slider one step down with the arrow key, which
    // plays the test sound, then Ok.
    void settings_with_a_slider_moved() const {
        choose_with_keys(game(), kSettings);
        const Image opened = wait_for(shows_settings, "the settings");
        press("Tab");
        press("Left");
        wait_for(
            [&](const Image& shot) {
                return count_differing_pixels(part_of(shot, kSfxSlider), part_of(opened, kSfxSlider)) > 0;
            },
            "the sound effects slider moved");
        choose_with_keys(game(), 2, kSettingsOk, "Ok of the settings");
        wait_for(shows_main_menu, "the main menu after the settings");
    }

    // ">" is the third button of a page that has "<" and the second of the
    // first page; "Return" the second of the last page, whose ">" is off.
    void help_pages_one_to_six() const {
        choose_with_keys(game(), kHelp);
        Image page = wait_for(shows_first_help_page, "help page 1");
        for (int next = 2; next <= kHelpPages; next++) {
            choose_with_keys(game(), next == 2 ? 2 : 3, kNextPage, "\">\" of help page " + std::to_string(next - 1));
            const Image before = part_of(page, kHelpPanel);
            page = wait_for(
                [&](const Image& shot) {
                    return shows_help(shot) && count_differing_pixels(part_of(shot, kHelpPanel), before) > 0 &&
                           (!page_has_pictures(next) || shows_pictures_of_page(shot, next));
                },
                "help page " + std::to_string(next));
        }
        choose_with_keys(game(), 2, kLeaveHelp, "Return of help page 6");
        wait_for(shows_main_menu, "the main menu after the help");
    }

    void level_lost_by_drops() const {
        start_level_1_with_keys();
        press_until({kDropKey, pace_.drop_key_every, patience_in_seconds()}, shows_message_panel, "a message box");
        wait_for([](const Image& shot) { return shows_box_heading(shot, "You got stucked!"); },
                 "the box of a game lost by drops");
        press("Return");
    }

    // Esc while the first block falls: the game forgets the keys pressed
    // for a block when the next one enters.
    void level_given_up() const {
        start_level_1_with_keys();
        wait_for_time_counter();
        give_up_level();
    }

    void start_level_1_with_keys() const {
        choose_with_keys(game(), kPlay);
        close_announcement_of_level_1(game());
    }

    Pace pace_{};
};

#if defined(__SANITIZE_ADDRESS__)

// The sanitizers' options and leak suppressions are built into the game.
TEST_F(WholeRun, UnderTheSanitizersWithoutAReport) {
    launch({60s, 2s, 300ms}, {});
    play_through();
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::string errors = game().error_output();
    for (const char* report : {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer"})
        EXPECT_EQ(errors.find(report), std::string::npos) << "the game reported \"" << report << "\"";
    show_error_output_if_failed();
}

#else

// The exit code memcheck gives a game that had errors or leaked for sure.
constexpr int kValgrindFoundErrors = 99;

const harness::LaunchOptions kUnderValgrind{{"valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite",
                                             "--error-exitcode=" + std::to_string(kValgrindFoundErrors),
                                             "--suppressions=" QUARVELIN_VALGRIND_SUPPRESSIONS, "--num-callers=40"},
                                            {}};

// The number memcheck's summary gives after `label`, e.g. "ERROR SUMMARY: "
// or "definitely lost: ".
std::optional<long> summary_number(const std::string& errors, const std::string& label) {
    std::smatch found;
    if (!std::regex_search(errors, found, std::regex(label + "([0-9,]+)"))) return std::nullopt;
    std::string digits = found[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
}

// The summary lines, for the test's output.
void show_summary(const std::string& errors) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, std::regex("SUMMARY|lost:|reachable:|suppressed:|no leaks are possible")))
            std::cout << line << '\n';
}

// Valgrind slows the game down many times: every wait is longer.
TEST_F(WholeRun, UnderValgrindWithoutErrorsOrLeaks) {
    launch({120s, 5s, 1s}, kUnderValgrind);
    play_through();
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::string errors = game().error_output();
    show_summary(errors);
    const std::optional<long> error_count = summary_number(errors, "ERROR SUMMARY: ");
    EXPECT_TRUE(error_count.has_value()) << "no summary of valgrind in the game's error output";
    EXPECT_EQ(error_count.value_or(-1), 0);
    // With no block left at exit there is no leak summary.
    const bool all_freed = errors.find("All heap blocks were freed") != std::string::npos;
    const std::optional<long> definitely_lost = summary_number(errors, "definitely lost: ");
    EXPECT_TRUE(all_freed || definitely_lost.has_value()) << "no leak summary of valgrind";
    EXPECT_EQ(definitely_lost.value_or(0), 0);
    show_error_output_if_failed();
}

#endif

}  // namespace
}  // namespace window_tests
