# A card with a background group, nested groups, flat borders, bevels and a
# pattern, drawn into its window when the engine waits, written by the
# display's DZSNAPSHOTS hook and compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,340,260
  go stack "pic"
  set the backgroundColor of this card to "#e8e8f0"
  create background "bg"
  set the lockLocation of group "bg" to true
  set the rect of group "bg" to 0,0,240,36
  set the opaque of group "bg" to true
  set the backgroundColor of group "bg" to "#a0c0e0"
  set the showBorder of group "bg" to true
  set the threeD of group "bg" to true
  create group "outer"
  set the lockLocation of group "outer" to true
  set the rect of group "outer" to 12,48,132,148
  set the opaque of group "outer" to true
  set the backgroundColor of group "outer" to "#ffe0c0"
  set the borderColor of group "outer" to "#804000"
  set the showBorder of group "outer" to true
  set the threeD of group "outer" to false
  set the borderWidth of group "outer" to 3
  create group "inner" in group "outer"
  set the lockLocation of group "inner" to true
  set the rect of group "inner" to 32,68,112,128
  set the opaque of group "inner" to true
  set the backgroundColor of group "inner" to "white"
  set the showBorder of group "inner" to true
  set the threeD of group "inner" to true
  set the topColor of group "inner" to "#4060c0"
  set the bottomColor of group "inner" to "#c0d0ff"
  create group "patterned"
  set the lockLocation of group "patterned" to true
  set the rect of group "patterned" to 148,48,228,148
  set the opaque of group "patterned" to true
  set the backgroundPattern of group "patterned" to 3
  set the showBorder of group "patterned" to true
  set the threeD of group "patterned" to true
  set the borderWidth of group "patterned" to 4
  wait 0 ticks
  close stack "pic"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/card_picture.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/card_picture.png"
exit 0
