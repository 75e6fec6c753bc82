#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game names none of the symbols Allegro declares in its private
# headers (aintern.h, aintunix.h, xalleg.h) in its dynamic symbol table,
# neither as an undefined name nor as a data name copied into the program:
# they are looked up when it runs, so that a build of the library without
# one of them still starts the game.
# Usage: no_private_names.sh <game> <folder of Allegro's headers>
set -eu
game=$1
headers=$2
for header in allegro/internal/aintern.h allegro/platform/aintunix.h xalleg.h; do
    [ -r "$headers/$header" ] || { echo "no $headers/$header" >&2; exit 1; }
    grep -ohE 'AL_(VAR|FUNC|FUNCPTR|ARRAY)[[:space:]]*\([^,]+,[[:space:]]*[A-Za-z_0-9]+' "$headers/$header" |
        sed -E 's/.*,[[:space:]]*//'
done >private.txt
echo _xwin >>private.txt  # the record, declared with its type
sort -u -o private.txt private.txt
nm -D "$game" | awk '{ print $NF }' | sed 's/@.*//' | sort -u >named.txt
named=$(comm -12 private.txt named.txt)
if [ -n "$named" ]; then
    echo "the game names private symbols of Allegro:" >&2
    echo "$named" >&2
    exit 1
fi
echo "none of Allegro's $(wc -l <private.txt) private names among the game's $(wc -l <named.txt) dynamic symbols"
