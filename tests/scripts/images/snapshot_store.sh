# A snapshot keeps its pixels and stores them, as the 32-bit runs it always
# had, when the stored form is needed: read (text, size), copied, saved,
# turned first. The runs decode to the pixels shown; under another
# paintCompression the snapshot takes that form; a flip of a closed image
# survives the opening of its card.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "shots"
  set the defaultStack to "shots"
  set the rect of stack "shots" to 0,0,120,90
  repeat with i = 1 to 12
    create graphic
    set the rect of it to i * 7, i * 5, i * 7 + 30, i * 5 + 20
    set the lineSize of it to i mod 3 + 1
    set the foregroundColor of it to (i * 20) & "," & (250 - i * 20) & ",60"
  end repeat
  import snapshot from this card
  set the name of last image to "a"
  hide image "a"
  put the imageData of image "a" into shown
  import snapshot from this card
  set the name of last image to "c"
  hide image "c"
  set the angle of image "c" to 90
  -- the stored form: 32-bit runs that decode to the same pixels
  put the paintCompression of image "a" && (the size of image "a" > 0) \
      && (the size of image "a" = length(the text of image "a"))
  put the text of image "a" into stored
  create image "b"
  set the rect of image "b" to the rect of image "a"
  set the text of image "b" to stored
  put "runs" && (the imageData of image "b" is shown)
  clone image "a"
  put "copy" && (the imageData of last image is shown) && (the text of last image is stored)
  set the paintCompression to "png"
  import snapshot from rect "0,0,60,40" of this card
  put "png" && the paintCompression of last image
  -- a flip of a closed image survives the opening of its card
  flip image "b" horizontal
  put the imageData of image "b" into flipped
  go stack "shots"
  save this stack as $1
  delete stack "shots"
  put "saved" && (the imageData of image "a" of stack ($1) is shown) \
      && (the text of image "c" of stack ($1) is stored) && the angle of image "c" of stack ($1) \
      && (the imageData of image "b" of stack ($1) is flipped) && (flipped is not shown)
end startUp
DZ
dz s.dz "$DZ_TEST_WORK/shots.dz"
