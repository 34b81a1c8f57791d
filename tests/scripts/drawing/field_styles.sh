# Fields of every style with text: transparent, opaque, rectangle, shadow,
# scrolling (scrolled part way down), a list with hilited lines, ruled
# lines under fixed-height text, a grid at the tab stops, and text in the
# field's own font, size, style and colours.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "fields"
  set the rect of stack "fields" to 100,100,620,420
  go stack "fields"
  set the backgroundColor of this card to "#e8e8e0"
  put "The quick brown fox jumps over the lazy dog." into sample
  put 0 into n
  repeat for each item s in "transparent,opaque,rectangle,shadow,scrolling"
    add 1 to n
    create field s
    set the rect of field s to 10 + (n - 1) * 100, 10, 100 + (n - 1) * 100, 110
    set the style of field s to s
    put sample into field s
  end repeat
  repeat with i = 1 to 12
    put "Line" && i & return after many
  end repeat
  put many into field "scrolling"
  set the vScroll of field "scrolling" to 30
  create field "list"
  set the rect of field "list" to 10,130,130,230
  set the listBehavior of field "list" to true
  put "apple" & return & "banana" & return & "cherry" & return & "damson" & return & "elder" into field "list"
  set the hilitedLines of field "list" to "2,4"
  create field "ruled"
  set the rect of field "ruled" to 140,130,300,230
  set the showLines of field "ruled" to true
  put sample & return & "Second paragraph." into field "ruled"
  create field "grid"
  set the rect of field "grid" to 310,130,510,230
  set the tabStops of field "grid" to "60,120"
  set the vGrid of field "grid" to true
  set the hGrid of field "grid" to true
  put "one" & tab & "two" & tab & "three" & return & "1" & tab & "2" & tab & "3" into field "grid"
  create field "own font"
  set the rect of field "own font" to 10,240,250,310
  set the textFont of field "own font" to "DejaVu Serif"
  set the textSize of field "own font" to 18
  set the textStyle of field "own font" to "bold,italic"
  set the foregroundColor of field "own font" to "#a02020"
  set the backgroundColor of field "own font" to "#fff8d0"
  put "Bold italic serif" into field "own font"
  create field "centred"
  set the rect of field "centred" to 260,240,510,310
  set the textAlign of field "centred" to center
  set the threeD of field "centred" to false
  set the borderWidth of field "centred" to 1
  put "centred text" & return & "in two lines" into field "centred"
  wait 0 ticks
  close stack "fields"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/field_styles.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/field_styles.png"
exit 0
