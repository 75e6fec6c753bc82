#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the Debian package the build writes, one per CTest test:
#
#   check_deb.sh files     DEB EXPECTED   the file list, modes and links
#   check_deb.sh version   DEB RELEASE SOURCE
#                                         the package, its changelog, the
#                                         program and the command all have
#                                         the version git gives the clone
#                                         SOURCE (RELEASE alone without one)
#   check_deb.sh control   DEB            the control fields
#   check_deb.sh lintian   DEB            no error or warning tag
#   check_deb.sh desktop   DEB            the menu entry validates, silently
#   check_deb.sh appstream DEB            the AppStream metadata validates
#   check_deb.sh launcher  DEB            shellcheck finds nothing
set -euo pipefail

fail() {
    echo "check_deb: $*" >&2
    exit 1
}

[ "$#" -ge 2 ] || fail "usage: $0 CHECK DEB [EXPECTED | RELEASE SOURCE]"
check=$1
# DEB may be a pattern: it must name exactly one package.
mapfile -t debs < <(compgen -G "$2" || true)
[ "${#debs[@]}" -eq 1 ] || fail "want one package $2, found ${#debs[@]}: ${debs[*]}"
deb=${debs[0]}

# The package unpacked in a scratch folder, for the checks of its files.
unpacked() {
    work=$(mktemp -d)
    trap 'rm -rf -- "$work"' EXIT
    dpkg-deb -x "$deb" "$work"
}

# "mode owner/group path[ -> target]" a line, sorted, without sizes and dates.
file_list() {
    dpkg-deb -c "$deb" | awk '{
        line = $1 " " $2
        for (i = 6; i <= NF; i++) line = line " " $i
        print line
    }' | sed 's| \./| /|' | sort
}

case "$check" in
files)
    expected=$3
    if ! diff -u <(grep -v '^#' "$expected" | sort) <(file_list); then
        fail "the package's files differ from $expected (- expected, + packaged)"
    fi
    ;;
version)
    release=$3 source=$4
    expected=$release
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
        expected=$release+git$(git -C "$source" rev-list --count HEAD).$(git -C "$source" rev-parse --short HEAD)
    fi
    echo "git gives $expected"
    same() {
        [ "$2" = "$expected" ] || fail "$1 says '$2', not '$expected'"
    }
    same "the control field Version" "$(dpkg-deb -f "$deb" Version)"
    unpacked
    same "the changelog's latest entry" \
        "$(zcat "$work/usr/share/doc/quarvelin/changelog.gz" | sed -n '1s/^quarvelin (\([^)]*\)).*/\1/p')"
    same "the program's --version" "$(env -u DISPLAY "$work/usr/lib/games/quarvelin/quarvelin" --version | sed 's/^quarvelin //')"
    same "the command's --version" "$(env -u DISPLAY "$work/usr/games/quarvelin" --version | sed 's/^quarvelin //')"
    ;;
control)
    fields=$(dpkg-deb -f "$deb")
    echo "$fields"
    want() {
        grep -Eq "$1" <<<"$fields" || fail "no control line matching /$1/"
    }
    want '^Package: quarvelin$'
    want '^Version: [0-9]'
    want '^Section: games$'
    want '^Priority: optional$'
    want '^Depends: .*liballegro4\.4'
    want '^Depends: .*libc6'
    want '^Recommends: x11-utils$'
    want '^Description: hexagonal falling-block puzzle game$'
    want '^ Blocks of three stones fall into a board of 125 hexagonal cells'
    ;;
lintian)
    status=0
    output=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
    # Lintian warns on its own when run as root; that line is no tag.
    grep -v 'running with root privileges' <<<"$output" || true
    if [ "$status" -ne 0 ] || grep -Eq '^[EW]: ' <<<"$output"; then fail "lintian reports errors or warnings"; fi
    ;;
desktop)
    unpacked
    output=$(desktop-file-validate "$work"/usr/share/applications/*.desktop 2>&1)
    [ -z "$output" ] || fail "desktop-file-validate: $output"
    ;;
appstream)
    unpacked
    appstreamcli validate --no-net --pedantic "$work"/usr/share/metainfo/*.metainfo.xml
    ;;
launcher)
    unpacked
    shellcheck "$work/usr/games/quarvelin"
    ;;
*)
    fail "no check '$check'"
    ;;
esac
