# An opaque picture of more than 256 colours is written as JPEG and PNG
# straight from its pixmap: the files must be the bytes the general writer
# makes of the same pixels (the twin image's full mask takes that path), at
# a width whose rows come in several strips and a remainder; the PNG reads
# back as the same pixels in the engine and in Pillow, and passes pngcheck.
# A picture of few colours still becomes a palette PNG.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "s"
  set the defaultStack to "s"
  set the jpegQuality to 75
  put empty into d
  put empty into m
  repeat with y = 0 to 69
    repeat with x = 0 to 299
      put numToChar(0) & numToChar(x mod 256) & numToChar((y * 3 + x div 256 * 40) mod 256) & numToChar((x + y) mod 256) after d
      put numToChar(255) after m
    end repeat
  end repeat
  repeat for each item n in "plain,masked"
    create image n
    set the rect of image n to 0,0,300,70
    set the imageData of image n to d
  end repeat
  set the maskData of image "masked" to m
  flip image "plain" horizontal
  flip image "plain" horizontal
  export image "plain" to p as jpeg
  export image "masked" to q as jpeg
  put "jpeg" && (length(p) > 1000) && (p is q)
  put p into url "binfile:plain.jpeg"
  export image "plain" to p as png
  export image "masked" to q as png
  put "png" && (length(p) > 100) && (p is q)
  put p into url "binfile:plain.png"
  import paint from file "plain.png"
  put "png back" && the width of last image && the height of last image \
      && (the imageData of last image is the imageData of image "plain")
  put the imageData of image "plain" into url "binfile:plain.raw"
  create image "few"
  set the rect of image "few" to 0,0,20,20
  put empty into d
  repeat 400
    put numToChar(0) & numToChar(9) & numToChar(99) & numToChar(199) after d
  end repeat
  set the imageData of image "few" to d
  export image "few" to file "few.png" as png
end startUp
DZ
dz s.dz
echo "status $?"
pngcheck -q plain.png && echo "pngcheck passed"
for f in plain few; do pngcheck -v $f.png | grep -o "palette\|24-bit RGB" | sort -u; done
identify -format "%m %wx%h\n" plain.jpeg
/usr/bin/python3 - <<'PY'
from PIL import Image
raw = open("plain.raw", "rb").read()
argb = bytes(b for i, b in enumerate(raw) if i % 4)
print("Pillow reads the pixels:", Image.open("plain.png").convert("RGB").tobytes() == argb)
PY
