// SPDX-License-Identifier: GPL-3.0-or-later
// ThreadSanitizer's run-time options in a QUARVELIN_SANITIZE_THREADS build,
// linked into every program.  The runtime calls this before main and reads
// TSAN_OPTIONS after it, so the environment can still override any of them
// for one run.

// The first report ends the program with an error, so that a test that runs
// it fails; only races inside Allegro's own code are suppressed, and the
// file says why each is harmless.
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" QUARVELIN_TSAN_SUPPRESSIONS;
}
