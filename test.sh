#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on a fresh Debian 12 machine and runs every test: unit
# tests, asset pack and sound tests, the window tests, which start their own
# private X servers (Xvfb), and one whole run of the game under valgrind.
# Then builds a second tree, build-asan/, with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs there the unit, display and fuzz tests
# and one whole run of the game.  Arguments go to both ctest runs.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failed=()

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

if [ "${#failed[@]}" -eq 0 ]; then
    echo "All tests passed (build/ and build-asan/)."
else
    echo "Some tests FAILED (see above): ${failed[*]}" >&2
    exit 1
fi
