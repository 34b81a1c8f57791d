#!/bin/sh
# A field of 100,000 lines against a variable (bench/field_lines.dz): put
# the text, scroll to the end, read line 90,000 ten times. Prints both
# runs, each at a tenth of the size too (so a path that grows faster than
# the text shows), and the ratio of the field's total time to the
# variable's.
#   sh bench/field_lines.sh
# The engine is built optimised first (build/release/dz); DZ overrides it.
# The times are wall-clock milliseconds: on a busy machine take the least of
# several runs. Measured so on a loaded 8-core machine: the field 134 ms
# (the put 132), the variable 33, 4.1 times (448 ms, 13.6 times, before the
# field's nodes came from slabs). What is left of the put is mostly the
# kernel faulting in the fresh heap pages of the 100,000 text buffers.
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
"$DZ" bench/field_lines.dz field 10000
"$DZ" bench/field_lines.dz variable 10000
field=$("$DZ" bench/field_lines.dz field 100000)
variable=$("$DZ" bench/field_lines.dz variable 100000)
echo "$field"
echo "$variable"
f=$(echo "$field" | sed 's/.*total \([0-9]*\).*/\1/')
v=$(echo "$variable" | sed 's/.*total \([0-9]*\).*/\1/')
echo "field / variable: $(awk -v f="$f" -v v="$v" 'BEGIN { printf "%.2f", f / (v > 0 ? v : 1) }')"
