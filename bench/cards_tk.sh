#!/bin/sh
# Cards full of controls beside Tk under Xvfb (bench/tkpairs.py): graphics
# made, placed and found on one card against a canvas's rectangles; ten
# snapshots of that card against ten redraws of the canvas; cards that
# each carry a field, visited with go next, against frames with an entry;
# buttons made and all deleted (from the top, then from the bottom) against
# a canvas's rectangles deleted by id.
# Prints the ratio at the full size and the growth from a tenth of it.
#   sh bench/cards_tk.sh [--reps N] [name ...]
set -e
cd "$(dirname "$0")/.."
if ! command -v Xvfb >/dev/null || ! command -v wish >/dev/null; then
  echo "skipped: needs Xvfb and wish (apt-get install xvfb tk)"; exit 0
fi
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
export DZ
reps=""
if [ "$1" = "--reps" ]; then reps="--reps $2"; shift 2; fi
[ $# -gt 0 ] || set -- card_controls card_snapshot card_fields delete_controls
exec python3 bench/tkpairs.py $reps "$@"
