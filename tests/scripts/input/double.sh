# The messages of a user's click, double click and drag over a button, in
# order: the press, the release, the double press and release, the drag's
# moves and the release away from the button (mouseRelease), the pointer
# crossing into and out of the button.
cd "$DZ_TEST_WORK" || exit 2
cat > d.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  create button "b"
  set the rect of button "b" to 20,20,100,60
end startUp
on mouseDown b
  put "mouseDown" && b && the short name of the target
end mouseDown
on mouseUp b
  put "mouseUp" && b && the short name of the target
end mouseUp
on mouseRelease b
  put "mouseRelease" && b && the short name of the target
end mouseRelease
on mouseDoubleDown b
  put "mouseDoubleDown" && b && the short name of the target
end mouseDoubleDown
on mouseDoubleUp b
  put "mouseDoubleUp" && b && the short name of the target
end mouseDoubleUp
on mouseEnter
  put "mouseEnter" && the short name of the target
end mouseEnter
on mouseLeave
  put "mouseLeave" && the short name of the target
end mouseLeave
on mouseMove x,y
  if the mouse is down then put "mouseMove" && x,y && the short name of the target
end mouseMove
DZ
cat > ev.txt <<'EOF'
move 130 80
wait 600
click 130 80
wait 600
click 130 80
click 130 80
wait 600
press 1
move 140 85
move 300 200
release 1
move 350 250
close
EOF
DZEVENTS=ev.txt timeout 120 dz d.dz
echo "status $?"
