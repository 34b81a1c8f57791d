#!/bin/sh
# Redraw once per wait: 10,000 property sets on a card with 200 groups,
# with the stack open in a window (each set marks a rectangle dirty; the
# display draws the dirty area when the engine waits) against the same
# sets on a closed stack (nothing to redraw). Prints both times and the
# number of redraws of the window (the first drawing and one after the
# sets: 2, however many sets there were).
#   sh bench/redraw.sh
# The engine is built optimised first (build/release/dz); DZ overrides it.
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
"$DZ" bench/redraw.dz plain
DZSNAPSHOTS="$w" "$DZ" bench/redraw.dz redraw
echo "redraws $(ls "$w" | wc -l)"
