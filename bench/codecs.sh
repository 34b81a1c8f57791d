#!/bin/sh
# Times decoding and encoding a 4000 x 3000 picture as PNG, JPEG (quality 75)
# and GIF through the engine's codecs, against Pillow (bench/codecs.py) and
# ImageMagick (convert, whose times include its start-up and reading or
# writing a raw file) on the same files, and prints the ratios (ours / twin;
# the aim: at most 1 against Pillow). The engine's and Pillow's times are the
# best processor time (user and system) of DZ_BENCH_REPS runs (3 by default),
# ImageMagick's the best wall time.
# Measured on a loaded 8-core machine (best of several interleaved calls):
#   decode PNG 301 ms against Pillow's 580, JPEG 62 against 419, GIF 146
#   against 86 (Pillow keeps the GIF's palette; as RGBA it takes 580 or
#   more); encode PNG 3692 against 3865 (a file 2% smaller), JPEG 37
#   against 41. Most of what
#   was slower was the kernel faulting in 4 KB pages of 48 MB pictures: the
#   codecs ask for huge pages under large buffers before filling them.
# A 2000 x 2000 picture, median of 9 interleaved rounds of best-of-3 (CPU
# time, load average about 16 on 8 cores): decode GIF 22 ms against
# Pillow's 27 (32 as RGBA), PNG 65 against 69 (a round's ratio from 0.8
# to 1.1: the inflate and the filters, the same zlib in both, are most of
# it; ours also corrects the gamma), JPEG 12 against 12.
# GIF decode: Pillow's stays one byte of palette index a pixel, the engine
# writes the 32-bit pixels it shows (four times the memory); the row "as
# RGBA" times Pillow doing that work too. Counted instructions (callgrind,
# 4000 x 3000): our whole decode 0.91 of Pillow's decode to indices alone;
# processor time under a load of 30-40 on 8 cores: ours 284-359 ms, Pillow
# 113-124 to indices, 559-695 to RGBA.
#   sh bench/codecs.sh
# The engine side is built optimised (build/release/bench/dz_codecbench).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz_codecbench >/dev/null
REPS="${DZ_BENCH_REPS:-3}"
ours="$PWD/build/release/bench/dz_codecbench"
py=/usr/bin/python3
im=/usr/bin/convert
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT

# A photograph-like picture: smooth gradients with a little noise.
$im -size 4000x3000 gradient:'#204080'-'#e0c060' -attenuate 0.4 +noise Gaussian \
  -depth 8 "$w/pic.ppm"
$im "$w/pic.ppm" "$w/pic.png"
$im "$w/pic.ppm" -quality 75 "$w/pic.jpg"
$im "$w/pic.ppm" "$w/pic.gif"

# Best wall time in milliseconds of REPS runs of a command.
best() {
  for r in $(seq "$REPS"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
  done | sort -n | head -1
}

printf "%-12s %10s %10s %10s %8s %8s\n" "" "dz ms" "Pillow ms" "IM ms" "dz/Pil" "dz/IM"
for kind in png jpeg gif; do
  case $kind in png) f=pic.png;; jpeg) f=pic.jpg;; gif) f=pic.gif;; esac
  d=$("$ours" decode "$w/$f" "$REPS" | cut -d' ' -f1)
  p=$($py bench/codecs.py decode "$w/$f" "$REPS" | cut -d' ' -f1)
  m=$(best $im "$w/$f" -depth 8 "rgba:$w/out.raw")
  printf "%-12s %10s %10s %10s %8.2f %8.2f\n" "decode $kind" "$d" "$p" "$m" \
    "$(awk "BEGIN {print $d / $p}")" "$(awk "BEGIN {print $d / $m}")"
  if [ $kind = gif ]; then
    # Pillow's GIF stays palette indices; made RGBA it does our work.
    p=$($py bench/codecs.py decodergba "$w/$f" "$REPS" | cut -d' ' -f1)
    printf "%-12s %10s %10s %10s %8.2f\n" "  as RGBA" "$d" "$p" "" \
      "$(awk "BEGIN {print $d / $p}")"
  fi
  d=$("$ours" encode $kind "$w/pic.png" "$REPS" | cut -d' ' -f1)
  p=$($py bench/codecs.py encode $kind "$w/pic.png" "$REPS" | cut -d' ' -f1)
  q=""; [ $kind = jpeg ] && q="-quality 75"
  m=$(best $im "$w/pic.ppm" $q "$w/out.$kind")
  printf "%-12s %10s %10s %10s %8.2f %8.2f\n" "encode $kind" "$d" "$p" "$m" \
    "$(awk "BEGIN {print $d / $p}")" "$(awk "BEGIN {print $d / $m}")"
done
