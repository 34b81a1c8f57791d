# Hostile pictures cost work in proportion to their bytes and say what is
# wrong with them:
# - a 32-bit PICT image whose rows (red, green, blue side by side) are
#   longer than its row bytes say draws, over a red rectangle;
# - a PICT of a hundred 4096 x 2048 images whose row bytes claim 8 where
#   a row takes 4096 draws its rectangle and nothing of the images;
# - a PICT whose frame is 65,535 pixels wide is refused at import; an
#   image too large to export exports nothing and says why, and so does a
#   snapshot of a card too large for any image;
# - a GIF of 100,000 frames of one pixel keeps only what the frame budget
#   allows, and one whose screen has no pixels is refused;
# - the text of an image set to a PICT file with its 512-byte header is a
#   picture of its frame's size;
# - a mask pixmap that is not 1 bit deep is refused.
# Their pixels are read back with ImageMagick.
cd "$DZ_TEST_WORK" || exit 2
python3 - <<'PY' || exit 77
import struct
def w(*v): return struct.pack('>' + 'h' * len(v), *v)
def op(n): return struct.pack('>H', n)
def rect(t, l, b, r): return w(t, l, b, r)
def rgb(r, g, b): return struct.pack('>HHH', r * 257, g * 257, b * 257)
def picture(ops, frame=(0, 0, 20, 40)):
    body = op(0x0011) + op(0x02ff) + op(0x0c00) + bytes(24) + ops
    if len(body) % 2: body += b'\x00'
    body += op(0x00ff)
    return w(0) + rect(*frame) + body
red = op(0x001a) + rgb(220, 40, 40) + op(0x0031) + rect(0, 0, 20, 10)
# 16 x 2 pixels of 32 bits stored as red, green, blue side by side (48
# bytes a row) though the row bytes say 4
row = bytes([0, 0, 255] * 16)
over = op(0x009a) + struct.pack('>I', 0) + op(0x8000 | 4) + rect(0, 0, 2, 16)
over += w(0, 2) + struct.pack('>III', 0, 72 << 16, 72 << 16)
over += w(16, 32, 3, 8) + struct.pack('>III', 0, 0, 0)
over += rect(0, 0, 2, 16) + rect(4, 12, 12, 28) + w(0) + row + row
open('overflow.pict', 'wb').write(picture(red + over))
def indexed(rowbytes, bounds, dst, colour, rows):
    d = op(0x8000 | rowbytes) + rect(*bounds) + w(0, 0) + struct.pack('>I', 0)
    d += struct.pack('>II', 72 << 16, 72 << 16) + w(0, 8, 1, 8)
    d += struct.pack('>III', 0, 0, 0) + struct.pack('>IHH', 0, 0, 0)
    d += w(0) + rgb(*colour) + rect(*bounds) + rect(*dst) + w(0) + rows
    return op(0x0098) + d
lie = indexed(8, (0, 0, 2048, 4096), (0, 12, 20, 40), (0, 160, 60), bytes(2048))
open('rowbytes.pict', 'wb').write(picture(red + lie * 100))
open('wide.pict', 'wb').write(picture(red, (0, -32768, 20, 32767)))
open('header.pict', 'wb').write(bytes(512) + picture(red))
def gif(width, height, frames):
    head = b'GIF89a' + struct.pack('<HHBBB', width, height, 0x80, 0, 0)
    head += bytes([0, 0, 0, 255, 255, 255])
    head += b'!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    frame = b'!\xf9\x04\x04\x05\x00\x00\x00'
    frame += b',' + struct.pack('<HHHHB', 0, 0, width, height, 0)
    frame += b'\x02\x02\x44\x01\x00'
    return head + frame * frames + b';'
open('many.gif', 'wb').write(gif(1, 1, 100000))
open('empty.gif', 'wb').write(gif(0, 0, 1000))
PY
cat > s.dz <<'DZ'
on startUp
  create stack "hostile"
  set the rect of stack "hostile" to 100,100,300,200
  go stack "hostile"
  repeat for each item f in "overflow,rowbytes"
    import paint from file (f & ".pict")
    export last image to file (f & ".png") as png
    put f & ":" && the result && the width of last image && the height of last image
  end repeat
  try
    import paint from file "wide.pict"
    put "wide:" && the width of last image
  catch e
    put "wide: refused" && item 1 of line 1 of e
  end try
  create image "wide"
  set the rect of image "wide" to 0,0,30000,30000
  try
    export image "wide" to file "wide.png" as png
  catch e
    put "wide export:" && item 1 of line 1 of e && the result
  end try
  delete image "wide"
  import paint from file "many.gif"
  put "frames kept:" && (the frameCount of last image > 1) \
      && (the frameCount of last image < 100000)
  delete last image
  try
    import paint from file "empty.gif"
  catch e
    put "empty screen:" && item 1 of line 1 of e
  end try
  create image "t"
  set the text of image "t" to URL "binfile:header.pict"
  put "text:" && the paintCompression of image "t" && the width of image "t" \
      && the height of image "t"
  put empty into d
  repeat 16
    put numToChar(0) & numToChar(200) & numToChar(0) & numToChar(0) after d
  end repeat
  create image "p"
  set the rect of image "p" to 100,10,104,14
  set the imageData of image "p" to d
  wait 0 ticks
  try
    set the maskPixmapId of image "p" to the imagePixmapId of image "p"
  catch e
    put "mask of 32 bits:" && item 1 of line 1 of e
  end try
  create graphic "g"
  set the rect of graphic "g" to 0,0,30000,30000
  try
    export snapshot from graphic "g" to file "huge.png" as png
    put "huge snapshot:" && the result && "written:" && there is a file "huge.png"
  catch e
    put "huge snapshot:" && item 1 of line 1 of e && the result
  end try
  try
    export snapshot from rect "0,0,20000,20000" to file "huge.png" as png
    put "huge screen snapshot:" && the result && "written:" && there is a file "huge.png"
  catch e
    put "huge screen snapshot:" && item 1 of line 1 of e && the result
  end try
  close stack "hostile"
end startUp
DZ
dz s.dz
echo "status $?"
# the blue of the image over the red rectangle; the lying images leave
# the picture clear beside the rectangle
convert overflow.png -format "%[pixel:p{5,5}] %[pixel:p{20,8}]" info:
echo
convert rowbytes.png -format "%[pixel:p{5,5}] %[pixel:p{12,10}] %[pixel:p{30,10}]" info:
echo
exit 0
