#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# No module of the game leans on itself through others: for every file of
# src/, its module (the name without .h or .cpp) depends on each module
# whose header it includes, and tsort finds no loop in that graph.
# Usage: no_include_circles.sh <src folder>
set -eu
src=$1
pairs=$(for file in "$src"/*.h "$src"/*.cpp; do
    module=$(basename "$file" | sed 's/\.[^.]*$//')
    sed -n 's/^#include "\([^"]*\)\.h".*/\1/p' "$file" | while read -r used; do
        [ "$used" = "$module" ] || echo "$used $module"
    done
done)
if ! order=$(echo "$pairs" | tsort 2>loops.txt) || [ -s loops.txt ]; then
    echo "modules that include each other in a circle:" >&2
    cat loops.txt >&2
    exit 1
fi
echo "no circle among the $(echo "$order" | wc -l) modules linked by includes"
