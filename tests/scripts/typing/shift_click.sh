# A shift-click extends a selection from the end it keeps: above a
# selection made downward it grows up from its bottom end, below one made
# upward down from its top end, as a shift-click before a selection within
# one line keeps that line's far end; a further shift-click on a line
# above keeps the same end, and a shift-press above a downward selection
# dragged below its bottom end selects from that end to the pointer.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,380,200
  put "line one text" & return & "line two text" & return & "line three text" & return & "line four text" & return & "line five text" into field "a"
  create field "b"
  set the rect of field "b" to 20,220,380,260
end startUp
on selectionChanged
  if the short name of the target is not "a" then exit selectionChanged
  put the selectedChunk && "[" & replaceText(the selectedText, return, "|") & "]"
end selectionChanged
DZ
cat > ev.txt <<'EOF'
# line 2 to line 4, then a shift-click on line 1
move 160 96
press 1
move 180 110
move 170 132
release 1
wait 700
keydown shift
click 140 78
keyup shift
wait 700
click 300 290
wait 700
# line 4 up to line 2, then a shift-click on line 5
move 170 132
press 1
move 180 110
move 160 96
release 1
wait 700
keydown shift
click 200 168
keyup shift
wait 700
click 300 290
wait 700
# within line 2, a shift-click before the selection, then one on line 1
move 190 96
press 1
move 215 96
release 1
wait 700
keydown shift
click 165 96
keyup shift
wait 700
keydown shift
click 165 78
keyup shift
wait 700
click 300 290
wait 700
# line 2 to line 4, a shift-press on line 1 dragged down to line 5
move 160 96
press 1
move 180 110
move 170 132
release 1
wait 700
keydown shift
move 140 78
press 1
keyup shift
move 150 150
move 160 150
release 1
wait 700
close
EOF
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
