# A shift-click extends a selection from its anchor, where it was started:
# above a selection made downward the selection then ends where it
# started, below one made upward it starts where it started. Within the
# line of the anchor a shift-click before the selection keeps that line's
# far end; a further shift-click on a line above ends at the anchor, and a
# shift-press above a downward selection dragged below its bottom end
# selects from the anchor to the pointer. In field "c", char 11 to 19
# (line 2) dragged, then a shift-click at the start of line 1: char 1 to 10.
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
  create field "c"
  set the rect of field "c" to 20,264,380,300
  put "abcdefghi" & return & "jklmnopqrstuvwxyz" into field "c"
end startUp
on selectionChanged
  if the short name of the target is "b" then exit selectionChanged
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
click 300 290
wait 700
# field c: char 11 to 19 on line 2, then a shift-click at the start of line 1
move 129 340
press 1
move 160 340
move 201 340
release 1
wait 700
keydown shift
click 126 322
keyup shift
wait 700
close
EOF
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
