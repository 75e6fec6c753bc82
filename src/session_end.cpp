// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_end.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace session_end {
namespace {

constexpr unsigned DEADLINE_SECONDS = 2;
constexpr int SIGNALS_THAT_END[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t caught = 0;  // the first ending signal
std::atomic<bool> handed_on{false};
void (*close_button_action)() = nullptr;
void (*save_hook)() = nullptr;
void (*tidy_hook)() = nullptr;

// A fixed text on the error output, from a signal handler.
template <std::size_t N>
void say(const char (&text)[N]) {
    const ssize_t ignored = write(STDERR_FILENO, text, N - 1);
    (void)ignored;
}

[[noreturn]] void end_at_once() {
    if (tidy_hook) tidy_hook();
    _exit(128 + caught);
}

// Milliseconds on the monotonic clock, from a signal handler.
long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// One request to end often comes as two signals at once: at logout
// systemd sends SIGTERM and SIGHUP together, and a signal sent to a process
// group reaches the game through its launcher as well.  Only a signal that
// comes later than this is a second request.
constexpr long long SAME_REQUEST_MS = 250;
volatile long long first_signal_ms = 0;

void on_ending_signal(int number) {
    if (caught != 0) {
        if (now_ms() - first_signal_ms < SAME_REQUEST_MS) return;
        say("quarvelin: a second signal: the game ends at once\n");
        end_at_once();
    }
    first_signal_ms = now_ms();
    caught = number;
    alarm(DEADLINE_SECONDS);
}

void on_deadline(int) {
    say("quarvelin: the game did not end within 2 seconds of the signal: it ends at once\n");
    end_at_once();
}

void install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

// On Allegro's timer thread, every few milliseconds.
void hand_on_a_caught_signal() {
    if (caught != 0 && close_button_action && !handed_on.exchange(true)) close_button_action();
}
END_OF_FUNCTION(hand_on_a_caught_signal)

// Xlib calls this on the thread that found the connection gone, and ends
// the process itself if it returns: so it never returns.  Any other thread
// that finds the connection gone meanwhile waits here for the end.
int on_lost_display(Display* display) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) pause();
    if (save_hook) save_hook();
    // The X library closes the connection itself when it cannot get memory.
    if (xcb_connection_has_error(XGetXCBConnection(display)) == XCB_CONN_CLOSED_MEM_INSUFFICIENT) {
        std::fputs("quarvelin: not enough memory to go on talking to the X display; the game ends\n", stderr);
        _exit(EXIT_NO_MEMORY);
    }
    std::fputs("quarvelin: the connection to the X display was lost; the game ends\n", stderr);
    _exit(EXIT_DISPLAY_LOST);
}

}  // namespace

void catch_signals() {
    for (int number : SIGNALS_THAT_END) install(number, on_ending_signal);
    install(SIGALRM, on_deadline);
    install(SIGPIPE, SIG_IGN);
}

void pass_signals_to(void (*close_button)()) {
    close_button_action = close_button;
    LOCK_FUNCTION(hand_on_a_caught_signal);
    install_int(hand_on_a_caught_signal, 5);
}

int ending_signal() { return caught; }

int final_status(int status) {
    if (caught == 0) return status;
    std::fprintf(stderr, "quarvelin: ended by signal %d (%s), as by the window's close button\n",
                 static_cast<int>(caught), strsignal(caught));
    return 128 + caught;
}

void when_ending_at_once(void (*save_everything)(), void (*tidy_away)()) {
    save_hook = save_everything;
    tidy_hook = tidy_away;
}

void watch_the_display() { XSetIOErrorHandler(on_lost_display); }

}  // namespace session_end
