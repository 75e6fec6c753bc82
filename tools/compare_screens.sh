#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows whether two builds of the game draw the same pictures: each game is
# walked through the same screens at each factor on a private X server, on
# a clock that starts at the same moment every run (so both tile their
# backgrounds and deal their stones alike), and the pictures of the two
# are compared pixel for pixel.  The screens: the main menu, the settings,
# the main menu again, the first help page, the main menu once more, the
# announcement of level 1, and level 1 paused as soon as it has begun.
# The pointer is parked in the window's bottom-right corner, and that
# corner is blacked out in every picture before comparing; so is the paused
# level's time counter, whose first second ends wherever the game's second
# timer happens to stand.
#
# Usage: tools/compare_screens.sh GAME_A GAME_B [FACTOR...]   (factors 1 2 4
#        unless named)
# Each game runs with the data.dat that lies beside it.  Prints a line per
# screen and factor; exits 0 if all are the same, 1 if any differ (the
# pictures of both are then kept, and their folder named), 2 if a game
# could not be walked through.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 GAME_A GAME_B [FACTOR...]" >&2
    exit 2
fi
games=("$(realpath "$1")" "$(realpath "$2")")
shift 2
factors=("$@")
[ ${#factors[@]} -gt 0 ] || factors=(1 2 4)
for game in "${games[@]}"; do
    if [ ! -x "$game" ] || [ ! -f "$(dirname "$game")/data.dat" ]; then
        echo "$game: not a game with a data.dat beside it" >&2
        exit 2
    fi
done

work=$(mktemp -d)
keep_work=""
xvfb_pid=""
game_pid=""

# faketime runs the game as its child and ends once the game has ended.
stop_game() {
    if [ -n "$game_pid" ]; then
        pkill -P "$game_pid" 2>/dev/null || kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    game_pid=""
}
stop_x_server() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=""
}
cleanup() {
    stop_game
    stop_x_server
    [ -n "$keep_work" ] || rm -rf "$work"
}
trap cleanup EXIT

# $1: the screen's size, e.g. 1280x960.
start_x_server() {
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local display=""
    read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 2; }
    exec 3<&-
    export DISPLAY=":$display"
}

# $1: the game, $2: the factor.  The game runs under faketime, as a child of
# this shell (not of a subshell), so that its process id is the game's.
start_game() {
    rm -rf "${work:?}/run" "${work:?}/home"
    mkdir -p "$work/run" "$work/home"
    cp "$(dirname "$1")/data.dat" "$work/run/"
    printf 'pcm.!default { type file; slave.pcm "null"; file "%s/audio.raw"; format "raw" }\n' \
        "$work" >"$work/home/.asoundrc"
    # Allegro's timers keep the real monotonic clock.
    cd "$work/run"
    HOME="$work/home" faketime --exclude-monotonic -f "@2026-01-01 00:00:00" \
        "$1" --scale "$2" >/dev/null 2>&1 &
    game_pid=$!
    cd - >/dev/null
    for _ in $(seq 150); do
        window=$(xdotool search --name '^Quarvelin' 2>/dev/null | head -1) && [ -n "$window" ] && return
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "$1: the game's window did not appear" >&2
    exit 2
}

factor=1
at() { echo "$(($1 * factor + factor / 2)) $(($2 * factor + factor / 2))"; }
key() { xdotool key --window "$window" "$@" 2>/dev/null; }
# The pointer's tip at the picture's (630, 470): its arrow lies in the
# corner that is blacked out.
# shellcheck disable=SC2046 # at gives two words on purpose
park() { xdotool mousemove --window "$window" $(at 630 470) 2>/dev/null; }
# shellcheck disable=SC2046
click() {
    xdotool mousemove --window "$window" $(at "$1" "$2") mousedown 1 sleep 0.15 mouseup 1 sleep 0.1 2>/dev/null
    park
}
shoot() { import -window root "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Saves the shot `$1` as `$2` with the pointer's corner blacked out, and
# the rectangles that follow ("x y w h" in the picture's pixels).
save_picture() {
    local shot="$1" saved="$2" draw=() rectangle x y w h
    shift 2
    for rectangle in "629 469 11 11" "$@"; do
        read -r x y w h <<<"$rectangle"
        draw+=(-draw "rectangle $((x * factor)),$((y * factor)) $(((x + w) * factor - 1)),$(((y + h) * factor - 1))")
    done
    convert "$shot" -fill black "${draw[@]}" "$saved"
}

# Waits until the screen has settled on a picture other than `$1` (the
# screen before the step; "" for any): `$3` shots in a row the same, 0.3 s
# apart, and saves it as `$2` (save_picture: the rectangles after `$3` are
# blacked out too).
settle() {
    local before="$1" saved="$2" quiet="$3" same=1 deadline=$((SECONDS + 60))
    shift 3
    shoot "$work/last.png"
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.3
        shoot "$work/now.png"
        if [ "$(differing_pixels "$work/last.png" "$work/now.png")" = 0 ] &&
            { [ -z "$before" ] || [ "$(differing_pixels "$before" "$work/now.png")" != 0 ]; }; then
            same=$((same + 1))
        else
            same=1
        fi
        mv "$work/now.png" "$work/last.png"
        if [ $same -ge "$quiet" ]; then
            save_picture "$work/last.png" "$saved" "$@"
            cp "$work/last.png" "$work/screen.png"
            return
        fi
    done
    echo "the screen did not settle on a new picture for $saved (last seen: $work/last.png)" >&2
    keep_work=yes
    exit 2
}

screens=(menu settings menu-after-settings help menu-after-help announcement level-paused)

# $1: the game, $2: the folder its pictures go to.
walk_through() {
    local out="$2"
    mkdir -p "$out"
    start_game "$1" "$factor"
    rm -f "$work/screen.png"
    # The intro's last picture waits for a key; its pauses on the way are
    # shorter than 2 s.
    settle "" "$out/intro.png" 8
    key space
    park
    settle "$work/screen.png" "$out/menu.png" 3
    click 320 206                             # Settings
    settle "$work/screen.png" "$out/settings.png" 3
    key Escape
    settle "$work/screen.png" "$out/menu-after-settings.png" 3
    click 320 262                             # Help
    settle "$work/screen.png" "$out/help.png" 3
    click 320 460                             # back to the main menu
    settle "$work/screen.png" "$out/menu-after-help.png" 3
    click 320 150                             # Play
    settle "$work/screen.png" "$out/announcement.png" 3
    key Return
    sleep 0.2                                 # the level begun: a key pressed earlier is cleared
    key p
    settle "$work/screen.png" "$out/level-paused.png" 3 "448 203 91 46"
    stop_game
}

differ=0
for factor in "${factors[@]}"; do
    start_x_server "$((640 * factor))x$((480 * factor))"
    walk_through "${games[0]}" "$work/$factor/a"
    walk_through "${games[1]}" "$work/$factor/b"
    stop_x_server
    for screen in "${screens[@]}"; do
        pixels=$(differing_pixels "$work/$factor/a/$screen.png" "$work/$factor/b/$screen.png")
        if [ "$pixels" = 0 ]; then
            echo "factor $factor, $screen: the same"
        else
            echo "factor $factor, $screen: $pixels pixels differ"
            differ=1
        fi
    done
done
if [ $differ -ne 0 ]; then
    keep_work=yes
    echo "The pictures are in $work/<factor>/{a,b}/"
    exit 1
fi
