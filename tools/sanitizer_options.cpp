// SPDX-License-Identifier: GPL-3.0-or-later
// The sanitizers' run-time options in a QUARVELIN_SANITIZE build, linked
// into every program.  The sanitizer runtimes call these before main and
// read ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS after them, so the
// environment can still override any of them for one run.

// Leaks are looked for at exit, and the first report of any kind ends the
// program with an error, so that a test that runs it fails.  Allegro, ALSA
// and Xlib are built without frame pointers: only the slow unwinder gives
// a leak's whole stack, which the suppressions need to tell a leak of the
// library from one of the game's own.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:"
           "fast_unwind_on_malloc=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Only what Allegro, Xlib, ALSA and the C runtime leak is suppressed; each
// entry of the file says why.
extern "C" const char* __lsan_default_options() { return "suppressions=" QUARVELIN_LSAN_SUPPRESSIONS; }
