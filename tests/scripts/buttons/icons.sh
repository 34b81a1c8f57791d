# Icons by id from images of the stack: the icon above a centred label, at
# the right of a left-aligned one, alone, and the hilite icon of a hilited
# button; an id that names no image shows no icon.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
convert -size 16x16 xc:'#d03030' -fill '#ffffff' -draw 'rectangle 5,5 10,10' red.png
convert -size 16x16 xc:'#3030d0' blue.png
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "icons"
  set the rect of stack "icons" to 100,100,360,220
  go stack "icons"
  set the backgroundColor of this card to "#e0e0e0"
  create image "red"
  set the text of image "red" to url "binfile:red.png"
  create image "blue"
  set the text of image "blue" to url "binfile:blue.png"
  hide image "red"
  hide image "blue"
  create button "above"
  set the rect of button "above" to 10,10,90,60
  set the icon of button "above" to "red"
  create button "right"
  set the rect of button "right" to 100,10,240,40
  set the textAlign of button "right" to "left"
  set the icon of button "right" to the short id of image "red"
  create button "alone"
  set the rect of button "alone" to 10,70,50,110
  set the showName of button "alone" to false
  set the icon of button "alone" to "red"
  set the hiliteIcon of button "alone" to "blue"
  set the hilite of button "alone" to true
  create button "none"
  set the rect of button "none" to 60,70,140,110
  set the icon of button "none" to 99999
  put "ids:" && the icon of button "above" && the hiliteIcon of button "alone" && the icon of button "none" && the showIcon of button "none"
  put "formatted:" && the formattedWidth of button "alone" && the formattedHeight of button "alone"
  wait 0 ticks
  close stack "icons"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?" $(ls shots)
compare -metric AE "$here/icons.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/icons.png"
exit 0
