# Flips, turns and crops keep the moved pixels and store them when they are
# needed: a read of the stored form, a copy, a save. Each reads back the
# pixels it moved, before and after the stack is saved and opened.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "edits"
  set the defaultStack to "edits"
  create image "a"
  set the rect of image "a" to 0,0,3,2
  -- 3 x 2 pixels a b c / d e f
  put empty into d
  repeat for each char c in "abcdef"
    put numToChar(0) & c & c & c after d
  end repeat
  set the imageData of image "a" to d
  flip image "a" horizontal
  put letters(the imageData of image "a") && the paintCompression of image "a" && (the size of image "a" > 0)
  rotate image "a" by 90
  put letters(the imageData of image "a") && the width of image "a" && the height of image "a"
  clone image "a"
  put "copy" && letters(the imageData of last image)
  crop image "a" to the topLeft of image "a" & "," & (item 1 of the topLeft of image "a" + 2) & "," & (item 2 of the topLeft of image "a" + 2)
  put letters(the imageData of image "a") && the width of image "a" && the height of image "a"
  set the paintCompression to "png"
  flip image "a" vertical
  save this stack as $1
  delete stack "edits"
  put "saved" && the paintCompression of image "a" of stack ($1) \
      && letters(the imageData of image "a" of stack ($1))
end startUp

-- The second byte of each pixel, as a letter where it is one.
function letters d
  put empty into out
  repeat with k = 0 to length(d) div 4 - 1
    put 4 * k + 2 into i
    if char i of d is in "abcdef" then put char i of d after out else put "." after out
  end repeat
  return out
end letters
DZ
dz s.dz "$DZ_TEST_WORK/edits.dz"
