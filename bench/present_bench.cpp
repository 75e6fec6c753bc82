// SPDX-License-Identifier: GPL-3.0-or-later
// What the enlarged picture costs to show.  A whole 640x480 frame enlarged
// with picture_fit::scale_rectangle into a shared-memory image and put on a
// window of its size, at every factor a player can choose, with an XSync
// so that the X server's copy is counted; the enlarging alone, to tell the
// game's share from the server's; and the settings screen redrawn whole by
// the game's own code through its display taken over at 4x.  Run by hand,
// never by the tests, on an X server with MIT-SHM and room for the
// 2560x1920 window:
//
//     xvfb-run -a -s "-screen 0 3840x2160x24" build/bench/bench_present
#include "assets.h"
#include "classes.h"
#include "display.h"
#include "menus.h"
#include "picture_fit.h"

#include <benchmark/benchmark.h>

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using picture_fit::MAX_CHOSEN_SCALE;
using picture_fit::PICTURE_H;
using picture_fit::PICTURE_W;

constexpr const char* kHowToRun =
    "run it on an X server with MIT-SHM, 24-bit colour and a screen of at least 2560x1920, e.g.\n"
    "    xvfb-run -a -s \"-screen 0 3840x2160x24\" build/bench/bench_present";

// Our own connection, for the frame benchmarks.
Display* connection = nullptr;

// Neighbouring pixels differ, as on the game's screens, so that nothing
// along the way gets an easy run of one colour.
const std::vector<std::uint32_t>& source_picture() {
    static const std::vector<std::uint32_t> picture = [] {
        std::vector<std::uint32_t> pixels(std::size_t(PICTURE_W) * PICTURE_H);
        std::mt19937 random(640480);
        for (std::uint32_t& pixel : pixels) pixel = random() & 0xffffffu;
        return pixels;
    }();
    return picture;
}

// A window of 640k x 480k on the screen and a shared-memory image as large,
// as the game has them at factor k.
class enlarged_window {
public:
    explicit enlarged_window(int factor) : factor_(factor) {
        const int w = PICTURE_W * factor, h = PICTURE_H * factor;
        const int screen = DefaultScreen(connection);
        image_ = XShmCreateImage(connection, DefaultVisual(connection, screen), DefaultDepth(connection, screen),
                                 ZPixmap, nullptr, &segment_, w, h);
        if (!image_ || image_->bits_per_pixel != 32) throw std::runtime_error("no 32-bit shared-memory image");
        segment_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * h, IPC_CREAT | 0600);
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        if (image_->data == reinterpret_cast<char*>(-1)) throw std::runtime_error("no shared memory");
        segment_.readOnly = False;
        XShmAttach(connection, &segment_);
        XSync(connection, False);
        shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
        window_ = XCreateSimpleWindow(connection, RootWindow(connection, screen), 0, 0, unsigned(w), unsigned(h), 0,
                                      0, 0);
        gc_ = XCreateGC(connection, window_, 0, nullptr);
        show();
    }
    ~enlarged_window() {
        XFreeGC(connection, gc_);
        XDestroyWindow(connection, window_);
        XShmDetach(connection, &segment_);
        XSync(connection, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;  // not XDestroyImage's to free
        XDestroyImage(image_);
    }
    enlarged_window(const enlarged_window&) = delete;
    enlarged_window& operator=(const enlarged_window&) = delete;

    void enlarge() const {
        picture_fit::scale_rectangle(source_picture().data(), PICTURE_W,
                                     reinterpret_cast<std::uint32_t*>(image_->data), image_->bytes_per_line / 4,
                                     0, 0, PICTURE_W, PICTURE_H, factor_);
    }

    // As the game's display puts a rectangle, and then waits until the
    // server has copied it: the game never waits, but the copy is its cost.
    void put() const {
        XShmPutImage(connection, window_, gc_, image_, 0, 0, 0, 0, unsigned(image_->width),
                     unsigned(image_->height), False);
        XSync(connection, False);
    }

private:
    // An unmapped window would take the image and draw nothing.
    void show() const {
        XSelectInput(connection, window_, StructureNotifyMask);
        XMapWindow(connection, window_);
        XEvent event;
        do XWindowEvent(connection, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }

    int factor_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    Window window_ = None;
    GC gc_ = None;
};

// The game's own work for a frame.
void BM_EnlargeFrame(benchmark::State& state) {
    const enlarged_window window(int(state.range(0)));
    for (auto _ : state) {
        window.enlarge();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnlargeFrame)->DenseRange(1, MAX_CHOSEN_SCALE)->UseRealTime()->Unit(benchmark::kMillisecond);

// A frame shown whole, as the game shows one after a window is exposed or
// laid out anew.
void BM_PresentFrame(benchmark::State& state) {
    const enlarged_window window(int(state.range(0)));
    for (auto _ : state) {
        window.enlarge();
        window.put();
    }
}
BENCHMARK(BM_PresentFrame)->DenseRange(1, MAX_CHOSEN_SCALE)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The settings screen, redrawn whole by the game.

constexpr int kDialogFactor = 4;

// What the display's redraw hook is asked to present: calls, and pixels of
// the 640x480 picture.
void (*display_presenter)(int, int, int, int) = nullptr;
long presents = 0;
long presented_pixels = 0;

void count_and_present(int x, int y, int w, int h) {
    presents++;
    presented_pixels += long(w) * h;
    display_presenter(x, y, w, h);
}

// Every entry of the open dialog drawn, as Allegro's GUI draws them when
// the dialog is to be redrawn, each piece presented as it is drawn; the
// XSync counts the server's copies.
void time_redraws(benchmark::State& state) {
    const long presents_before = presents, pixels_before = presented_pixels;
    for (auto _ : state) {
        broadcast_dialog_message(MSG_DRAW, 0);
        XLOCK();
        XSync(_xwin.display, False);
        XUNLOCK();
    }
    const auto per_redraw = benchmark::Counter::kAvgIterations;
    state.counters["presents"] = benchmark::Counter(double(presents - presents_before), per_redraw);
    state.counters["frames"] =
        benchmark::Counter(double(presented_pixels - pixels_before) / (PICTURE_W * PICTURE_H), per_redraw);
}

benchmark::State* redraws_wanted = nullptr;
int (*allegro_mouse_buttons)() = nullptr;

// Allegro's GUI reads the mouse buttons through this at every turn of an
// open dialog, on the game's thread: the first time a dialog is active
// (the settings screen), it is redrawn as often as the benchmark asks, and
// then closed with Esc.
int redraw_open_dialog() {
    if (redraws_wanted && active_dialog) {
        benchmark::State& state = *redraws_wanted;
        redraws_wanted = nullptr;
        time_redraws(state);
        simulate_keypress((KEY_ESC << 8) | 27);
    }
    return allegro_mouse_buttons();
}

// Allegro's window opened and taken over by the game's display at 4x, the
// asset pack loaded, as the game starts (without sound, which the settings
// screen does not draw).  Done at the first run of the last benchmark:
// Allegro's background thread, which reads input and redraws the pointer
// every 10 ms, would otherwise run beside the frame benchmarks.
std::string open_game_display() {
    if (install_allegro(SYSTEM_XWINDOWS, &errno, atexit) != 0) return "Allegro cannot start on this display";
    set_config_data("", 0);  // the drivers' defaults, whatever settings files lie around
    if (install_keyboard() != 0 || install_timer() != 0 || install_mouse() < 0)
        return "Allegro cannot start the keyboard, timer or mouse";
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PICTURE_W, PICTURE_H, 0, 0) != 0)
        return std::string("no 640x480 window: ") + allegro_error;
    display::take_over_window({kDialogFactor, false});
    XWindowAttributes window;
    XLOCK();
    const bool enlarged = XGetWindowAttributes(_xwin.display, _xwin.window, &window) &&
                          window.width == PICTURE_W * kDialogFactor && window.height == PICTURE_H * kDialogFactor;
    display_presenter = _xwin_window_redrawer;
    _xwin_window_redrawer = count_and_present;
    XUNLOCK();
    if (!enlarged) return "the game's display did not enlarge the window 4 times";
    set_color_conversion(COLORCONV_NONE);
    mydata = load_datafile(QUARVELIN_DATA_FILE);
    char why[160] = "";
    if (!asset::pack_is_complete(mydata, why, sizeof why))
        return std::string("cannot use " QUARVELIN_DATA_FILE ": ") + why;
    gui_mouse_focus = 0;
    allegro_mouse_buttons = gui_mouse_b;
    gui_mouse_b = redraw_open_dialog;
    return "";
}

// The settings screen is opened as the game opens it and redrawn whole
// while it is open: its tiled background, panels, labels, sliders, key
// fields, buttons and title.
void BM_RedrawSettingsScreen(benchmark::State& state) {
    static const std::string failure = open_game_display();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    redraws_wanted = &state;
    settings_menu();
    if (redraws_wanted) {
        redraws_wanted = nullptr;
        state.SkipWithError("the settings screen closed before it was redrawn");
    }
}
BENCHMARK(BM_RedrawSettingsScreen)->UseRealTime()->Unit(benchmark::kMillisecond);

// The screen's depth and room, and MIT-SHM, or why they do not do.
std::string display_unfit() {
    const int screen = DefaultScreen(connection);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(connection, &major, &minor, &pixmaps)) return "the X server offers no MIT-SHM";
    if (DefaultDepth(connection, screen) != 24) return "the screen is not 24-bit";
    const int largest_w = PICTURE_W * MAX_CHOSEN_SCALE, largest_h = PICTURE_H * MAX_CHOSEN_SCALE;
    if (DisplayWidth(connection, screen) < largest_w || DisplayHeight(connection, screen) < largest_h)
        return "the screen is smaller than the " + std::to_string(largest_w) + "x" + std::to_string(largest_h) +
               " window, which would be drawn in part";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    connection = XOpenDisplay(nullptr);
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "bench_present: no X display (DISPLAY is %s); %s\n", name ? name : "not set", kHowToRun);
        return 1;
    }
    if (const std::string unfit = display_unfit(); !unfit.empty()) {
        std::fprintf(stderr, "bench_present: %s; %s\n", unfit.c_str(), kHowToRun);
        return 1;
    }
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_present: %s\n", failure.what());
        return 1;
    }
    benchmark::Shutdown();
    XCloseDisplay(connection);
    if (mydata) unload_datafile(mydata);
    display::give_back_window();  // before Allegro shuts down, at exit
    return 0;
}
