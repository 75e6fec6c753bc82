#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every test: unit
# tests, asset pack and sound tests, and the window tests, which start their
# own private X servers (Xvfb).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh"

cd "$root/build"
if ctest --output-on-failure -j "$(nproc)" "$@"; then
    echo "All tests passed."
else
    echo "Some tests FAILED (see above)." >&2
    exit 1
fi
