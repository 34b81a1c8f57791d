#!/bin/sh
# Times each benchmark against its Tcl and Python twins and prints the ratio
# of our time to each (below 1 means faster), the geometric means, and the
# peak resident size beside each time (see bench/run.py).
#   sh bench/run.sh [--reps N] [--pin CPU] [--cpu] [name ...]
#                                       median over N rounds (3 by default)
#   sh bench/run.sh --scale [name ...]  each benchmark at a tenth, once and ten
#                                       times its size: the times should grow
#                                       in proportion (no quadratic paths)
# The engine is built optimised first (build/release/dz).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release >/dev/null
DZ="$PWD/build/release/dz" exec python3 bench/run.py "$@"
