#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what the game needs on a fresh Debian 12 machine (its packages,
# the program, its asset pack and its instruments: no tests) and starts it.
# The game runs in run/, which keeps your settings (allegro.cfg) and your
# game log (games.txt) between runs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh" --game

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: start the game from a graphical session (DISPLAY is not set)." >&2
    exit 1
fi

run_dir="$root/run"
mkdir -p "$run_dir"
cp "$root/build/data.dat" "$run_dir/data.dat"
cd "$run_dir"
exec "$root/build/quarvelin"
