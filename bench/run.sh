#!/bin/sh
# Runs every benchmark beside its twin in one go, and prints the ratios of
# our time to the twin's (below 1 means faster) together:
#  - the scripts against their Tcl and Python twins, with the geometric
#    means and the peak resident size beside each time (bench/run.py);
#  - then the benchmarks that a shell script of this folder drives against
#    their peers (cairo, Pillow, ImageMagick, Tk's widgets under Xvfb, gzip
#    and md5sum; Python for peak memory), each under a heading with the
#    ratios it prints.
#   sh bench/run.sh [--reps N] [--pin CPU] [--cpu] [--scripts | --shell]
#                   [name ...]
#       N rounds (3 by default; the shell benchmarks get DZ_BENCH_REPS=N);
#       --pin runs everything on that processor (taskset); --scripts only
#       the script table, --shell only the shell benchmarks; names pick
#       scripts (bench/NAME.dz) and shell benchmarks (bench/NAME.sh)
#   sh bench/run.sh --scale [name ...]  each script at a tenth, once and ten
#                                       times its size: the times should grow
#                                       in proportion (no quadratic paths)
# The engine is built optimised first (build/release/dz).
set -e
cd "$(dirname "$0")/.."

# The shell benchmarks and the peer each is measured against (the last two
# weigh the engine against itself; bench/sockets.sh is a soak test, run
# alone).
SHELL_BENCH="print_cards:cairo draw:cairo rescale:Pillow,ImageMagick
imageops:Pillow,ImageMagick codecs:Pillow,ImageMagick bucket:Pillow
codec:gzip,md5sum styledtext:Tk field_edits:Tk cards_tk:Tk x11redraw:Tk
field_lines:a_variable redraw:a_closed_stack memory:python3"

pyargs=""
reps=""
pin=""
scripts=1
shells=1
names=""
while [ $# -gt 0 ]; do
  case "$1" in
  --reps) reps="$2"; pyargs="$pyargs --reps $2"; shift ;;
  --pin) pin="$2"; pyargs="$pyargs --pin $2"; shift ;;
  --cpu) pyargs="$pyargs --cpu" ;;
  --scale) shells=0; pyargs="$pyargs --scale" ;;
  --scripts) shells=0 ;;
  --shell) scripts=0 ;;
  *) names="$names $1" ;;
  esac
  shift
done

sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release >/dev/null
export DZ="$PWD/build/release/dz"

# The names split between the two kinds; none given: all of both.
dznames=""
shnames=""
for n in $names; do
  if [ -f "bench/$n.sh" ]; then shnames="$shnames $n"; else dznames="$dznames $n"; fi
done
if [ -n "$names" ]; then
  [ -n "$dznames" ] || scripts=0
  [ -n "$shnames" ] || shells=0
fi

if [ "$scripts" = 1 ]; then
  # shellcheck disable=SC2086
  python3 bench/run.py $pyargs $dznames
fi
[ "$shells" = 1 ] || exit 0

[ -n "$reps" ] && export DZ_BENCH_REPS="$reps"
pinned=""
[ -n "$pin" ] && pinned="taskset -c $pin"
for entry in $SHELL_BENCH; do
  name="${entry%%:*}"
  peers="${entry#*:}"
  if [ -n "$shnames" ]; then
    case " $shnames " in *" $name "*) ;; *) continue ;; esac
  fi
  echo
  echo "== $name (bench/$name.sh) against $(echo "$peers" | tr _ ' ')"
  if [ "$name" = print_cards ]; then
    # it pins both sides itself, to the processor given
    sh bench/print_cards.sh "${pin:-2}" || echo "(failed)"
  else
    $pinned sh "bench/$name.sh" || echo "(failed)"
  fi
done
