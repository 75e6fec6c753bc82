#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on a fresh Debian 12 machine and runs every test: unit
# tests, asset pack and sound tests, the window tests, which start their own
# private X servers (Xvfb), and one whole run of the game under valgrind.
# Then builds a second tree, build-asan/, with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs there the unit, display and fuzz tests
# and one whole run of the game, and a third, build-tsan/, with
# ThreadSanitizer, where the window tests of the picture layer, the signals
# and the lost display run.  Arguments go to every ctest run.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failed=()

# What the tests need root's power for (a user made for a test, a small
# disk mounted, a file only root may read) they do through `sudo -n`, which
# never asks for a password.  So a user is asked here, once, when sudo wants
# a password, and sudo is kept from forgetting it until the tests end.
keep_sudo_ready() {
    [ "$(id -u)" -eq 0 ] && return 0
    command -v sudo >/dev/null || { echo "The tests need root, or sudo (see the README)" >&2; exit 1; }
    sudo -v || { echo "The tests need root, or sudo (see the README)" >&2; exit 1; }
    while sleep 60; do sudo -n -v 2>/dev/null || break; done &
    sudo_keeper=$!
    trap 'kill "$sudo_keeper" 2>/dev/null' EXIT
}
keep_sudo_ready

# Builds a tree with tools/setup.sh (its arguments), then runs its tests
# (the remaining arguments); a failure of either is noted in `failed`.
build_and_test() {
    local name=$1 dir=$2 setup_argument=$3
    shift 3
    echo "=== $name: building $dir/"
    if ! "$root/tools/setup.sh" ${setup_argument:+"$setup_argument"}; then
        failed+=("$name: the build")
        return
    fi
    echo "=== $name: testing in $dir/"
    (cd "$root/$dir" && ctest --output-on-failure -j "$(nproc)" "$@") || failed+=("$name: tests")
}

build_and_test "normal build" build "" "$@"
build_and_test "sanitizer build" build-asan --sanitize -L 'unit|display|fuzz|whole' "$@"
# The crash signals' tests stay out: ThreadSanitizer's report is their
# default action there.  So do those of another build of the library
# (OtherLibraryBuild, OtherLibraryThread): the lookup they preload stands
# in front of the sanitizer's own.
thread_tests='AutomaticScale|SavedScale|Enlarged|Fullscreen|PlainWindow|WindowManager|TwoMonitors|SessionEnd|Gamepad'
build_and_test "thread sanitizer build" build-tsan --sanitize-threads -L window -R "$thread_tests" "$@"

if [ "${#failed[@]}" -eq 0 ]; then
    echo "All tests passed (build/, build-asan/ and build-tsan/)."
else
    echo "Some tests FAILED (see above): ${failed[*]}" >&2
    exit 1
fi
