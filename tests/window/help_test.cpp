// SPDX-License-Identifier: GPL-3.0-or-later
// The six help pages: paged with "<" and ">", greyed where there is no
// page further; Esc shows the same page again, Return leads to the menu.
#include "game_test.h"

#include <array>

namespace window_tests {
namespace {

using harness::Image;

class Help : public GameTest<> {
protected:
    Image open_help() {
        start_at_main_menu();
        choose(kHelp);
        return wait_for_page(1, "help page 1");
    }

    // Waits for help page `page` drawn to the end, accepted by `also` too.
    Image wait_for_page(int page, const std::string& what, const Recogniser& also = {}) {
        return wait_for_dialog(
            [&](const Image& shot) {
                return shows_help(shot) && shows_end_of_help_page(shot, page) && (!also || also(shot));
            },
            what);
    }
};

bool same_panel(const Image& a, const Image& b) {
    return count_differing_pixels(part_of(a, kHelpPanel), part_of(b, kHelpPanel)) == 0;
}

// Pages 1 to 6 and back.  The greyed arrows ("<" on page 1, ">" on page 6)
// are clicked too: if they led anywhere, the next page would be wrong.
TEST_F(Help, PagesOneToSixAndBack) {
    std::array<Image, kHelpPages + 1> pages;  // by page number
    pages[1] = open_help();
    click(kPreviousPage);

    for (int page = 2; page <= kHelpPages; page++) {
        click(kNextPage);
        pages[page] = wait_for_page(page, "help page " + std::to_string(page),
                                    [&](const Image& shot) { return !same_panel(shot, pages[page - 1]); });
    }
    click(kNextPage);

    for (int page = 1; page <= kHelpPages; page++) {
        for (int other = 1; other <= kHelpPages; other++) {
            if (other == page) continue;
            EXPECT_FALSE(same_panel(pages[page], pages[other])) << "pages " << page << " and " << other;
            EXPECT_FALSE(shows_pictures_of_page(pages[page], other))
                << "page " << page << " shows the pictures of page " << other;
        }
    }

    for (int page = kHelpPages - 1; page >= 1; page--) {
        click(kPreviousPage);
        wait_for_page(page, "help page " + std::to_string(page) + " again",
                      [&](const Image& shot) { return same_panel(shot, pages[page]); });
    }
    click(kLeaveHelp);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

// "<" and ">" are each one picture, shown greyed (flat, at half contrast)
// where they lead nowhere and raised elsewhere.
TEST_F(Help, ArrowsAreGreyedWhereThereIsNoFurtherPage) {
    const Image first = open_help();
    click(kNextPage);
    const Image second = wait_for_page(2, "help page 2", [&](const Image& shot) { return !same_panel(shot, first); });
    EXPECT_LT(brightness_spread(first, kPreviousPage), brightness_spread(second, kPreviousPage) * 2 / 3);

    Image fifth, latest = second;
    for (int page = 3; page <= kHelpPages; page++) {
        const Image before = latest;
        click(kNextPage);
        latest = wait_for_page(page, "help page " + std::to_string(page),
                               [&](const Image& shot) { return !same_panel(shot, before); });
        if (page == 5) fifth = latest;
    }
    const Image& sixth = latest;
    EXPECT_LT(brightness_spread(sixth, kNextPage), brightness_spread(fifth, kNextPage) * 2 / 3);
}

// Esc closes the page's dialog and the help opens the same page again: a
// Tab after it puts the focus on a button of that page (the greyed "<"
// takes none, so Return has it), not on one of the main menu.
TEST_F(Help, EscapeShowsTheSamePageAgain) {
    const Image first = open_help();
    press("Escape");
    press("Tab");
    // The wait fails when the page shown again is not the first one; it
    // waits for the panel to be whole, as the pages' waits do.
    wait_for_dialog(
        [&](const Image& shot) {
            return shows_help(shot) && shows_focus_lines(shot, kLeaveHelp) && same_panel(shot, first);
        },
        "help page 1 again, with the focus on Return after Esc and Tab");
    click(kLeaveHelp);
    EXPECT_EQ(quit_from_main_menu(), 0);
}

}  // namespace
}  // namespace window_tests
