# The colour-palette control: its grid of the display's 256 palette
# colours, a cell picked by a click with the browse tool (drawn with a
# raised border), selectedColor read and set, a word that is no colour
# refused with the pick kept, and a click under the pointer tool that
# selects the control without picking. The window is compared with the
# reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
on startUp
  create stack "pal"
  set the rect of stack "pal" to 100,100,300,300
  go stack "pal"
  create colorPalette "p"
  set the rect of colorPalette "p" to 20,20,180,180
  put "none picked: [" & the selectedColor of colorPalette "p" & "]"
  click at 25,25
  put "first cell:" && the selectedColor of colorPalette "p"
  click at 175,175
  put "last cell:" && the selectedColor of colorPalette "p"
  set the selectedColor of colorPalette "p" to "#ff0000"
  put "set to #ff0000:" && the selectedColor of colorPalette "p"
  try
    set the selectedColor of colorPalette "p" to "nocolour"
  catch e
    put "nocolour: error" && item 1 of e && "and still" && the selectedColor of colorPalette "p"
  end try
  choose pointer tool
  click at 100,100
  put "pointer click: selected" && the selected of colorPalette "p" && "colour" && the selectedColor of colorPalette "p"
  set the selected of colorPalette "p" to false
  choose browse tool
  click at 100,100
  put "middle cell:" && the selectedColor of colorPalette "p"
  wait 0 ticks
  close stack "pal"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
last=shots/$(ls shots | sort -V | tail -1)
compare -metric AE "$here/palette.png" "$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/palette.png"
exit 0
