# Images as patterns and cursors: two buttons and a field whose
# backgroundPattern names one image share its pixels as a tiled fill (the
# card's names another), a pattern changed while shown draws at once, and
# the cursor set to an image's id is made from it (an id that no image has
# is refused). The window is compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
function tile w, h, a, b
  put empty into d
  repeat with y = 0 to h - 1
    repeat with x = 0 to w - 1
      if (x div (w div 2) + y div (h div 2)) mod 2 is 0 then put a after d
      else put b after d
    end repeat
  end repeat
  return d
end tile

on startUp
  create stack "pat"
  set the rect of stack "pat" to 100,100,340,260
  go stack "pat"
  create image "checks"
  set the rect of image "checks" to 0,0,8,8
  set the imageData of image "checks" to tile(8, 8, numToChar(0) & numToChar(200) & numToChar(40) & numToChar(40), numToChar(0) & numToChar(255) & numToChar(255) & numToChar(255))
  hide image "checks"
  create image "stripes"
  set the rect of image "stripes" to 0,0,6,6
  set the imageData of image "stripes" to tile(6, 6, numToChar(0) & numToChar(40) & numToChar(80) & numToChar(200), numToChar(0) & numToChar(200) & numToChar(220) & numToChar(255))
  hide image "stripes"
  set the backgroundPattern of this card to the id of image "stripes"
  repeat with n = 1 to 2
    create button ("b" & n)
    set the style of button ("b" & n) to "rectangle"
    set the opaque of button ("b" & n) to true
    set the showName of button ("b" & n) to false
    set the rect of button ("b" & n) to 20 + (n - 1) * 110, 20, 110 + (n - 1) * 110, 80
    set the backgroundPattern of button ("b" & n) to the id of image "checks"
  end repeat
  create field "f"
  set the rect of field "f" to 20,100,110,140
  set the backgroundPattern of field "f" to the id of image "stripes"
  set the backgroundPattern of field "f" to the id of image "checks"
  put "pattern of b2:" && (the backgroundPattern of button "b2" is the id of image "checks")
  set the cursor to the id of image "checks"
  put "cursor from an image: the cursor is the image's id" && (the cursor is the id of image "checks")
  try
    set the cursor to 5000
  catch e
    put "no image 5000: error" && item 1 of e
  end try
  set the cursor to arrow
  click at 200,140
  close stack "pat"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
last=shots/$(ls shots | sort -V | tail -1)
compare -metric AE "$here/patterns.png" "$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/patterns.png"
exit 0
