// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the game answers a key with a picture.  A connection of this
// program's own presses the key with XTest, as a keyboard would, and
// XDamage says when the window that shows the picture was next drawn on;
// the time between is one reading, and 30 presses give the median, the
// least and the most.  The window watched is the largest mapped one in the
// game's window tree: enlarged, the game draws into a child window of its
// own.  Before the first key, the drawings of one second with no key are
// counted: what the screen draws by itself.
//
// For each factor (1, then 2): the floor (b), an Xlib window that fills
// itself with another colour at each key; then the game on a 1920x1080
// Xvfb of its own, in the main menu and in the settings, and in level 1.
// In the menus the key is Tab, which moves the focus and redraws the
// buttons it leaves and reaches, 300 ms apart; the drawings of the
// pointer, which the game draws again every 10 ms where it rests in the
// window's corner, are no answer.  In the level the keys are left and right
// in turn, which move the falling block (the game waits for a retrace
// before it copies the board); only drawings on the board count, and a key
// is pressed once the board has not been drawn on for 450 ms: a fall step
// comes every 800 ms, the pauses of a landing last 400 ms, and a key sets
// the next fall 800 ms after itself.  Every 10 presses the level is given
// up and a new one started, long before one is lost.  Run by hand, never by
// the tests:
//
//     build/bench/key_latency [GAME...]
#include "floors.h"
#include "game_screens.h"
#include "process_usage.h"

#include "player.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using harness::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFactors[] = {1, 2};
constexpr int kPresses = 30;
constexpr auto kBetweenPresses = 300ms;  // in the menus, where nothing draws by itself
constexpr auto kNoAnswer = 2s;  // a key whose picture has not come by then is counted as unanswered

struct Rectangle {
    int x, y, width, height;
};
// Which drawings count as the answer to a key.
using Counts = std::function<bool(const Rectangle&)>;

bool any_drawing(const Rectangle&) { return true; }

// In the menus the game draws the pointer again and again where it rests,
// parked in the window's bottom-right corner, even while it stands still:
// those drawings are no answer to a key.
Counts off_the_parked_pointer(int factor) {
    constexpr int kArrowSize = 16;  // at most, in the picture's pixels
    const int left = (harness::kPointerPark.x - kArrowSize) * factor;
    const int top = (harness::kPointerPark.y - kArrowSize) * factor;
    return [left, top](const Rectangle& r) { return r.x < left || r.y < top; };
}

// Watches the window that shows a program's picture and presses keys, from
// a connection of its own.
class PictureWatch {
public:
    PictureWatch(const std::string& display_name, unsigned long top_window) {
        display_ = XOpenDisplay(display_name.c_str());
        if (!display_) throw std::runtime_error("no connection to " + display_name);
        int error_base, major, minor;
        if (!XDamageQueryExtension(display_, &damage_event_base_, &error_base) ||
            !XTestQueryExtension(display_, &error_base, &error_base, &major, &minor)) {
            XCloseDisplay(display_);
            throw std::runtime_error("the X server has no XDamage or no XTest");
        }
        picture_window_ = largest_mapped_window(top_window);
        damage_ = XDamageCreate(display_, picture_window_, XDamageReportRawRectangles);
    }
    ~PictureWatch() {
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
    PictureWatch(const PictureWatch&) = delete;
    PictureWatch& operator=(const PictureWatch&) = delete;

    // Presses and releases `key` (an X key name: "Tab", "j"); the time from
    // the press to the first drawing that `counts` accepts, or nothing when
    // none came within kNoAnswer.
    std::optional<Milliseconds> time_key(const std::string& key, const Counts& counts) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
        if (code == 0) throw std::runtime_error("no key code for " + key);
        forget_drawings();
        const auto pressed = Clock::now();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XFlush(display_);
        const std::optional<Clock::time_point> drawn = next_drawing(counts, pressed + kNoAnswer);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        if (!drawn) return std::nullopt;
        return Milliseconds(*drawn - pressed);
    }

    // How many drawings the window had over `span`, keys or not.
    int count_drawings(Clock::duration span) {
        forget_drawings();
        int drawings = 0;
        for (const auto end = Clock::now() + span; next_drawing(any_drawing, end);) drawings++;
        return drawings;
    }

    // Waits for a drawing that `counts` accepts, then until no such drawing
    // has come for `quiet`.
    void wait_for_drawing_then_stillness(const Counts& counts, Clock::duration quiet) {
        if (!next_drawing(counts, Clock::now() + harness::kPatience))
            throw std::runtime_error("the picture was not drawn on in " + std::to_string(harness::kPatience.count()) + " s");
        while (next_drawing(counts, Clock::now() + quiet)) {
        }
    }

private:
    // The window itself or the largest of its mapped descendants, the
    // deepest of those as large.
    Window largest_mapped_window(Window top) {
        Window best = top;
        long best_area = -1;
        std::function<void(Window, int)> visit = [&](Window window, int depth) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return;
            const long area = long(attributes.width) * attributes.height + depth;  // deeper wins a tie
            if (area > best_area) best = window, best_area = area;
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
            for (unsigned int i = 0; i < count; i++) visit(children[i], depth + 1);
            if (children) XFree(children);
        };
        visit(top, 0);
        return best;
    }

    void forget_drawings() {
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // When the next drawing that `counts` accepts came, if before `deadline`.
    std::optional<Clock::time_point> next_drawing(const Counts& counts, Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != damage_event_base_ + XDamageNotify) continue;
                const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                if (counts({area.x, area.y, area.width, area.height})) return Clock::now();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, int(left.count()) + 1);
        }
    }

    Display* display_ = nullptr;
    Window picture_window_ = 0;
    Damage damage_ = 0;
    int damage_event_base_ = 0;
};

struct Timing {
    std::string what;
    int factor;
    std::vector<double> milliseconds;  // sorted
    int unanswered = 0;
    double load;
    int drawings_by_itself;  // a second, before the first key

    double median() const {
        const std::size_t n = milliseconds.size();
        return n % 2 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2;
    }
};

// kPresses presses of the keys in turn; `before_each` (given the press's
// number) prepares each.
Timing time_presses(const std::string& what, int factor, PictureWatch& watch, const std::vector<std::string>& keys,
                    const Counts& counts, const std::function<void(int)>& before_each) {
    Timing timing{what, factor, {}, 0, bench::load_average(), watch.count_drawings(std::chrono::seconds(1))};
    for (int press = 0; press < kPresses; press++) {
        before_each(press);
        const std::optional<Milliseconds> answer = watch.time_key(keys[press % keys.size()], counts);
        if (answer)
            timing.milliseconds.push_back(answer->count());
        else
            timing.unanswered++;
    }
    std::sort(timing.milliseconds.begin(), timing.milliseconds.end());
    if (timing.milliseconds.empty()) throw std::runtime_error(what + ": no key was answered with a picture");
    return timing;
}

void pause_between_presses(int) { std::this_thread::sleep_for(kBetweenPresses); }

void print_timing(const Timing& t) {
    std::printf("factor %d, %s (load %.2f, %d drawings a second before the keys): median %.1f ms, least %.1f, "
                "most %.1f over %zu presses",
                t.factor, t.what.c_str(), t.load, t.drawings_by_itself, t.median(), t.milliseconds.front(),
                t.milliseconds.back(), t.milliseconds.size());
    if (t.unanswered) std::printf("; %d presses drew nothing within %lld s", t.unanswered,
                                  static_cast<long long>(std::chrono::seconds(kNoAnswer).count()));
    std::printf("\n");
    std::fflush(stdout);
}

Timing time_floor(const bench::Floor& floor, int factor) {
    // The key goes where the pointer is: no window manager gives the focus.
    harness::XClient(floor.x().display_name()).put_pointer(320, 240);
    PictureWatch watch(floor.x().display_name(), floor.window());
    return time_presses("floor (b), any key", factor, watch, {"Tab"}, any_drawing, pause_between_presses);
}

// The game's answers in the main menu, the settings and level 1.
std::vector<Timing> time_game(const std::string& executable, std::size_t which, int factor) {
    bench::GameOnX game(executable, factor, bench::Music::kOff);
    const std::string name = "game " + std::to_string(which + 1) + ", ";
    bench::to_main_menu(game);
    PictureWatch watch(game.x().display_name(), game.game().window());
    std::vector<Timing> timings;
    const Counts answer_in_menus = off_the_parked_pointer(factor);
    timings.push_back(
        time_presses(name + "main menu, Tab", factor, watch, {"Tab"}, answer_in_menus, pause_between_presses));
    // Tab has moved the focus: the menu must still be there.
    game.game().wait_for_screen(window_tests::shows_main_menu, "the main menu after the Tabs");
    bench::open_settings(game);
    timings.push_back(
        time_presses(name + "settings, Tab", factor, watch, {"Tab"}, answer_in_menus, pause_between_presses));
    game.game().wait_for_screen(window_tests::shows_settings, "the settings after the Tabs");
    bench::leave_settings(game);

    const int board_right = 348 * factor;  // the board's width: the counters lie to its right
    const Counts on_board = [board_right](const Rectangle& r) { return r.x < board_right; };
    const auto start_level_1 = [&] {
        bench::open_announcement(game);
        bench::start_level_after_announcement(game);
    };
    start_level_1();
    timings.push_back(time_presses(
        name + "level 1, left and right keys", factor, watch, {window_tests::kLeftKey, window_tests::kRightKey},
        on_board, [&](int press) {
            if (press > 0 && press % 10 == 0) {
                bench::give_up_level(game);
                start_level_1();
            }
            watch.wait_for_drawing_then_stillness(on_board, 450ms);
        }));
    bench::give_up_level(game);
    game.quit();
    return timings;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> games(argv + 1, argv + argc);
    if (games.empty()) games.push_back(window_tests::kGame);
    try {
        const bench::Floor floor(FLOOR_XLIB, "floor b");
        std::vector<Timing> timings;
        for (int factor : kFactors) {
            timings.push_back(time_floor(floor, factor));
            print_timing(timings.back());
            for (std::size_t game = 0; game < games.size(); game++)
                for (const Timing& timing : time_game(games[game], game, factor)) {
                    timings.push_back(timing);
                    print_timing(timing);
                }
        }
        std::printf("\n");
        for (std::size_t i = 0; i < games.size(); i++) std::printf("game %zu: %s\n", i + 1, games[i].c_str());
        std::printf("| what | factor | median ms | least | most | presses answered | drawings/s before the keys |\n"
                    "|---|---|---|---|---|---|---|\n");
        for (const Timing& t : timings)
            std::printf("| %s | %d | %.1f | %.1f | %.1f | %zu of %d | %d |\n", t.what.c_str(), t.factor, t.median(),
                        t.milliseconds.front(), t.milliseconds.back(), t.milliseconds.size(), kPresses,
                        t.drawings_by_itself);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "key_latency: " << failure.what() << std::endl;
        return 1;
    }
}
