#!/bin/sh
# Peak memory beside Python (/usr/bin/python3): a laid-out field of
# 100,000 lines (bench/memory_field.dz against a string and a list of its
# lines, bench/memory_field.py) and 10,000 cards with a line of text each
# in a background field (bench/memory_cards.dz against a list of
# dictionaries, bench/memory_cards.py); each also at a tenth of the size.
# Prints per workload the peak resident size of both (megabytes, the
# median of DZ_BENCH_REPS runs, 3 by default), the ratio of the peaks
# (engine / Python; below 1 the engine takes less) and the growth from the
# tenth to the size, both whole and less the process's start (an empty
# script's peak): 10x the data grows the rest 10x.
#   sh bench/memory.sh [field|cards ...]
# The engine is built optimised first (build/release/dz); DZ overrides it.
# Needs GNU time (/usr/bin/time) for the peaks.
set -e
cd "$(dirname "$0")/.."
if [ ! -x /usr/bin/time ]; then
  echo "memory: skipped (needs GNU time: apt-get install time)"
  exit 0
fi
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release --target dz >/dev/null
  DZ="$PWD/build/release/dz"
fi
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
# the heap settings the engine gives itself (main.cpp), as bench/run.py
# gives the peers
PYENV="GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432:glibc.malloc.mmap_threshold=33554432"
REPS="${DZ_BENCH_REPS:-3}"
MODES="${*:-field cards}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
echo 'on startUp
end startUp' >"$w/empty.dz"
: >"$w/empty.py"

# the median peak (kilobytes) of REPS runs of a command
peak() {
  for r in $(seq "$REPS"); do
    /usr/bin/time -q -f %M -o "$w/kb" "$@" >/dev/null 2>&1
    tail -n 1 "$w/kb"
  done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

dz0=$(peak "$DZ" "$w/empty.dz")
py0=$(peak env "$PYENV" "$PY" "$w/empty.py")
printf "%-6s %9s %9s %9s %9s %7s %8s %8s %8s %8s\n" workload "dz 1x" "dz 10x" \
  "py 1x" "py 10x" "dz/py" "dz grows" "py grows" "dz net" "py net"
for mode in $MODES; do
  case "$mode" in
  field) n=100000 ;;
  cards) n=10000 ;;
  *) echo "memory: no workload $mode" >&2; exit 2 ;;
  esac
  d1=$(peak "$DZ" "bench/memory_$mode.dz" $((n / 10)))
  d10=$(peak "$DZ" "bench/memory_$mode.dz" "$n")
  p1=$(peak env "$PYENV" "$PY" "bench/memory_$mode.py" $((n / 10)))
  p10=$(peak env "$PYENV" "$PY" "bench/memory_$mode.py" "$n")
  awk -v m="$mode" -v d1="$d1" -v d10="$d10" -v p1="$p1" -v p10="$p10" \
    -v d0="$dz0" -v p0="$py0" 'BEGIN {
    dn = (d1 > d0) ? (d10 - d0) / (d1 - d0) : 0
    pn = (p1 > p0) ? (p10 - p0) / (p1 - p0) : 0
    printf "%-6s %9.1f %9.1f %9.1f %9.1f %7.2f %7.1fx %7.1fx %7.1fx %7.1fx\n",
      m, d1 / 1024, d10 / 1024, p1 / 1024, p10 / 1024, d10 / p10,
      d10 / d1, p10 / p1, dn, pn
  }'
done
printf "start: dz %.1f MB, python3 %.1f MB\n" "$(echo "$dz0" | awk '{print $1 / 1024}')" \
  "$(echo "$py0" | awk '{print $1 / 1024}')"
