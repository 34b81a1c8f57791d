#!/bin/sh
# Times the paint bucket's flood fill (images/bitmapops.cpp) of a region
# that winds through a serpentine maze with scattered holes, on pictures of
# 1000 x 750, 2000 x 1500 and 4000 x 3000, against Pillow's flood fill
# (bench/bucket.py) of the same regions. The fill is linear when the
# nanoseconds per pixel stay level from the smallest picture to the
# largest; the ratio is ours / Pillow's on the largest. Each time is the
# best of DZ_BENCH_REPS runs (3 by default).
#   sh bench/bucket.sh
# The engine side is built optimised (build/release/bench/dz_bucketbench).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz_bucketbench >/dev/null
REPS="${DZ_BENCH_REPS:-3}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
/usr/bin/python3 bench/bucket.py make "$w"
set -- "$w/maze-1000x750.ppm" "$w/maze-2000x1500.ppm" "$w/maze-4000x3000.ppm"
echo "dz bucket fill:      size ms ns/pixel filled"
build/release/bench/dz_bucketbench "$REPS" "$@" | tee "$w/dz.txt"
echo "Pillow floodfill:    size ms ns/pixel"
/usr/bin/python3 bench/bucket.py time "$@" --reps "$REPS" | tee "$w/py.txt"
printf "ratio dz/Pillow on the whole picture: %.2f\n" \
  "$(awk 'NR == FNR { if (FNR == 3) d = $2; next } FNR == 3 { print d / $2 }' "$w/dz.txt" "$w/py.txt")"
