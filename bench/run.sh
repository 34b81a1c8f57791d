#!/bin/sh
# Times each benchmark against its Tcl twin and prints the ratio of our time
# to Tcl's (below 1 means faster than Tcl), then the geometric mean.
#   sh bench/run.sh [name ...]          the default sizes, median of 3 runs
#   sh bench/run.sh --scale [name ...]  each benchmark at a tenth, once and ten
#                                       times its size: the times should grow
#                                       in proportion (no quadratic paths)
# The engine is built optimised first (build/release/dz).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release >/dev/null
DZ="$PWD/build/release/dz"
REPS="${DZ_BENCH_REPS:-3}"
scale=0
if [ "$1" = "--scale" ]; then scale=1; shift; fi
names="$*"
[ -n "$names" ] || names=$(ls bench/*.dz | sed 's|bench/||; s|\.dz$||' | grep -v '^empty$')

# Prints the median wall time in seconds of REPS runs of a command.
median() {
  for r in $(seq "$REPS"); do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || echo "FAILED: $*" >&2; e=$(date +%s.%N)
    awk "BEGIN {print $e - $s}"
  done | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'
}

# Prints the size given by a benchmark's own default (its "put N into n" line).
default_size() { sed -n 's/.*if n is empty then put \([0-9]*\) into n.*/\1/p' "bench/$1.dz"; }

echo "start-up: dz $(median "$DZ" bench/empty.dz)s  tclsh $(median tclsh bench/empty.tcl)s"
if [ $scale = 1 ]; then
  printf "%-16s %10s %10s %10s %8s\n" benchmark "n/10" "n" "n*10" "growth"
  for b in $names; do
    # fib's size is the depth of its recursion: its work grows exponentially.
    [ "$b" = fib ] && continue
    n=$(default_size "$b")
    t1=$(median "$DZ" "bench/$b.dz" $((n / 10)))
    t2=$(median "$DZ" "bench/$b.dz" "$n")
    t3=$(median "$DZ" "bench/$b.dz" $((n * 10)))
    g=$(awk "BEGIN {print $t3 / ($t2 + 0.001)}")
    printf "%-16s %9ss %9ss %9ss %7.1fx\n" "$b" "$t1" "$t2" "$t3" "$g"
  done
  exit 0
fi
printf "%-16s %9s %9s %7s\n" benchmark dz tclsh ratio
logsum=0; count=0
for b in $names; do
  td=$(median "$DZ" "bench/$b.dz")
  tt=$(median tclsh "bench/$b.tcl")
  ratio=$(awk "BEGIN {print ($td + 0.001) / ($tt + 0.001)}")
  printf "%-16s %8ss %8ss %7.2f\n" "$b" "$td" "$tt" "$ratio"
  logsum=$(awk "BEGIN {print $logsum + log($ratio)}"); count=$((count + 1))
done
printf "%-16s %27.2f\n" "geometric mean" "$(awk "BEGIN {print exp($logsum / $count)}")"
