# Imported GIF, PNG and JPEG files read back the same pixels whichever comes
# first after the import: the pixels, the mask, the alpha and a frame count
# read at once; a flip; the screen gamma changed between the import and the
# first read (a PNG's colours follow the new gamma); the same file imported
# twice, the first read last; an image imported over another's pixels; an
# image deleted before it is read. Digests of the data.
here=$PWD
mkdir "$DZ_TEST_WORK/in" && cd "$DZ_TEST_WORK/in" || exit 2
d="$here/../../data"
cp "$d"/pngsuite/basn2c08.png "$d"/pngsuite/basn3p04.png \
   "$d"/pngsuite/basn4a08.png "$d"/pngsuite/basn6a16.png \
   "$d"/pngsuite/basi0g16.png "$d"/pngsuite/tbrn2c08.png \
   "$d"/pngsuite/g03n2c08.png "$d"/pngsuite/g25n3p04.png \
   "$d"/images/pillow/jpeg/hopper.jpg "$d"/images/pillow/jpeg/hopper_gray.jpg \
   "$d"/images/gif/gifs/static_transparent.gif \
   "$d"/images/gif/gifs/animated_transparent_loop.gif \
   "$d"/images/pillow/gif/hopper.gif . || exit 2
cat > ../s.dz <<'DZ'
on startUp
  set the defaultFolder to "in"
  create stack "s"
  set the defaultStack to "s"
  repeat for each line f in the files
    import paint from file f
    put f && the width of last image && the height of last image && \
        digests(the number of images) && the frameCount of last image
    delete last image
  end repeat
  repeat for each item f in "basn6a16.png,hopper.jpg,hopper.gif"
    import paint from file f
    flip image 1 horizontal
    put f && "flipped" && digests(1)
    delete image 1
  end repeat
  repeat for each item f in "g03n2c08.png,basn4a08.png,hopper.jpg"
    import paint from file f
    set the screenGamma to 1.0
    put f && "gamma 1" && digests(1)
    set the screenGamma to 1.7
    delete image 1
  end repeat
  import paint from file "g25n3p04.png"
  import paint from file "g25n3p04.png"
  put "twice" && digests(1) && digests(2)
  set the imageData of image 1 to the imageData of image 2
  put "over" && digests(1)
  -- an image deleted before it was read, then another imported
  import paint from file "basn2c08.png"
  delete last image
  import paint from file "hopper.jpg"
  put "after a deleted one" && digests(the number of images)
end startUp

function digests n
  return md5hex(the imageData of image n) && md5hex(the maskData of image n) \
      && md5hex(the alphaData of image n)
end digests

function md5hex s
  get binaryDecode("H*", md5Digest(s), h)
  return h
end md5hex
DZ
cd ..
dz s.dz
echo "status $?"
