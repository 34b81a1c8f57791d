#!/bin/sh
# Prints 100 cards of 30 lines of text into a PDF (bench/print_cards.dz)
# against cairo's PDF surface drawing the same lines (print_cards_cairo.c),
# both pinned to one processor, in turn, DZ_BENCH_REPS pairs (5 by
# default). The engine's print is timed as the processor time of the whole
# script less that of the same script that prints nothing (its cards and
# fields made alike; the wall time of the print also waits for the
# printCommand's shell); cairo's as its own processor time of the drawing.
# The engine's time holds the printCommand's two processes (sh and cat),
# which cairo's has no counterpart of: they are timed alone too (the same
# command copying the same PDF). Prints each pair's milliseconds and the
# median ratios (ours / cairo's, with and without the command; the aim: at
# most 1).
#   sh bench/print_cards.sh [cpu]
# The engine is built optimised first (build/release/dz); the cairo twin is
# built here and is no part of the engine.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz >/dev/null
cc -O2 -o build/release/bench/print_cards_cairo bench/print_cards_cairo.c $(pkg-config --cflags --libs cairo)
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
CPU="${1:-2}"
REPS="${DZ_BENCH_REPS:-5}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
# Milliseconds of processor time (user + system) of a command.
cpu() {
  /usr/bin/time -f "%U %S" -o "$w/time" taskset -c "$CPU" "$@" >/dev/null
  awk '{ printf "%.0f", ($1 + $2) * 1000 }' "$w/time"
}
for r in $(seq "$REPS"); do
  all=$(cpu build/release/dz bench/print_cards.dz 100 "$w/dz.pdf")
  made=$(cpu build/release/dz bench/print_cards.dz 100 none)
  a=$((all - made))
  s=$(cpu sh -c "cat < '$w/dz.pdf' > '$w/copy.pdf'")
  b=$(taskset -c "$CPU" build/release/bench/print_cards_cairo 100 "$w/cairo.pdf")
  echo "dz $a ms (its printCommand $s ms)  cairo $b ms"
  echo "$a $s $b" >>"$w/pairs"
done
python3 -c '
import sys
rows = [[float(v) for v in l.split()] for l in open(sys.argv[1])]
def median(values):
    return sorted(values)[len(values) // 2]
print("median ratio dz / cairo: %.2f" % median([a / b for a, s, b in rows]))
print("without the printCommand: %.2f" % median([(a - s) / b for a, s, b in rows]))' "$w/pairs"
