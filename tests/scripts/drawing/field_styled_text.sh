# Styled runs in a field, drawn: words in bold, italic and a larger serif
# font (entries of the stack's font table), red text, text on yellow and
# text shifted up, wrapped over the field's lines; the same text in a
# scrolling field, and centred. The runs are written into the saved stack
# by hand, as another program would have saved them, and read back.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > make.dz <<'EOF2'
on startUp
  create stack "styled"
  set the defaultStack to "styled"
  -- fields that give the font table its entries 0 (bold), 1 (italic),
  -- 2 and 3 (the serif at 14 and at 18 points)
  create field "bold"
  set the textStyle of field "bold" to "bold"
  create field "italic"
  set the textStyle of field "italic" to "italic"
  create field "serif"
  set the textFont of field "serif" to "DejaVu Serif"
  set the textSize of field "serif" to 18
  create field "styled"
  put "Plain, bold, italic and serif words; red and on yellow, shifted." into field "styled"
  save stack "styled" as "styled.dz"
end startUp
EOF2
dz make.dz
python3 - <<'PY'
import struct
d = open('styled.dz', 'rb').read()
text = b'Plain, bold, italic and serif words; red and on yellow, shifted.'
para = b'\x0c' + struct.pack('>H', len(text) + 1) + text + b'\x00'
assert d.count(para) == 1
runs = [(b'Plain, ', 0, b''), (b'bold', 0x8, struct.pack('>H', 0)),
        (b', ', 0, b''), (b'italic', 0x8, struct.pack('>H', 1)),
        (b' and ', 0, b''), (b'serif words', 0x8, struct.pack('>H', 3)),
        (b'; ', 0, b''), (b'red', 0x4000, struct.pack('>HHH', 0xc000, 0, 0)),
        (b' and ', 0, b''),
        (b'on yellow', 0x20000, struct.pack('>HHH', 0xffff, 0xf000, 0x3000)),
        (b', ', 0, b''), (b'shifted', 0x10000, struct.pack('>h', -4)),
        (b'.', 0, b'')]
records, at = b'', 0
for piece, flags, atts in runs:
    records += b'\x0d' + struct.pack('>I', flags) + atts + struct.pack('>HH', at, len(piece))
    at += len(piece)
assert at == len(text)
open('styled.dz', 'wb').write(d.replace(para, para + records))
PY
cat > show.dz <<'EOF2'
on startUp
  go stack "styled.dz"
  set the rect of this stack to 100,100,460,330
  hide field "bold"
  hide field "italic"
  hide field "serif"
  set the rect of field "styled" to 10,10,200,150
  put "styles:" && the textStyle of field "bold" && the textSize of field "serif"
  put "text:" && field "styled"
  copy field "styled"
  paste
  set the name of it to "scrolling"
  set the rect of field "scrolling" to 210,10,350,100
  set the style of field "scrolling" to "scrolling"
  set the vScroll of field "scrolling" to 20
  put "scrolled:" && the vScroll of field "scrolling"
  copy field "styled"
  paste
  set the rect of it to 10,160,350,220
  set the textAlign of it to center
  wait 0 ticks
  close this stack
end startUp
EOF2
DZSNAPSHOTS=shots dz show.dz
echo "status $?"
ls shots
compare -metric AE "$here/field_styled_text.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/field_styled_text.png"
exit 0
