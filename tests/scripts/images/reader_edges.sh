# XBM and BMP files at the edges of their forms: the bits of an XBM may
# begin on the line of its declaration, after the brace (or all stand on
# one long line), or on the brace's own line; a hot spot beyond the
# picture (or below 1) is kept inside it, as the hotSpot property keeps
# what is set; a BMP of no width or no height is refused (error 263).
mkdir "$DZ_TEST_WORK/in" && cd "$DZ_TEST_WORK/in" || exit 2
python3 - <<'PY'
import struct
def xbm(name, w, h, extra=''):
    return ('#define %s_width %d\n#define %s_height %d\n%s' % (name, w, name, h, extra)
            + 'static unsigned char %s_bits[] = {' % name)
bits = [0x01, 0x03, 0x07, 0x0f, 0x03, 0x01]
def write(path, text):
    open(path, 'w').write(text)
hexes = ', '.join('0x%02x' % b for b in bits)
# the bits begin after the brace, go on on the next line
write('brace.xbm', xbm('brace', 8, 6) + ' 0x01, 0x03, 0x07,\n   0x0f, 0x03, 0x01 };\n')
# all on the line of the brace
write('oneline.xbm', xbm('oneline', 8, 6) + hexes + '};\n')
# a wide picture whose bits stand on one line of 600 characters
wide = [0xff, 0x00] * 50
write('wide.xbm', xbm('wide', 800, 1) + ', '.join('0x%02x' % b for b in wide) + ' };\n')
# the brace and the bits on the line after the declaration
write('nextline.xbm', xbm('nextline', 8, 6)[:-1] + '\n{ ' + hexes + ' };\n')
# hot spots beyond the picture, and below it
write('farhot.xbm', xbm('farhot', 8, 6, '#define farhot_x_hot 40000\n#define farhot_y_hot 7\n')
      + hexes + '};\n')
write('lowhot.xbm', xbm('lowhot', 8, 6, '#define lowhot_x_hot 0\n#define lowhot_y_hot -7\n')
      + hexes + '};\n')
def bmp(w, h, hx, hy):
    row = b'\x00\x00\xff' * w
    row += b'\x00' * ((4 - len(row) % 4) % 4)
    rows = row * h
    return (b'BM' + struct.pack('<IHHI', 54 + len(rows), hx, hy, 54)
            + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
open('farhot.bmp', 'wb').write(bmp(4, 3, 40000, 65535))
open('height0.bmp', 'wb').write(bmp(4, 0, 1, 1) + b'\x00' * 64)
open('width0.bmp', 'wb').write(bmp(0, 3, 1, 1) + b'\x00' * 64)
PY
cat > ../s.dz <<'DZ'
on startUp
  set the defaultFolder to "in"
  create stack "s"
  set the defaultStack to "s"
  repeat for each line f in the files
    try
      import paint from file f
      put f & ":" && the width of last image && the height of last image & \
          ", hot spot" && the hotSpot of last image
      if char -3 to -1 of f is "xbm" then
        put "  pixels:" && pixels(the imageData of last image, the width of last image)
      end if
    catch e
      put f & ": refused" && item 1 of e
    end try
  end repeat
  create image "ref"
  set the fileName of image "ref" to "farhot.xbm"
  put "by fileName: hot spot" && the hotSpot of image "ref"
end startUp

-- the first 16 pixels of each row, 1 for black
function pixels d, w
  repeat with y = 0 to (length(d) div (4 * w)) - 1
    repeat with x = 0 to min(w, 16) - 1
      put (255 - charToNum(char (y * w + x) * 4 + 2 of d)) div 255 after r
    end repeat
    put space after r
  end repeat
  return word 1 to -1 of r
end pixels
DZ
dz ../s.dz
echo "status $?"
