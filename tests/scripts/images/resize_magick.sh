# Scaled images against ImageMagick's -resize on the same smooth picture:
# resizeQuality "good" (nearest pixel) against the box filter and "best"
# (the spline) against the triangle (bilinear) filter, enlarged and
# reduced. A case passes when no channel differs by more than 12 and the
# mean difference is at most 3 (the samples sit a quarter to half a pixel
# apart: the spline places them at whole source positions).
cd "$DZ_TEST_WORK" || exit 2
cat > scale.dz <<'DZ'
-- A smooth 40 x 30 picture: two gradients and a slow wave.
on startUp
  create stack "s"
  set the defaultStack to "s"
  create image "p"
  set the rect of image "p" to 0,0,40,30
  put empty into d
  put empty into rgb
  repeat with y = 0 to 29
    repeat with x = 0 to 39
      put round(40 + x * 4) into r
      put round(200 - y * 5) into g
      put round(128 + 50 * sin((x + y) / 9)) into b
      put numToChar(0) & numToChar(r) & numToChar(g) & numToChar(b) after d
      put numToChar(r) & numToChar(g) & numToChar(b) after rgb
    end repeat
  end repeat
  set the imageData of image "p" to d
  put rgb into url "binfile:source.rgb"
  set the lockLocation of image "p" to true
  repeat for each item q in "good,best"
    set the resizeQuality of image "p" to q
    repeat for each item size in "80x60,20x15,60x45"
      set the itemDelimiter to "x"
      set the rect of image "p" to 0,0,item 1 of size,item 2 of size
      set the itemDelimiter to ","
      put the imageData of image "p" into shown
      put empty into out
      repeat with i = 0 to length(shown) div 4 - 1
        put char 4 * i + 2 to 4 * i + 4 of shown after out
      end repeat
      put out into url ("binfile:" & q & "-" & size & ".rgb")
    end repeat
  end repeat
end startUp
DZ
dz scale.dz || exit 1
for q in good best; do
  case $q in good) filter=box;; best) filter=triangle;; esac
  for size in 80x60 20x15 60x45; do
    convert -size 40x30 -depth 8 rgb:source.rgb -filter $filter -resize "$size!" -depth 8 rgb:magick.rgb
    python3 - "$q-$size.rgb" magick.rgb "$q $size against -filter $filter" <<'PY'
import sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
if len(a) != len(b):
    print(sys.argv[3], 'sizes differ', len(a), len(b))
else:
    diff = max(abs(x - y) for x, y in zip(a, b))
    mean = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
    print('%s: largest difference %s, %s' % (sys.argv[3], 'small' if diff <= 12 else diff,
                                            'mean small' if mean <= 3 else 'mean %.1f' % mean))
PY
  done
done
