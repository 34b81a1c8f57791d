# Text dragged with the pointer: a press in the selected text starts a drag
# ("dragStart"); the fields it passes hear "dragEnter" and "dragLeave";
# the drop sends "dragEnd" to the field it came from, then "dragDrop" to
# the field it lands in. Between fields the text moves with its styles
# (copies with the option key held), within a field it moves to the drop
# point; the dropped text is selected.
cd "$DZ_TEST_WORK" || exit 2
cat > d.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,380,60
  put "one two three" into field "a"
  set the textStyle of char 5 to 7 of field "a" to "bold"
  create field "b"
  set the rect of field "b" to 20,100,380,140
  put "four five" into field "b"
end startUp
on dragStart
  put "dragStart" && the short name of the target && "[" & the selectedText & "]"
  pass dragStart
end dragStart
on dragEnter
  put "dragEnter" && the short name of the target
  pass dragEnter
end dragEnter
on dragLeave
  put "dragLeave" && the short name of the target
  pass dragLeave
end dragLeave
on dragDrop
  put "dragDrop" && the short name of the target && "[" & the dragData["text"] & "]"
  pass dragDrop
end dragDrop
on dragEnd
  put "dragEnd" && the short name of the target
  pass dragEnd
end dragEnd
on closeStackRequest
  put "a:" && the htmlText of field "a"
  put "b:" && the htmlText of field "b"
  put "selected:" && the selectedChunk
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 160 80
click 160 80
wait 400
move 160 80
press
move 170 90
move 158 170
move 159 170
release
wait 400
click 140 170
click 140 170
wait 400
keydown option
move 140 170
press
move 150 150
move 300 80
move 310 80
release
keyup option
wait 400
click 140 170
click 140 170
wait 400
move 140 170
press
move 150 172
move 360 170
move 370 170
release
wait 400
close
EOF
DZEVENTS=ev.txt timeout 120 dz d.dz
echo "status $?"
