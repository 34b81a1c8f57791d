# Magnified editing: the image's magnify property opens the palette stack
# "Magnify" (its size from the image's), the magnifier shows the area round
# the image's centre eight times larger, pencil clicks and a brush drag in
# the magnifier paint the image's pixels under them, the area's frame is
# dragged on the image, magnifying a second image ends the first's, and
# closing the palette ends it. Both windows are compared with the reviewed
# pictures.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
function pixel n, x, y
  put the width of image n of stack "w" into w
  if charToNum(char y * w + x + 1 of the alphaData of image n of stack "w") is 0 then return "clear"
  put the imageData of image n of stack "w" into d
  put 4 * (y * w + x) into k
  return charToNum(char k + 2 of d) & "," & charToNum(char k + 3 of d) & "," & charToNum(char k + 4 of d)
end pixel

function checks w, h
  put empty into d
  repeat with y = 0 to h - 1
    repeat with x = 0 to w - 1
      if (x div 4 + y div 4) mod 2 is 0 then put numToChar(0) & numToChar(230) & numToChar(230) & numToChar(230) after d
      else put numToChar(0) & numToChar(90) & numToChar(160) & numToChar(90) after d
    end repeat
  end repeat
  return d
end checks

on startUp
  create stack "Magnify"
  set the defaultStack to "Magnify"
  create magnifier "m"
  set the rect of magnifier "m" to 0,0,512,512
  set the script of this card to "on mouseUp" & return & "put " & quote & "a magnifier with nothing to show leaves the click to the card" & quote & return & "end mouseUp"
  click at 30,30
  create stack "w"
  set the rect of stack "w" to 100,100,340,260
  go stack "w"
  set the backgroundColor of this card to "#d8d8d8"
  create image "tall"
  set the rect of image "tall" to 160,20,180,120
  set the imageData of image "tall" to checks(20, 100)
  create image "p"
  set the rect of image "p" to 20,20,120,100
  set the imageData of image "p" to checks(100, 80)
  choose pencil tool
  set the magnify of image "tall" to true
  put "tall image: palette" && the width of stack "Magnify" & "x" & the height of stack "Magnify"
  set the magnify of image "p" to true
  put "magnifying p: tall" && the magnify of image "tall" && "p" && the magnify of image "p"
  put "palette" && the width of stack "Magnify" & "x" & the height of stack "Magnify"
  -- the area shown is 32 x 32 round the centre: from 34,24
  set the penColor to "#c00000"
  set the defaultStack to "Magnify"
  click at 17,9
  put "magnifier 17,9 painted image pixel 36,25:" && pixel("p", 36, 25) && "and left 35,25" && pixel("p", 35, 25)
  set the penColor to "black"
  drag from 4,100 to 250,100
  put "a pencil drag across the magnifier: 34,36" && pixel("p", 34, 36) && "65,36" && pixel("p", 65, 36)
  choose brush tool
  set the brushColor to "#2040ff"
  drag from 40,200 to 200,240
  put "a brush drag: 44,51 is" && pixel("p", 44, 51)
  set the defaultStack to "w"
  choose pencil tool
  -- the frame lies 1 to 8 pixels round the area: drag it by its left edge
  drag from 50,50 to 30,50
  put "frame dragged: a magnifier click now paints 16,25"
  set the defaultStack to "Magnify"
  click at 17,9
  put "16,25 is" && pixel("p", 16, 25)
  -- a click shows the stack's window as it is now
  set the defaultStack to "w"
  click at 230,150
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
# The last picture of each window: the stack's is 240 pixels wide, the
# palette's 256.
for id in $(ls shots | sed 's/-.*//' | sort -u -V); do
  last=shots/$(ls shots | grep "^$id-" | sort -V | tail -1)
  name=magnify_palette
  [ "$(identify -format %w "$last")" = 240 ] && name=magnify_image
  echo "$name: $(compare -metric AE "$here/$name.png" "$last" null: 2>&1)"
  [ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/$name.png"
done | sort

# The end of magnified editing: the palette closed, the property false.
cat > e.dz <<'DZ'
on startUp
  create stack "Magnify"
  set the defaultStack to "Magnify"
  create magnifier "m"
  set the rect of magnifier "m" to 0,0,256,256
  create stack "w"
  go stack "w"
  create image "p"
  set the rect of image "p" to 0,0,40,40
  choose pencil tool
  set the magnify of image "p" to true
  put "on: the magnify of p is" && the magnify of image "p" && "and the palette is open:" && (the mode of stack "Magnify" is not 0)
  close stack "Magnify"
  put "palette closed: the magnify of p is" && the magnify of image "p"
  set the magnify of image "p" to true
  set the magnify of image "p" to false
  put "set to false: the magnify of p is" && the magnify of image "p" && "and the palette mode" && the mode of stack "Magnify"
  set the magnify of image "p" to true
  click at 20,20 with commandKey
  put "a command-click with the pencil ends it:" && the magnify of image "p"
  click at 20,20 with commandKey
  put "and another starts it:" && the magnify of image "p"
  try
    set the magnify of image "p" to "maybe"
  catch e
    put "not a boolean: error" && item 1 of e
  end try
  close stack "w"
end startUp
DZ
dz e.dz
echo "status $?"

# The magnifier's record in a stack file: saved and read back.
cat > r.dz <<'DZ'
on startUp
  create stack "Magnify"
  set the defaultStack to "Magnify"
  create magnifier "m"
  set the rect of magnifier "m" to 0,0,128,96
  save stack "Magnify" as "mag.dzs"
end startUp
DZ
cat > l.dz <<'DZ'
on startUp
  go stack "mag.dzs"
  put "read back:" && the name of magnifier 1 && "at" && the rect of magnifier 1
  save stack "Magnify" as "mag2.dzs"
  close stack "Magnify"
end startUp
DZ
dz r.dz && dz l.dz
cmp mag.dzs mag2.dzs && echo "saved again to the same bytes"
exit 0
