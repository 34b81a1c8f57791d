#!/bin/sh
# Prints 100 cards of 30 lines of text into a PDF (bench/print_cards.dz)
# against cairo's PDF surface drawing the same pages (print_cards_cairo.c:
# the same backgrounds, frames and lines, in the same font and size), both
# pinned to one processor, in turn, DZ_BENCH_REPS pairs (5 by default).
# Both sides are timed alike, from exec: the processor time (user +
# system) of the whole run that prints, less that of the same run that
# prints nothing (the engine's cards and fields made, the twin's text
# made). Neither run that prints nothing loads its drawing libraries (the
# engine opens FreeType, fontconfig and zlib when it first needs them, the
# twin opens cairo), so both figures hold that loading. The engine's
# printCommand copies the PDF into a file ("cat > file"), which the engine
# writes itself. Prints each pair's milliseconds and minor page faults of
# the printing runs, and the median ratios (ours / cairo's; the aim: at
# most 1) of the print alone and of the whole printing runs.
#   sh bench/print_cards.sh [cpu]
# The engine is built optimised first (build/release/dz); the cairo twin is
# built here and is no part of the engine.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz >/dev/null
cc -O2 -o build/release/bench/print_cards_cairo bench/print_cards_cairo.c $(pkg-config --cflags cairo)
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
CPU="${1:-2}"
REPS="${DZ_BENCH_REPS:-5}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
# Milliseconds of processor time (user + system, to the microsecond) of a
# command, and its minor page faults after a space.
cpu() {
  taskset -c "$CPU" python3 -c '
import os, sys
null = os.open(os.devnull, os.O_WRONLY)
pid = os.posix_spawnp(sys.argv[1], sys.argv[1:], os.environ,
                      file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
_, _, use = os.wait4(pid, 0)
print("%.1f %d" % ((use.ru_utime + use.ru_stime) * 1000, use.ru_minflt))' "$@"
}
for r in $(seq "$REPS"); do
  set -- $(cpu build/release/dz bench/print_cards.dz 100 "$w/dz.pdf")
  all=$1 dzfaults=$2
  set -- $(cpu build/release/dz bench/print_cards.dz 100 none)
  made=$1
  set -- $(cpu build/release/bench/print_cards_cairo 100 "$w/cairo.pdf")
  call=$1 cfaults=$2
  set -- $(cpu build/release/bench/print_cards_cairo 100 none)
  cmade=$1
  echo "dz $all ms ($dzfaults faults), $made printing nothing;" \
    "cairo $call ms ($cfaults faults), $cmade printing nothing"
  echo "$all $made $call $cmade" >>"$w/pairs"
done
python3 -c '
import sys
rows = [[float(v) for v in l.split()] for l in open(sys.argv[1])]
def median(values):
    return sorted(values)[len(values) // 2]
print("median ratio dz / cairo, the print: %.2f" %
      median([(a - m) / max(c - cm, 1) for a, m, c, cm in rows]))
print("the whole printing runs: %.2f" % median([a / c for a, m, c, cm in rows]))' "$w/pairs"
