# Image records: a stack with an image of each stored form is saved, read
# back and saved again to the same bytes; what each image shows survives.
cd "$DZ_TEST_WORK" || exit 2
cat > make.dz <<'DZ'
function pixels n, colours
  put empty into d
  repeat with i = 0 to n - 1
    put i mod colours into c
    put numToChar(0) & numToChar(c * 37 mod 256) & numToChar(c * 11 mod 256) & numToChar(c) after d
  end repeat
  return d
end pixels

-- The colours alone: a true-colour picture reads its first bytes as 255.
function colours d
  put empty into out
  repeat with i = 0 to length(d) div 4 - 1
    put numToChar(0) & char 4 * i + 2 to 4 * i + 4 of d after out
  end repeat
  return out
end colours

on report
  repeat with i = 1 to the number of images
    put the short name of image i && the paintCompression of image i && the size of image i \
        && the rect of image i && (colours(the imageData of image i) is pixels(the width of image i * the height of image i, char 2 to -1 of the short name of image i)) \
        && (the maskData of image i is the alphaData of image i) \
        && charToNum(char 1 of the maskData of image i) && charToNum(char 3 of the maskData of image i)
  end repeat
end report

on startUp
  if the number of images > 0 then
    report
    save this stack as $1
    quit
  end if
  put "the stored forms"
  repeat for each item c in "3,8,9,16,17,256,300"
    put "c" & c into n
    create image n
    set the rect of image n to 0,0,23,17
    set the imageData of image n to pixels(23 * 17, c)
    -- the pixels go through the colour reduction when the mask is set
    if c is not 300 then set the maskData of image n to the maskData of image n
  end repeat
  set the paintCompression to "png"
  create image "c1000"
  set the rect of image "c1000" to 0,0,40,30
  set the imageData of image "c1000" to pixels(1200, 1000)
  set the paintCompression to "rle"
  create image "c2"
  set the rect of image "c2" to 0,0,9,9
  set the imageData of image "c2" to pixels(81, 2)
  -- reduced to its two colours, the GIF keeps them exactly
  set the paintCompression to "gif"
  set the maskData of image "c2" to the maskData of image "c2"
  set the paintCompression to "rle"
  -- hidden pixels read as the first colour met: this one shows its mask
  create image "c4"
  set the rect of image "c4" to 0,0,13,7
  set the imageData of image "c4" to pixels(91, 4)
  put empty into m
  repeat with i = 1 to 91
    put numToChar(i mod 3) after m
  end repeat
  set the maskData of image "c4" to m
  set the hotSpot of image "c4" to 3,5
  set the angle of image "c4" to 30
  report
  save this stack as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
echo "read back"
dz first.dz second.dz
cmp first.dz second.dz && echo "second save is equal to the first"
