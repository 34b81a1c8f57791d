#!/bin/sh
# A field of 100,000 lines against a variable (bench/field_lines.dz): put
# the text, scroll to the end, read line 90,000 ten times. The field and the
# variable run in turn, DZ_BENCH_REPS pairs (7 by default), at a tenth of
# the size too (so a path that grows faster than the text shows). Prints
# each run, then the median of each part and the median of the pairs'
# ratios of the field's total time to the variable's: one pair's ratio
# moves with the machine's load, their median much less.
#   sh bench/field_lines.sh [lines]
# The engine is built optimised first (build/release/dz); DZ overrides it.
# The times are wall-clock milliseconds measured inside the script (the
# engine's start-up and the building of the text are not in them).
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
N="${1:-100000}"
REPS="${DZ_BENCH_REPS:-7}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT

for size in $((N / 10)) "$N"; do
  : >"$w/runs"
  for r in $(seq "$REPS"); do
    f=$("$DZ" bench/field_lines.dz field "$size")
    v=$("$DZ" bench/field_lines.dz variable "$size")
    echo "${f%%:*}"
    echo "${v%%:*}"
    echo "${f%%:*} ${v%%:*}" >>"$w/runs"
  done
  # each line: field N put A scroll B read C total D variable N put E ...
  awk -v size="$size" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) {
          t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
      n++
      fp[n] = $4; fs[n] = $6; fr[n] = $8; ft[n] = $10
      vp[n] = $14; vr[n] = $18; vt[n] = $20
      ratio[n] = ft[n] / (vt[n] > 0 ? vt[n] : 1)
    }
    END {
      printf "%d lines, medians of %d runs: field put %s scroll %s read %s total %s;" \
             " variable put %s read %s total %s\n", size, n, median(fp, n),
             median(fs, n), median(fr, n), median(ft, n), median(vp, n),
             median(vr, n), median(vt, n)
      printf "%d lines: field / variable, median of the pairs: %.2f\n", size,
             median(ratio, n)
    }
  ' "$w/runs"
done
