#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared set-up of play.sh and test.sh: installs the Debian packages that
# are missing, then configures and builds the game, its asset pack and its
# music patch set in build/.  With --sanitize it builds in build-asan/
# instead, with AddressSanitizer and UndefinedBehaviorSanitizer, what the
# tests run there need (the target sanitizer_tests).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build"
sanitize=OFF
targets=()
if [ "${1:-}" = "--sanitize" ]; then
    build_dir="$root/build-asan"
    sanitize=ON
    targets=(--target sanitizer_tests)
fi

wanted_packages() {
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$root/tools/debian-packages.txt" | grep -v '^$'
}

missing_packages() {
    local package
    while read -r package; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$package"
    done < <(wanted_packages)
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

build_game() {
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVELIN_SANITIZE="$sanitize" >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
}

install_missing_packages
build_game
