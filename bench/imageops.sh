#!/bin/sh
# Times the image operations a script does on a photograph-like picture:
# decoding a PNG, JPEG and GIF file into an image's pixels, a flip, a
# quarter turn, writing the picture as PNG and as JPEG (quality 75, into
# memory and into a file), and an image that names the JPEG file, in
# the engine (bench/imageops.dz) against Pillow (bench/imageops.py), at
# 632 x 632 and at 2000 x 2000 (ten times the pixels). Each time is the best
# of DZ_BENCH_REPS runs (3 by default); the engine's are wall times in
# whole milliseconds, Pillow's processor times. Printed: both times at the
# larger size, their ratio (ours / Pillow; the aim: at most 1) and how much
# longer the engine takes for ten times the pixels (the aim: at most 12).
# Last, one whole run of import, flip, quarter turn and PNG export of the
# larger picture by the engine and by ImageMagick (convert -flop -rotate 90,
# start-up and files included in both).
#   sh bench/imageops.sh
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz >/dev/null
REPS="${DZ_BENCH_REPS:-3}"
ours="$PWD/build/release/dz"
bench="$PWD/bench"
py=/usr/bin/python3
im=/usr/bin/convert
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
cd "$w"

# Photograph-like pictures: smooth gradients with a little noise.
for size in 632 2000; do
  $im -size ${size}x$size gradient:'#204080'-'#e0c060' -attenuate 0.4 \
    +noise Gaussian -depth 8 pic$size.ppm
  $im pic$size.ppm pic$size.png
  $im pic$size.ppm -quality 75 pic$size.jpg
  $im pic$size.ppm pic$size.gif
done

"$ours" "$bench/imageops.dz" pic632.png pic632.jpg pic632.gif "$REPS" > small.txt
"$ours" "$bench/imageops.dz" pic2000.png pic2000.jpg pic2000.gif "$REPS" > large.txt
$py "$bench/imageops.py" pic2000.png pic2000.jpg pic2000.gif "$REPS" > pillow.txt

printf "%-16s %9s %10s %8s %8s\n" "2000 x 2000" "dz ms" "Pillow ms" "dz/Pil" "growth"
while read -r name ms; do
  small=$(awk -v n="$name" '$1 == n {print $2}' small.txt)
  pil=$(awk -v n="$name" '$1 == n {print $2}' pillow.txt)
  awk -v n="$name" -v d="$ms" -v p="$pil" -v s="$small" 'BEGIN {
    # a time under a millisecond reads as 0: counted as half of one
    if (s == 0) s = 0.5; if (d == 0) d = 0.5
    printf "%-16s %9s %10s %8.2f %8.1f\n", n, d, p, d / p, d / s }'
done < large.txt

# The whole pipeline, best wall time of REPS runs of each.
cat > pipeline.dz <<'DZ'
on startUp
  create stack "p"
  set the defaultStack to "p"
  import paint from file "pic2000.png"
  flip image 1 horizontal
  rotate image 1 by 90
  export image 1 to file "dz.png" as png
end startUp
DZ
best() {
  for r in $(seq "$REPS"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
  done | sort -n | head -1
}
d=$(best "$ours" pipeline.dz)
m=$(best $im pic2000.png -flop -rotate 90 im.png)
printf "pipeline     dz %s ms, ImageMagick %s ms, dz/IM %.2f\n" "$d" "$m" \
  "$(awk "BEGIN {print $d / $m}")"
