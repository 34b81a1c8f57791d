# flip, rotate and crop of an image against ImageMagick on the same
# pixels: -flop, -flip, -rotate (the engine turns counter-clockwise, so
# its 90 is ImageMagick's -90), -crop and -extent. Quarter turns, flips and
# crops must match exactly, colour and transparency; a picture that is not
# square grows to hold a quarter turn, centred, as -extent with centre
# gravity places it. An arbitrary angle shears with soft edges, as
# ImageMagick's rotation does: there the sizes may differ by two pixels and
# the colours of pixels opaque in both must agree to within 10 on average
# over the middle of the picture.
cd "$DZ_TEST_WORK" || exit 2
cat > edit.dz <<'DZ'
-- A 40 x 30 picture, no two pixels alike, with a transparent notch.
on setPicture
  put empty into d
  put empty into m
  put empty into rgba
  repeat with y = 0 to 29
    repeat with x = 0 to 39
      put x * 6 into r
      put y * 8 into g
      put (x * 7 + y * 13) mod 256 into b
      if x < 8 and y < 6 then put 0 into a
      else put 255 into a
      put numToChar(0) & numToChar(r) & numToChar(g) & numToChar(b) after d
      put numToChar(a) after m
      put numToChar(r) & numToChar(g) & numToChar(b) & numToChar(a) after rgba
    end repeat
  end repeat
  set the rect of image "p" to 100,100,140,130
  set the imageData of image "p" to d
  set the maskData of image "p" to m
  put rgba into url "binfile:source.rgba"
end setPicture

on savePicture pName
  put the imageData of image "p" into d
  put the alphaData of image "p" into m
  put empty into rgba
  repeat with i = 0 to length(m) - 1
    put char 4 * i + 2 to 4 * i + 4 of d & char i + 1 of m after rgba
  end repeat
  put rgba into url ("binfile:" & pName & ".rgba")
  put pName && the width of image "p" & "x" & the height of image "p" && "at" && the topLeft of image "p"
end savePicture

on startUp
  create stack "s"
  set the defaultStack to "s"
  create image "p"
  put "105,104,125,120" into inside
  put "95,95,120,120" into beyond
  put "flip horizontal|flip image 1 horizontal" & cr & \
      "flip vertical|flip image 1 vertical" & cr & \
      "rotate 90|rotate image 1 by 90" & cr & \
      "rotate 180|rotate image 1 by 180" & cr & \
      "rotate -90|rotate image 1 by -90" & cr & \
      "crop inside|crop image 1 to inside" & cr & \
      "crop beyond|crop image 1 to beyond" & cr & \
      "rotate 30|rotate image 1 by 30" into cases
  repeat for each line c in cases
    set the itemDelimiter to "|"
    setPicture
    do item 2 of c
    savePicture replaceText(item 1 of c, " ", "_")
    set the itemDelimiter to ","
  end repeat
  -- rotate turns a picture that holds no pixels of its own down
  set the fileName of image "p" to "nowhere.png"
  try
    rotate image 1 by 90
  catch e
    put "rotate of a referenced image: error" && item 1 of e
  end try
  -- an angle that rounds to 0 turns nothing; crop without an image does nothing
  rotate by 0.4
  crop to "1,2,3,4"
  put "done"
end startUp
DZ
dz edit.dz || exit 1
src="-size 40x30 -depth 8 rgba:source.rgba"
m() { convert $src "$@" -depth 8 rgba:"$out"; }
out=m_flip_horizontal.rgba m -flop
out=m_flip_vertical.rgba m -flip
out=m_rotate_90.rgba m -rotate -90 -background none -gravity center -extent 40x40
out=m_rotate_180.rgba m -rotate 180
out=m_rotate_-90.rgba m -rotate 90 -background none -gravity center -extent 40x40
out=m_crop_inside.rgba m -crop 20x16+5+4 +repage
out=m_crop_beyond.rgba m -background none -extent 25x25-5-5
out=m_rotate_30.rgba m -background none -rotate -30
convert $src -background none -rotate -30 -format '%w %h' info: > m30.size
python3 - <<'PY'
import os
def load(name):
    return open(name, 'rb').read()
def norm(px):
    # transparent pixels compare by their transparency alone
    return px if px[3] else b'\0\0\0\0'
for case in ['flip_horizontal', 'flip_vertical', 'rotate_90', 'rotate_180',
             'rotate_-90', 'crop_inside', 'crop_beyond']:
    a, b = load(case + '.rgba'), load('m_' + case + '.rgba')
    if len(a) != len(b):
        print(case, 'sizes differ', len(a), len(b))
        continue
    pa = [norm(a[i:i + 4]) for i in range(0, len(a), 4)]
    pb = [norm(b[i:i + 4]) for i in range(0, len(b), 4)]
    bad = sum(1 for x, y in zip(pa, pb) if x != y)
    print(case, 'equals ImageMagick' if bad == 0 else '%d pixels differ' % bad)
# the arbitrary angle: compare over the middle of both pictures
a = load('rotate_30.rgba')
w1, h1 = 50, 46
if len(a) != w1 * h1 * 4:
    print('rotate_30 engine size unexpected', len(a) // 4)
w2, h2 = map(int, open('m30.size').read().split())
b = load('m_rotate_30.rgba')
print('rotate_30 sizes within 2 pixels:', abs(w1 - w2) <= 2 and abs(h1 - h2) <= 2)
total = n = 0
for y in range(-12, 12):
    for x in range(-14, 14):
        ia = ((h1 // 2 + y) * w1 + w1 // 2 + x) * 4
        ib = ((h2 // 2 + y) * w2 + w2 // 2 + x) * 4
        if a[ia + 3] == 255 and b[ib + 3] == 255:
            total += sum(abs(a[ia + k] - b[ib + k]) for k in range(3)) / 3
            n += 1
print('rotate_30 compared over', 'most of the middle' if n > 400 else n,
      'mean difference', 'within 10' if total / max(n, 1) <= 10 else total / n)
PY
