#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds patches.dat, the instrument set of Allegro's software MIDI driver,
# from Debian's freepats, keeping only the instruments that the given MIDI
# files use.  The game looks for it beside its executable.
#
#   tools/make-patches.sh OUTPUT.dat MUSIC.mid...
#
# pat2dat reads Gravis patch lists, not TiMidity configurations, so the
# freepats configuration is rewritten first: programs counted from 1 instead
# of 0, and the drum kit as a multipatch on programs 129-256 keyed by note.
set -euo pipefail

FREEPATS_CFG=${FREEPATS_CFG:-/etc/timidity/freepats.cfg}

fail() {
    echo "make-patches: $*" >&2
    exit 1
}

[ "$#" -ge 2 ] || fail "usage: $0 OUTPUT.dat MUSIC.mid..."
command -v pat2dat >/dev/null || fail "pat2dat not found (Debian package liballegro4-dev)"
[ -r "$FREEPATS_CFG" ] || fail "$FREEPATS_CFG not found (Debian package freepats)"

output=$(realpath -m -- "$1")
shift
tunes=()
for tune in "$@"; do
    [ -r "$tune" ] || fail "no MIDI file '$tune'"
    tunes+=("$(realpath -- "$tune")")
done

patch_dir=$(awk '$1 == "dir" { print $2; exit }' "$FREEPATS_CFG")
[ -d "$patch_dir" ] || fail "the patch folder '$patch_dir' named in $FREEPATS_CFG is missing"

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# Patch paths in the list are relative to the list's own folder.
for folder in "$patch_dir"/*/; do
    ln -s -- "${folder%/}" "$work/$(basename -- "$folder")"
done

awk '
    $1 == "bank"    { section = ($2 == 0) ? "tones" : ""; next }
    $1 == "drumset" { section = ($2 == 0) ? "drums" : ""; next }
    $1 ~ /^[0-9]+$/ && section == "tones" { tone[$1 + 1] = $2 }
    $1 ~ /^[0-9]+$/ && section == "drums" { drum[$1] = $2 }
    END {
        for (program = 1; program <= 128; program++)
            if (program in tone) print program, tone[program]
        print "129-256 begin_multipatch default blank"
        for (key = 0; key < 128; key++)
            if (key in drum) print key, drum[key]
        print "end_multipatch"
    }
' "$FREEPATS_CFG" >"$work/default.cfg"

grep -q '^1 ' "$work/default.cfg" || fail "no instruments read from $FREEPATS_CFG"

(cd "$work" && pat2dat -o patches.dat default.cfg "${tunes[@]}") >"$work/pat2dat.log" 2>&1 ||
    { cat "$work/pat2dat.log" >&2; fail "pat2dat failed"; }
[ -s "$work/patches.dat" ] || { cat "$work/pat2dat.log" >&2; fail "pat2dat wrote no patch set"; }
# A missing instrument would play as silence: refuse the set instead.
if grep -i "can't find" "$work/pat2dat.log" >&2; then
    fail "freepats lacks instruments that the music uses"
fi

mkdir -p -- "$(dirname -- "$output")"
mv -f -- "$work/patches.dat" "$output"
