#!/bin/sh
# Times the image rescaler ("best" resizeQuality, the spline resampler)
# taking a 4000 x 3000 picture to 800 x 600 and back, against Pillow's
# bicubic resize (bench/rescale.py) and ImageMagick (convert -resize, whose
# time includes its start-up and reading and writing raw files, also timed
# alone and taken off) on the same picture, and prints the ratios (ours /
# twin; the aim: at most 1). Each time is the best of DZ_BENCH_REPS runs
# (3 by default).
# Last, a script setting an image's rect to half its size ("best"
# resizeQuality; bench/rescale_half.dz, wall ms) against Pillow's bicubic
# resize of the RGB picture to half (bench/rescale_half.py, processor ms),
# at 2000 x 2000 and, for the growth, 632 x 632 (ten times fewer pixels).
#   sh bench/rescale.sh
# The engine side is built optimised (build/release/bench/dz_rescalebench).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz_rescalebench dz >/dev/null
REPS="${DZ_BENCH_REPS:-3}"
ours="$PWD/build/release/bench/dz_rescalebench"
dz="$PWD/build/release/dz"
py=/usr/bin/python3
im=/usr/bin/convert
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT

# A photograph-like picture: smooth gradients with a little noise.
$im -size 4000x3000 gradient:'#204080'-'#e0c060' -attenuate 0.4 +noise Gaussian \
  -depth 8 "$w/pic.ppm"
$im "$w/pic.ppm" -depth 8 "rgb:$w/pic.rgb"

# Best wall time in milliseconds of REPS runs of a command.
best() {
  for r in $(seq "$REPS"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
  done | sort -n | head -1
}

set -- $("$ours" "$w/pic.ppm" 800 600 "$REPS")
d=$1; dd=$2; du=$3
set -- $($py bench/rescale.py "$w/pic.ppm" 800 600 "$REPS")
p=$1; pd=$2; pu=$3
io=$(best $im -size 4000x3000 -depth 8 "rgb:$w/pic.rgb" "rgb:$w/copy.rgb")
m=$(best $im -size 4000x3000 -depth 8 "rgb:$w/pic.rgb" -resize '800x600!' -resize '4000x3000!' "rgb:$w/out.rgb")
mt=$((m - io))
printf "%-22s %9s %9s %9s\n" "" "down ms" "up ms" "total ms"
printf "%-22s %9s %9s %9s\n" "dz spline" "$dd" "$du" "$d"
printf "%-22s %9s %9s %9s\n" "Pillow bicubic" "$pd" "$pu" "$p"
printf "%-22s %9s %9s %9s\n" "ImageMagick -resize" "" "" "$mt (less $io of start-up and files)"
printf "ratios: dz/Pillow %.2f  dz/ImageMagick %.2f\n" \
  "$(awk "BEGIN {print $d / $p}")" "$(awk "BEGIN {print $d / $mt}")"

# Half size through a script, beside Pillow.
for size in 632 2000; do
  $im -size ${size}x$size gradient:'#204080'-'#e0c060' -attenuate 0.4 \
    +noise Gaussian -depth 8 "$w/half$size.png"
done
hs=$("$dz" bench/rescale_half.dz "$w/half632.png" "$REPS" | awk '{print $2}')
hl=$("$dz" bench/rescale_half.dz "$w/half2000.png" "$REPS" | awk '{print $2}')
hp=$($py bench/rescale_half.py "$w/half2000.png" "$REPS" | awk '{print $2}')
awk -v d="$hl" -v p="$hp" -v s="$hs" 'BEGIN {
  if (s == 0) s = 0.5
  printf "half 2000 x 2000: dz %s ms, Pillow %s ms, dz/Pillow %.2f, growth 10x pixels %.1f\n",
    d, p, d / p, d / s }'
