#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the game for a minute under a private X server and saves pictures
# of its screens into docs/: the intro's last picture, the main menu, the
# settings, two help pages, a level in play, the level paused and a message
# box; then, on a 1920x1080 screen, the main menu in the window twice the
# size that the game chooses there, and a level on the whole screen.  The game runs on a clock that starts at the same moment on every
# run, so it tiles its backgrounds and buttons at the same offsets and deals
# the same stones: two runs give the same pictures but for the seconds the
# time counter shows, which follow the script's pace.
# Usage: tools/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
out_dir="$root/docs"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
    if [ -n "$game_pid" ]; then pkill -P "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# $1: the screen's size, e.g. 640x480.
start_x_server() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local display=""
    read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$display"
}

# The game's arguments follow.
start_game() {
    rm -rf "$work/run"
    mkdir -p "$work/run" "$work/home"
    cp "$build_dir/data.dat" "$work/run/"
    printf 'pcm.!default { type file; slave.pcm "null"; file "%s/audio.raw"; format "raw" }\n' \
        "$work" >"$work/home/.asoundrc"
    # Allegro's timers keep the real monotonic clock.
    (cd "$work/run" && HOME="$work/home" exec faketime --exclude-monotonic -f "@2026-01-01 00:00:00" \
        "$build_dir/quarvelin" "$@") >/dev/null 2>&1 &
    game_pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Quarvelin 0.5$' 2>/dev/null | head -1) && [ -n "$window" ] && return
        sleep 0.2
    done
    echo "The game's window did not appear" >&2
    exit 1
}

# Where the window shows the picture: enlarged `factor` times, its corner
# at (left, top).  Clicks and the parked pointer name picture pixels.
factor=1
left=0
top=0
in_window() { echo "$((left + $1 * factor + factor / 2)) $((top + $2 * factor + factor / 2))"; }

key() { xdotool key --window "$window" "$1" 2>/dev/null; sleep "${2:-1}"; }
# The pointer on the picture's last pixel, where the window's edges cut off
# all of its arrow but the tip.
# shellcheck disable=SC2046 # in_window gives two words on purpose
park() { xdotool mousemove --window "$window" $(in_window 639 479) 2>/dev/null; sleep "${1:-1}"; }
# A click, then the pointer parked.
# shellcheck disable=SC2046
click() {
    xdotool mousemove --window "$window" $(in_window "$1" "$2") mousedown 1 sleep 0.15 mouseup 1 sleep 0.1 2>/dev/null
    park "${3:-1}"
}
# $2: the part of the screen, WIDTHxHEIGHT (the window's at the corner).
shoot() { /usr/bin/import -window root -crop "${2:-640x480}+0+0" "$out_dir/$1.png"; }
# The game's window alone, wherever it was put.
shoot_window() { /usr/bin/import -window "$window" "$out_dir/$1.png"; }

mkdir -p "$out_dir"
start_x_server 640x480
start_game --scale 1
sleep 8               # the intro runs to its last picture and waits
shoot intro
key space 1.5
park 0.5              # the game put the pointer in the middle of its window
shoot menu
click 320 206 1.5     # Settings
shoot settings
key Escape 1
click 320 262 1.5     # Help
click 360 460 1       # page 2
click 360 460 1       # page 3
shoot help
click 360 460 1       # page 4
click 360 460 1       # page 5
click 360 460 1       # page 6: the credits
shoot credits
click 320 460 1       # Return
click 320 150 1.5     # Play: the announcement of level 1
shoot message-box
key Return 1
for k in j k m l l m k m; do key "$k" 0.9; done
shoot level
key p 1
shoot paused
key Return 1
key Escape 1.5
key Return 1
key Escape 2 || true  # the game quits, and its window may go before xdotool is done

# A desktop of 1920x1080: the game chooses a window twice the size, and
# opens it in the middle of the screen.
start_x_server 1920x1080
start_game
factor=2
sleep 8
key space 1.5
park 0.5
shoot_window window-2x
key F11 1.5           # the whole screen: the picture twice the size, centred
left=320
top=60
park 0.5
click 320 150 1.5     # Play
key Return 1
for k in j k m l l m k m; do key "$k" 0.9; done
shoot fullscreen 1920x1080
key Escape 1.5
key Return 1
key Escape 2 || true
echo "Saved:" "$out_dir"/*.png
