#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared set-up of play.sh and test.sh: installs the Debian packages that
# are missing, then configures and builds in build/.
#
#   setup.sh             everything: the game, its asset pack and its music
#                        patch set, the tests, the benchmarks, the tools
#   setup.sh --game      what playing needs and no more: the packages of
#                        debian-packages.txt; the game, the pack and the
#                        patch set.  A tree already set up is only brought
#                        up to date, so that a start after the first takes
#                        seconds.
#   setup.sh --package   the game's Debian package, build/quarvelin_*.deb,
#                        and no more: the packages of debian-packages.txt
#                        and debian-packaging-packages.txt; a new tree
#                        without the tests, as --game makes it.
#   setup.sh --sanitize  in build-asan/ instead, with AddressSanitizer and
#                        UndefinedBehaviorSanitizer, what the tests run there
#                        need (the target sanitizer_tests)
#   setup.sh --sanitize-threads
#                        in build-tsan/ instead, with ThreadSanitizer, what
#                        the tests run there need (thread_sanitizer_tests)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build"
sanitize=OFF
sanitize_threads=OFF
package_lists=("$root/tools/debian-packages.txt" "$root/tools/debian-packaging-packages.txt"
    "$root/tools/debian-test-packages.txt")
targets=()
case "${1:-}" in
--game)
    package_lists=("$root/tools/debian-packages.txt")
    targets=(--target quarvelin asset_pack patch_set)
    ;;
--package)
    package_lists=("$root/tools/debian-packages.txt" "$root/tools/debian-packaging-packages.txt")
    targets=(--target package)
    ;;
--sanitize)
    build_dir="$root/build-asan"
    sanitize=ON
    targets=(--target sanitizer_tests)
    ;;
--sanitize-threads)
    build_dir="$root/build-tsan"
    sanitize_threads=ON
    targets=(--target thread_sanitizer_tests)
    ;;
"") ;;
*)
    echo "usage: $0 [--game | --package | --sanitize | --sanitize-threads]" >&2
    exit 2
    ;;
esac

wanted_packages() {
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "${package_lists[@]}" | grep -v '^$'
}

# One dpkg-query for all of them: it names each package it knows with its
# state, and says nothing on its standard output of one it has never seen.
missing_packages() {
    local -a wanted
    mapfile -t wanted < <(wanted_packages)
    local installed
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null |
        awk '$2 == "ii" { print $1 }' || true)
    local package
    for package in "${wanted[@]}"; do
        grep -qxF "$package" <<<"$installed" || echo "$package"
    done
}

install_missing_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install ${missing[*]}" >&2; exit 1; }
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests are part of the tree unless the game alone, or its package, is
# wanted.  A tree that play.sh set up gets them when test.sh comes; one that
# test.sh set up keeps them, and play.sh builds just the game's targets in
# it.
configure() {
    local tests=ON
    if [ "${1:-}" = "--game" ] || [ "${1:-}" = "--package" ]; then
        [ -f "$build_dir/CMakeCache.txt" ] && return 0  # the build itself configures again when it must
        tests=OFF
    fi
    cmake -S "$root" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUARVELIN_SANITIZE="$sanitize" -DQUARVELIN_SANITIZE_THREADS="$sanitize_threads" \
        -DQUARVELIN_TESTS="$tests" >/dev/null
}

# Ninja for a new tree: it finds a tree up to date in a tenth of a second,
# where make takes seconds, so the game starts at once after the first
# time.  A tree that exists keeps the generator it was made with.
generator=()
[ -f "$build_dir/CMakeCache.txt" ] || generator=(-G Ninja)

install_missing_packages
configure "${1:-}"
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
