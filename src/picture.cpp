// SPDX-License-Identifier: GPL-3.0-or-later
// The enlarged picture (see picture.h).
#include "picture.h"

#include "allegro_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>  // XDestroyImage
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>

namespace picture {

namespace {

using picture_fit::PICTURE_H;
using picture_fit::PICTURE_W;

// Our enlarged copy of the picture, which the X server reads from shared
// memory.
struct enlarged_copy {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    int factor = 0;
};

struct picture_state {
    enlarged_copy enlarged;
    picture_fit::layout fit;
    int window_w = PICTURE_W, window_h = PICTURE_H;  // the managed window's size
    unsigned layouts = 0;
};

picture_state state;

Display* x_display() { return allegro_x11::window().display; }

void free_enlarged_copy() {
    enlarged_copy& e = state.enlarged;
    if (!e.image) return;
    XShmDetach(x_display(), &e.segment);
    XSync(x_display(), False);
    shmdt(e.segment.shmaddr);
    e.image->data = nullptr;  // not XDestroyImage's to free
    XDestroyImage(e.image);
    e = enlarged_copy{};
}

// The image keeps a pointer to its segment record: both live in `state`.
bool make_enlarged_copy(int factor) {
    free_enlarged_copy();
    const allegro_x11::window_parts window = allegro_x11::window();
    enlarged_copy& e = state.enlarged;
    e.image = XShmCreateImage(window.display, window.visual, unsigned(window.depth), ZPixmap, nullptr, &e.segment,
                              unsigned(PICTURE_W * factor), unsigned(PICTURE_H * factor));
    if (!e.image) return false;
    e.segment.shmid = shmget(IPC_PRIVATE, std::size_t(e.image->bytes_per_line) * e.image->height,
                             IPC_CREAT | 0600);
    void* memory = e.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(e.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1) || e.image->bits_per_pixel != 32) {
        if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
        if (e.segment.shmid >= 0) shmctl(e.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(e.image);
        e = enlarged_copy{};
        return false;
    }
    e.segment.shmaddr = e.image->data = static_cast<char*>(memory);
    e.segment.readOnly = False;
    XShmAttach(window.display, &e.segment);
    XSync(window.display, False);
    // Gone for good once both sides let go of it, even if the game dies.
    shmctl(e.segment.shmid, IPC_RMID, nullptr);
    e.factor = factor;
    return true;
}

// Allegro's screen memory is written by its drawing functions on the
// game's thread without the X lock, by the library's design, while the
// enlargement reads it here, on whichever thread presents.  A frame caught
// in the middle of a drawing is presented again once the drawing is done:
// every drawing call ends in the update that presents its rectangle.  So a
// ThreadSanitizer build leaves this one read out of its race detection
// (a suppression cannot: the report may lack the reading thread's stack).
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
struct screen_memory_read {
    screen_memory_read() { __tsan_ignore_thread_begin(); }
    ~screen_memory_read() { __tsan_ignore_thread_end(); }
};
#else
struct screen_memory_read {};
#endif

// The request to show the picture is a few bytes, which Xlib keeps until
// its buffer is full or someone flushes it.  The game thread flushes
// before it sleeps; while it draws on and on (the intro's reveal), what it
// drew goes out every 10 ms, as Allegro's own thread sent it.
void send_now_and_then(Display* display) {
    using clock = std::chrono::steady_clock;
    static clock::time_point last_sent{};
    const clock::time_point now = clock::now();
    if (now - last_sent < std::chrono::milliseconds(10)) return;
    XFlush(display);
    last_sent = now;
}

}  // namespace

bool start() { return make_enlarged_copy(1); }

void stop() { free_enlarged_copy(); }

void present(int x, int y, int w, int h) {
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > PICTURE_W) w = PICTURE_W - x;
    if (y + h > PICTURE_H) h = PICTURE_H - y;
    const allegro_x11::window_parts window = allegro_x11::window();
    if (w <= 0 || h <= 0 || !state.enlarged.image || window.drawing == None) return;
    const XImage* from = window.picture;
    XImage* to = state.enlarged.image;
    const int k = state.enlarged.factor;
    {
        [[maybe_unused]] const screen_memory_read unlocked_by_design;
        picture_fit::scale_rectangle(reinterpret_cast<const std::uint32_t*>(from->data), from->bytes_per_line / 4,
                                     reinterpret_cast<std::uint32_t*>(to->data), to->bytes_per_line / 4, x, y, w,
                                     h, k);
    }
    XShmPutImage(window.display, window.drawing, window.gc, to, x * k, y * k, state.fit.left + x * k,
                 state.fit.top + y * k, unsigned(w * k), unsigned(h * k), False);
    send_now_and_then(window.display);
}

void repaint_window() {
    const picture_fit::layout& f = state.fit;
    const int right = f.left + f.width(), bottom = f.top + f.height();
    const allegro_x11::window_parts window = allegro_x11::window();
    Display* d = window.display;
    XClearArea(d, window.drawing, 0, 0, unsigned(state.window_w), unsigned(f.top), False);
    XClearArea(d, window.drawing, 0, bottom, unsigned(state.window_w), unsigned(state.window_h - bottom), False);
    XClearArea(d, window.drawing, 0, f.top, unsigned(f.left), unsigned(f.height()), False);
    XClearArea(d, window.drawing, right, f.top, unsigned(state.window_w - right), unsigned(f.height()), False);
    present(0, 0, PICTURE_W, PICTURE_H);
}

// The drawing window inside the managed one is made as large, so that all
// of it is black but the picture.
void lay_out(int w, int h) {
    if (w <= 0 || h <= 0) return;
    state.window_w = w;
    state.window_h = h;
    XMoveResizeWindow(x_display(), allegro_x11::window().drawing, 0, 0, unsigned(w), unsigned(h));
    picture_fit::layout fit = picture_fit::layout_in(w, h);
    if (fit.factor != state.enlarged.factor && !make_enlarged_copy(fit.factor)) {
        // No memory for a larger copy: the picture at its own size, centred.
        make_enlarged_copy(1);
        fit = picture_fit::layout_in(w, h, 1);
    }
    state.fit = fit;
    repaint_window();
    state.layouts++;
}

const picture_fit::layout& fit() { return state.fit; }
int window_w() { return state.window_w; }
int window_h() { return state.window_h; }
unsigned layouts_made() { return state.layouts; }

}  // namespace picture
