#!/bin/sh
# The field workloads (bench/field_edits.dz) beside Tk's text widget
# (bench/field_edits_tk.tcl in wish, under a private Xvfb display): a shown
# field of lines read by random line, lines replaced, styles set, lines
# appended, lines deleted, every line restyled, styles set after a sort
# and in a scrolled field, lines typed, chars and words deleted within
# lines. Each workload runs at a tenth of the size and at the size
# (100,000 lines, or $1), engine and Tk in turn, DZ_BENCH_REPS pairs (5 by
# default). Prints per workload the median milliseconds of both at both
# sizes, the median of the pairs' ratios (engine / Tk; below 1 the engine
# is faster) and the growth from the tenth to the size (10x the work:
# linear work grows 10x).
#   sh bench/field_edits.sh [lines] [workload ...]
# The engine is built optimised first (build/release/dz); DZ overrides it.
# The times are measured inside the scripts (start-up and building the
# text are not in them). Tk works out the heights of lines it does not
# show later, after the redraw that ends its timing, where the engine's
# script ends by reading the formatted height of the whole text; with
# DZ_BENCH_TK_MEASURE=1 Tk's twin ends by counting the pixels of its whole
# text (count -update -ypixels), the same work, and the engine's style and
# restyle read its formatted height too (without, neither lays out the
# restyled lines it does not show). Both lay the whole text out before the clock
# starts.
TKMEASURE=""
[ -n "$DZ_BENCH_TK_MEASURE" ] && TKMEASURE=measure
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target dz >/dev/null
  DZ="$PWD/build/release/dz"
fi
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
N="${1:-100000}"
[ $# -gt 0 ] && shift
MODES="${*:-read replace style append delete restyle sortstyle scrollstyle type delchar delword}"
REPS="${DZ_BENCH_REPS:-5}"
tk=""
if command -v Xvfb >/dev/null && command -v wish >/dev/null; then
  # a display number of Xvfb's own choosing: two runs in a row (or beside
  # another bench) do not meet on one
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberfile" \
    >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; rm -f "$numberfile"' EXIT
  while [ ! -s "$numberfile" ] && kill -0 "$xvfb" 2>/dev/null; do
    sleep 0.1
  done
  display=":$(cat "$numberfile")"
  tk=1
else
  echo "tk: skipped (needs Xvfb and wish: apt-get install xvfb tk)"
fi
printf "%-8s %10s %10s %10s %10s %8s %9s %9s\n" workload "dz 1x" "dz 10x" \
  "tk 1x" "tk 10x" "dz/tk" "dz grows" "tk grows"
for mode in $MODES; do
  runs=""
  for size in $((N / 10)) "$N"; do
    for r in $(seq "$REPS"); do
      d=$("$DZ" bench/field_edits.dz "$mode" "$size" $TKMEASURE |
        awk '{print $3}')
      t=-1
      if [ -n "$tk" ]; then
        t=$(DISPLAY="$display" wish bench/field_edits_tk.tcl "$mode" "$size" \
          $TKMEASURE |
          awk '{print $3}')
      fi
      runs="$runs$size $d $t
"
    done
  done
  printf "%s" "$runs" | awk -v mode="$mode" -v big="$N" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) {
          t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    NF == 3 {
      if ($1 == big) { nb++; db[nb] = $2; tb[nb] = $3; rb[nb] = ($2 + 0.01) / ($3 + 0.01) }
      else { ns++; ds[ns] = $2; ts[ns] = $3 }
    }
    END {
      d1 = median(ds, ns); d10 = median(db, nb)
      t1 = median(ts, ns); t10 = median(tb, nb)
      printf "%-8s %10.1f %10.1f %10.1f %10.1f %8.2f %8.1fx %8.1fx\n", mode, d1,
             d10, t1, t10, median(rb, nb), d10 / (d1 > 0 ? d1 : 0.01),
             t10 / (t1 > 0 ? t1 : 0.01)
    }'
done
