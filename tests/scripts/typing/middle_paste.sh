# The middle button pastes the selection at the pointer, as on Unix: a
# short text arrives as keys ("keyDown" and "keyUp" for each character, a
# character whose keyDown a handler took is left out), a text of more than
# 31 characters without key messages; a locked field gets the button's
# mouseDown and mouseUp instead. Without another program's selection the
# engine's own (the selected text of the active field) is pasted.
cd "$DZ_TEST_WORK" || exit 2
cat > p.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,380,60
  put "hello world and a selection longer than thirty-one characters" into field "a"
  create field "b"
  set the rect of field "b" to 20,100,380,140
  put "abc" into field "b"
  create field "c"
  set the rect of field "c" to 20,180,380,220
  put "locked" into field "c"
  set the lockText of field "c" to true
end startUp
on keyDown k
  put "keyDown" && k && the short name of the target
  if k is "o" then exit keyDown
  pass keyDown
end keyDown
on keyUp k
  put "keyUp" && k
end keyUp
on mouseDown b
  put "mouseDown" && b && the short name of the target
end mouseDown
on mouseUp b
  put "mouseUp" && b && the short name of the target
end mouseUp
on closeStackRequest
  put "b:" && field "b"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 180 80
click 180 80
wait 400
click 300 160 2
wait 400
move 135 80
press
move 300 80
move 390 80
release
wait 400
click 125 160 2
wait 400
click 200 240 2
wait 400
close
EOF
DZEVENTS=ev.txt timeout 120 dz p.dz
echo "status $?"
