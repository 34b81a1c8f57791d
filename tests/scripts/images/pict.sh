# A PICT 2 picture of rectangles, a rounded rectangle, an oval, lines, a
# polygon, text and a packed colour image, built here byte by byte (once
# with the 512-byte file header, once without), imports as a picture of the
# frame's size and draws on the card. The card is the reviewed picture; a
# few pixels are also read back with ImageMagick, of the card and of the
# picture exported as PNG.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 - <<'PY' || exit 77
import struct
def w(*v): return struct.pack('>' + 'h' * len(v), *v)
def op(n): return struct.pack('>H', n)
def rect(t, l, b, r): return w(t, l, b, r)
def rgb(r, g, b): return struct.pack('>HHH', r * 257, g * 257, b * 257)
body = b''
body += op(0x0011) + op(0x02ff)
body += op(0x0c00) + struct.pack('>hhIIhhhhI', -2, 0, 72 << 16, 72 << 16,
                                 0, 0, 100, 160, 0)
body += op(0x001e)
body += op(0x0001) + w(10) + rect(0, 0, 100, 160)
# a red filled rectangle framed in black with a 2-pixel pen
body += op(0x001a) + rgb(220, 40, 40) + op(0x0031) + rect(10, 10, 40, 70)
body += op(0x001a) + rgb(0, 0, 0) + op(0x0007) + w(2, 2) + op(0x0038)
# a green oval, a blue rounded rectangle framed with a 1-pixel pen
body += op(0x0007) + w(1, 1)
body += op(0x001a) + rgb(40, 160, 60) + op(0x0051) + rect(6, 80, 34, 150)
body += op(0x001a) + rgb(40, 60, 200) + op(0x000b) + w(12, 12)
body += op(0x0040) + rect(50, 90, 90, 150)
# a diagonal line and a filled triangle
body += op(0x001a) + rgb(120, 0, 120) + op(0x0020) + w(50, 10, 90, 80)
body += op(0x001a) + rgb(240, 160, 0)
body += op(0x0071) + w(22) + rect(60, 20, 90, 60) + w(90, 20, 60, 40, 90, 60)
# text: Helvetica 14 bold, then more on the same line
body += op(0x001a) + rgb(0, 0, 0)
name = b'Helvetica'
data = w(21) + bytes([len(name)]) + name
body += op(0x002c) + w(len(data)) + data
body += op(0x0003) + w(21) + op(0x000d) + w(14) + op(0x0004) + b'\x01\x00'
body += op(0x0028) + w(48, 96) + bytes([3]) + b'PICT'[:3]
body += op(0x0004) + b'\x00\x00'
body += op(0x0029) + bytes([28, 2]) + b'ok'
# a 16 x 2 image of eight colours, its rows packed, shown at 16 x 8
cols = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255),
        (255, 255, 0), (0, 255, 255), (255, 0, 255)]
pix = op(0x8000 | 16) + rect(0, 0, 2, 16) + w(0, 0) + struct.pack('>I', 0)
pix += struct.pack('>II', 72 << 16, 72 << 16) + w(0, 8, 1, 8)
pix += struct.pack('>III', 0, 0, 0)
pix += struct.pack('>IHH', 0, 0, len(cols) - 1)
for i, c in enumerate(cols):
    pix += w(i) + rgb(*c)
pix += rect(0, 0, 2, 16) + rect(80, 130, 88, 146) + w(0)
runs = bytes([0xfd, 0, 0xfd, 2, 0xfd, 3, 0xfd, 4])
literal = bytes([15]) + bytes([0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0])
pix += bytes([len(runs)]) + runs + bytes([len(literal)]) + literal
body += op(0x0098) + pix
if len(body) % 2: body += b'\x00'
body += op(0x00ff)
pict = struct.pack('>H', (10 + len(body)) & 0xffff) + rect(0, 0, 100, 160) + body
open('plain.pict', 'wb').write(pict)
open('header.pict', 'wb').write(bytes(512) + pict)
# the same image shown over 40,000 x 40,000 pixels around a 10 x 10 frame:
# only the frame's pixels are scaled, the middle of the second row's runs
big = pix.replace(rect(80, 130, 88, 146), rect(-20000, -20000, 20000, 20000))
body = op(0x0011) + op(0x02ff) + op(0x0c00) + bytes(24) + op(0x0098) + big
if len(body) % 2: body += b'\x00'
body += op(0x00ff)
open('huge.pict', 'wb').write(w(0) + rect(0, 0, 10, 10) + body)
PY
cat > s.dz <<'DZ'
on startUp
  create stack "pict"
  set the rect of stack "pict" to 100,100,300,220
  go stack "pict"
  set the backgroundColor of this card to "#f0f0e0"
  import paint from file "header.pict"
  put "imported:" && the result && the paintCompression of last image \
      && the width of last image && the height of last image
  set the name of last image to "withheader"
  import paint from file "plain.pict"
  set the name of last image to "plain"
  put "same data:" && (the text of image "plain" = the text of image "withheader")
  set the left of image "plain" to 20
  set the top of image "plain" to 10
  hide image "withheader"
  wait 0 ticks
  export snapshot from rect "0,0,200,120" of this card to file "card.png" as png
  export image "plain" to file "plain.png" as png
  put "exported:" && the result
  import paint from file "huge.pict"
  export last image to file "huge.png" as png
  put "huge:" && the width of last image && the height of last image
  close stack "pict"
end startUp
DZ
dz s.dz
echo "status $?"
# inside the red rectangle, on its black frame, in the oval; the image's
# black and green runs of its first row and two pixels of its second
for p in 40,35 30,20 135,30 151,91 159,91 163,97 147,96; do
  convert card.png -format "%[pixel:p{$p}] " info:
done
echo
# the picture exported: its pixels where it draws, transparent elsewhere
identify -format "%w %h " plain.png
for p in 20,25 135,85 0,0; do
  convert plain.png -format "%[pixel:p{$p}] " info:
done
echo
convert huge.png -format "%[pixel:p{0,0}] %[pixel:p{9,9}]" info:
echo
compare -metric AE "$here/pict.png" card.png null: 2>&1
echo " pixels differ (reviewed picture)"
[ -n "$DZ_KEEP_PICTURES" ] && cp card.png "$DZ_KEEP_PICTURES/pict.png"
exit 0
