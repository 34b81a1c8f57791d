# Images drawn on a card: a masked picture with several inks and blend
# levels over coloured stripes, a picture with partial alpha, and the same
# picture scaled up and down by both resize qualities. The window's pixels
# (the display's DZSNAPSHOTS hook) are compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
-- A 32 x 32 picture: red across, green down, a disc as its mask.
function picture
  put empty into d
  repeat with y = 0 to 31
    repeat with x = 0 to 31
      put numToChar(0) & numToChar(x * 8) & numToChar(y * 8) & numToChar(160) after d
    end repeat
  end repeat
  return d
end picture

function disc
  put empty into m
  repeat with y = 0 to 31
    repeat with x = 0 to 31
      if (x - 15.5) ^ 2 + (y - 15.5) ^ 2 < 256 then put numToChar(255) after m
      else put numToChar(0) after m
    end repeat
  end repeat
  return m
end disc

function fade
  put empty into a
  repeat with y = 0 to 31
    repeat with x = 0 to 31
      put numToChar(x * 8) after a
    end repeat
  end repeat
  return a
end fade

on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,420,340
  go stack "pic"
  set the backgroundColor of this card to "#f0f0f0"
  put "#2040c0,#e0e040,#40a040,#c04040" into stripes
  repeat with i = 1 to 4
    create group
    set the lockLocation of last group to true
    set the rect of last group to 0, 10 + (i - 1) * 20, 320, 10 + i * 20
    set the opaque of last group to true
    set the backgroundColor of last group to item i of stripes
  end repeat
  put picture() into p
  put disc() into m
  put 0 into n
  repeat for each item k in "srcCopy,srcOr,srcAnd,srcXor,notSrcCopy,blend"
    add 1 to n
    create image k
    set the rect of image k to 8 + (n - 1) * 52, 24, 8 + (n - 1) * 52 + 32, 56
    set the imageData of image k to p
    set the maskData of image k to m
    set the ink of image k to k
  end repeat
  repeat for each item b in "25,50,75"
    create image ("blend" & b)
    set the rect of image ("blend" & b) to 8 + (b / 25 - 1) * 52, 100, 8 + (b / 25 - 1) * 52 + 32, 132
    set the imageData of image ("blend" & b) to p
    set the maskData of image ("blend" & b) to m
    set the blendLevel of image ("blend" & b) to b
  end repeat
  create image "alpha"
  set the rect of image "alpha" to 164, 100, 196, 132
  set the imageData of image "alpha" to p
  set the alphaData of image "alpha" to fade()
  put 0 into n
  repeat for each item q in "good,best"
    repeat for each item size in "64,20"
      add 1 to n
      create image (q & size)
      set the rect of image (q & size) to 0,0,32,32
      set the imageData of image (q & size) to p
      set the maskData of image (q & size) to m
      set the lockLocation of image (q & size) to true
      set the resizeQuality of image (q & size) to q
      set the rect of image (q & size) to 8 + (n - 1) * 76, 160, 8 + (n - 1) * 76 + size, 160 + size
    end repeat
  end repeat
  wait 0 ticks
  close stack "pic"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/inks.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/inks.png"
exit 0
