#!/bin/sh
# Times filling (even-odd) and stroking (round caps and joins) 10,000
# random polygons and 1,000 closed paths with curves on a 1024 x 1024
# surface, anti-aliased, then 100,000 mixed shapes (half of them
# anti-aliased) and 100,000 short runs of text through the drawing context
# into a 1024 x 768 window surface, against the same scenes drawn with
# cairo, and prints the ratios (our time / cairo's; the aim: at most 1).
# Each time is the best of DZ_BENCH_REPS runs (3 by default) and counts the
# drawing alone. Both draw text in DejaVu Sans found through the tests'
# fontconfig file. With --pictures DIR both programs also write their
# pictures there. DZ_DRAWBENCH_KINDS=1 makes both print the time of each
# kind of shape on standard error; DZ_DRAWBENCH_GENERAL=1 times the
# engine without its shortcuts (the same pixels the general way).
#   sh bench/draw.sh [--pictures DIR]
# The engine side is built optimised (build/release/bench/dz_drawbench); the
# cairo twin is built here and is no part of the engine.
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz_drawbench >/dev/null
cc -O2 -o build/release/bench/draw_cairo bench/draw_cairo.c $(pkg-config --cflags --libs cairo) -lm
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
REPS="${DZ_BENCH_REPS:-3}"
ours="$PWD/build/release/bench/dz_drawbench"
twin="$PWD/build/release/bench/draw_cairo"
if [ "$1" = "--pictures" ] && [ -n "$2" ]; then
  mkdir -p "$2"
  "$ours" "$2/dz.png" "$2/dz-mixed.png" >/dev/null
  "$twin" "$2/cairo.png" "$2/cairo-mixed.png" >/dev/null
fi

# Runs both programs REPS times, one after the other, and keeps the best
# time of each measure.
for r in $(seq "$REPS"); do
  echo "dz $("$ours")"
  echo "cairo $("$twin")"
done | awk '
  { for (i = 2; i < NF; i += 2) {
      k = $1 " " $i
      if (!(k in best) || $(i + 1) < best[k]) best[k] = $(i + 1)
    } }
  END {
    printf "%-10s %10s %10s %7s\n", "", "dz ms", "cairo ms", "ratio"
    n = split("polygons curves shapes text", what, " ")
    for (j = 1; j <= n; j++) {
      w = what[j]; a = best["dz " w]; b = best["cairo " w]
      printf "%-10s %10.1f %10.1f %7.2f\n", w, a, b, a / b
      ta += a; tb += b
    }
    printf "%-10s %10.1f %10.1f %7.2f\n", "total", ta, tb, ta / tb
  }'
