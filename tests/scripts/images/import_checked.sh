# Import refuses an image file that cannot be decoded, in every format, with
# error 263 and nothing on standard error: PngSuite's corrupt files and
# hand-made PNG, JPEG and GIF files (a width of 0, a bad row filter, image
# data cut short, a claimed 100000 x 100000, a JPEG of height 0, a
# GIF without its picture). Files that decode import at their size, named
# after the file; a BMP's two reserved words are its hot spot, imported or
# referenced by fileName.
here=$PWD
mkdir "$DZ_TEST_WORK/in" && cd "$DZ_TEST_WORK/in" || exit 2
cp "$here"/../../data/pngsuite/x*.png "$here"/../../data/pngsuite/basn0g01.png \
   "$here"/../../data/pngsuite/basi6a08.png .
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    c = struct.pack('>I', len(data)) + kind + data
    return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def png(w, h, rows, ihdr_extra=b'\x08\x02\x00\x00\x00', cut=None):
    idat = zlib.compress(rows)
    if cut is not None:
        idat = idat[:cut]
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>II', w, h) + ihdr_extra)
            + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
good = b''.join(b'\x00' + b'\x40\x80\xc0' * 4 for _ in range(3))
open('good.png', 'wb').write(png(4, 3, good))
open('width0.png', 'wb').write(png(0, 3, good))
open('filter.png', 'wb').write(png(4, 3, b''.join(b'\x09' + b'\x40\x80\xc0' * 4 for _ in range(3))))
open('short.png', 'wb').write(png(4, 3, good, cut=8))
open('huge.png', 'wb').write(png(100000, 100000, b'\x00' * 1000))
# JPEG: a frame of height 0
jpeg = bytes.fromhex('ffd8ffdb004300' + '01' * 64 + 'ffc0000b080000001001011100'
                     'ffc4001f0000010501010101010100000000000000000102030405060708090a0b'
                     'ffda0008010100003f00') + bytes(range(256)) * 2 + b'\xff\xd9'
open('height0.jpg', 'wb').write(jpeg)
# GIF: a screen descriptor and nothing after it
open('empty.gif', 'wb').write(b'GIF89a\x04\x00\x03\x00\x00\x00\x00' + b'\x3b' * 40)
# BMP of 8 x 8 at 24 bits whose reserved words are 5 and 7
rows = b'\x00\x00\xff' * 8 * 8
open('hot.bmp', 'wb').write(b'BM' + struct.pack('<IhhI', 54 + len(rows), 5, 7, 54)
    + struct.pack('<IiiHHIIiiII', 40, 8, 8, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
PY
cat > ../s.dz <<'DZ'
on startUp
  set the defaultFolder to "in"
  create stack "s"
  set the defaultStack to "s"
  repeat for each line f in the files
        try
      import paint from file f
      put f & ":" && the name of last image && the width of last image && the height of last image
    catch e
      put f & ": refused" && item 1 of e
    end try
  end repeat
  put "hot spot" && the hotSpot of image "hot.bmp"
  create image "ref"
  set the fileName of image "ref" to "hot.bmp"
  put "hot spot by fileName" && the hotSpot of image "ref" && the width of image "ref"
  import paint from file the defaultFolder & "/good.png"
  put "by path:" && the short name of last image
end startUp
DZ
cd ..
dz s.dz 2>err.txt
echo "status $?"
echo "standard error: $(wc -c < err.txt) bytes"
