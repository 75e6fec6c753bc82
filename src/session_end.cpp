// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_end.h"

#include "background.h"
#include "wakeup.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace session_end {
namespace {

constexpr unsigned DEADLINE_SECONDS = 2;
// A save the disk is slow to take (a sync behind other programs' writes)
// is let finish, for this many seconds more at most.
constexpr int SECONDS_MORE_FOR_A_SAVE = 8;
// Always the game's: Allegro replaces the handlers of SIGTERM, SIGINT and
// SIGQUIT with its own, which shut the library down inside the signal, and
// these are the signals that end a session.
constexpr int SIGNALS_ALWAYS_CAUGHT[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The other signals whose default ends a process.  Where something before
// the game gave one a handler of its own or ignores it (a profiler, a
// parent), it stays so.  SIGALRM, the deadline's too, is always caught
// (see on_alarm).
constexpr int SIGNALS_THAT_END_TOO[] = {SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT, SIGPWR, SIGXCPU};
// Signals of a crash: Allegro's handlers shut the library down inside them,
// which crashes again; the handlers from before it started (the default
// action, which leaves a core where the system keeps cores, or a
// sanitizer's report) are put back.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction crash_actions_before[std::size(CRASH_SIGNALS)];

// Shared between the signal handlers, Allegro's timer thread and the game.
std::atomic<int> caught{0};  // the first ending signal
std::atomic<long long> first_signal_ms{0};
std::atomic<bool> all_saved{false};
std::atomic<int> seconds_more_left{SECONDS_MORE_FOR_A_SAVE};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "read and written by signal handlers");

std::atomic<bool> handed_on{false};
void (*close_button_action)() = nullptr;
void (*save_hook)() = nullptr;
void (*tidy_hook)() = nullptr;
bool (*saving_hook)() = nullptr;

// A fixed text on the error output, from a signal handler.
void say(const char* text, std::size_t length) {
    const ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
}
template <std::size_t N>
void say(const char (&text)[N]) {
    say(text, N - 1);
}

// The line a game ended by `number` ends with, made without allocating or
// locking, so that a signal handler can say it as well as the game.
struct ending_line {
    char text[160];
    std::size_t length = 0;

    void add(const char* part) {
        for (; *part && length + 1 < sizeof text; part++) text[length++] = *part;
    }
    void add_number(int n) {
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && count < 11);
        while (count > 0 && length + 1 < sizeof text) text[length++] = digits[--count];
    }
};

ending_line line_for_signal(int number) {
    ending_line line;
    line.add("quarvelin: ended by signal ");
    line.add_number(number);
    line.add(" (");
    const char* description = sigdescr_np(number);  // a table lookup
    line.add(description ? description : "unknown signal");
    line.add("), as by the window's close button\n");
    return line;
}

[[noreturn]] void end_at_once() {
    if (tidy_hook) tidy_hook();
    _exit(128 + caught.load());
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

void on_ending_signal(int number) {
    if (caught.load() != 0) {
        if (now_ms() - first_signal_ms.load() < SAME_REQUEST_MS) return;
        say("quarvelin: a second signal: the game ends at once\n");
        end_at_once();
    }
    first_signal_ms.store(now_ms());
    caught.store(number);
    alarm(DEADLINE_SECONDS);
    background::kick();  // which hands the signal on (see pass_signals_to)
    wakeup::ring();
}

// Once the record is closed and the settings are written, what is left of
// the shutdown is tidying: the game ends as the signal asked, in its own
// words.  A save under way is let finish first.
void on_deadline(int) {
    if (all_saved.load()) {
        const ending_line line = line_for_signal(caught.load());
        say(line.text, line.length);
        _exit(128 + caught.load());
    }
    if (saving_hook && saving_hook() && seconds_more_left.fetch_sub(1) > 0) {
        alarm(1);
        return;
    }
    say("quarvelin: the game did not end within 2 seconds of the signal: it ends at once\n");
    end_at_once();
}

// SIGALRM is the deadline's only when the kernel sent it for the alarm the
// first signal set (si_code SI_KERNEL, which no other process can send);
// one sent from outside is a signal like the others.
void on_alarm(int number, siginfo_t* info, void*) {
    if (info && info->si_code == SI_KERNEL && caught.load() != 0)
        on_deadline(number);
    else
        on_ending_signal(number);
}

// The handlers run one at a time: each blocks every ending signal.
sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : SIGNALS_ALWAYS_CAUGHT) sigaddset(&set, number);
    for (int number : SIGNALS_THAT_END_TOO) sigaddset(&set, number);
    sigaddset(&set, SIGALRM);
    return set;
}

void install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = ending_signals();
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

void install_alarm_handler() {
    struct sigaction action {};
    action.sa_sigaction = on_alarm;
    action.sa_mask = ending_signals();
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(SIGALRM, &action, nullptr);
}

bool left_as_default(int number) {
    struct sigaction now {};
    return sigaction(number, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// On the background thread after the pass a signal asked for, or on
// Allegro's timer thread every few milliseconds.
void hand_on_a_caught_signal() {
    if (caught.load() != 0 && close_button_action && !handed_on.exchange(true)) close_button_action();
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

void note_crash_handlers() {
    for (std::size_t i = 0; i < std::size(CRASH_SIGNALS); i++)
        sigaction(CRASH_SIGNALS[i], nullptr, &crash_actions_before[i]);
}

void catch_signals() {
    for (std::size_t i = 0; i < std::size(CRASH_SIGNALS); i++)
        sigaction(CRASH_SIGNALS[i], &crash_actions_before[i], nullptr);
    for (int number : SIGNALS_THAT_END_TOO)
        if (left_as_default(number)) install(number, on_ending_signal);
    for (int number : SIGNALS_ALWAYS_CAUGHT) install(number, on_ending_signal);
    install_alarm_handler();
    install(SIGPIPE, SIG_IGN);
}

void pass_signals_to(void (*close_button)()) {
    close_button_action = close_button;
    if (background::running()) return background::after_each_x_pass(hand_on_a_caught_signal);
    LOCK_FUNCTION(hand_on_a_caught_signal);
    install_int(hand_on_a_caught_signal, 5);
}

int ending_signal() { return caught.load(); }

void everything_saved() { all_saved.store(true); }

int final_status(int status) {
    const int number = caught.load();
    if (number == 0) return status;
    const ending_line line = line_for_signal(number);
    say(line.text, line.length);
    return 128 + number;
}

void when_ending_at_once(void (*save_everything)(), void (*tidy_away)(), bool (*saving)()) {
    save_hook = save_everything;
    tidy_hook = tidy_away;
    saving_hook = saving;
}

void watch_the_display() { XSetIOErrorHandler(on_lost_display); }

}  // namespace session_end
