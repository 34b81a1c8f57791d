# Images as the patterns of every colour slot: the stack's background
# pattern shows on its card, which sets none; a flat border, the top and
# bottom of a bevel, a shadow, and a graphic's line and fill draw tiled
# with the pictures their patterns name. The window is compared with the
# reviewed picture.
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

function argb r, g, b
  return numToChar(0) & numToChar(r) & numToChar(g) & numToChar(b)
end argb

on picture n, w, h, a, b
  create image n
  set the rect of image n to 0, 0, w, h
  set the imageData of image n to tile(w, h, a, b)
  hide image n
end picture

on startUp
  create stack "slots"
  set the rect of stack "slots" to 100,100,340,260
  go stack "slots"
  picture "checks", 8, 8, argb(200, 40, 40), argb(255, 255, 255)
  picture "stripes", 6, 6, argb(230, 230, 160), argb(200, 220, 255)
  picture "dots", 4, 4, argb(20, 120, 20), argb(160, 240, 160)
  set the backgroundPattern of stack "slots" to the id of image "stripes"
  create button "border"
  set the style of button "border" to "rectangle"
  set the showName of button "border" to false
  set the threeD of button "border" to false
  set the showBorder of button "border" to true
  set the borderWidth of button "border" to 6
  set the opaque of button "border" to true
  set the backgroundColor of button "border" to "white"
  set the rect of button "border" to 16,16,106,70
  set the borderPattern of button "border" to the id of image "checks"
  create button "bevel"
  set the style of button "bevel" to "rectangle"
  set the showName of button "bevel" to false
  set the threeD of button "bevel" to true
  set the showBorder of button "bevel" to true
  set the borderWidth of button "bevel" to 8
  set the opaque of button "bevel" to true
  set the backgroundColor of button "bevel" to "white"
  set the rect of button "bevel" to 130,16,220,70
  set the topPattern of button "bevel" to the id of image "checks"
  set the bottomPattern of button "bevel" to the id of image "dots"
  create button "shade"
  set the style of button "shade" to "rectangle"
  set the shadow of button "shade" to true
  set the showName of button "shade" to false
  set the opaque of button "shade" to true
  set the backgroundColor of button "shade" to "white"
  set the shadowOffset of button "shade" to 8
  set the rect of button "shade" to 16,90,96,140
  set the shadowPattern of button "shade" to the id of image "dots"
  create graphic "oval"
  set the style of graphic "oval" to "oval"
  set the filled of graphic "oval" to true
  set the lineSize of graphic "oval" to 6
  set the rect of graphic "oval" to 130,86,220,150
  set the foregroundPattern of graphic "oval" to the id of image "dots"
  set the backgroundPattern of graphic "oval" to the id of image "checks"
  put "card pattern:" && (the backgroundPattern of this card is empty) && (the effective backgroundPattern of this card is the id of image "stripes")
  click at 120,150
  close stack "slots"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
last=shots/$(ls shots | sort -V | tail -1)
compare -metric AE "$here/pattern_slots.png" "$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/pattern_slots.png"
exit 0
