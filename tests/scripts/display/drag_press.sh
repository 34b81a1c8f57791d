# A drag that a button's mouseDown starts (by setting the drag data) takes
# the press: the button hears no release and is no longer down, and the
# next press is a new one, heard by the control under it.
cd "$DZ_TEST_WORK" || exit 2
cat > d.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create button "a"
  set the rect of button "a" to 20,20,120,50
  set the script of button "a" to "on mouseDown" & cr & "set the dragData to 1" & cr & "end mouseDown"
  create button "b"
  set the rect of button "b" to 200,20,300,50
end startUp
on mouseDown
  put "mouseDown" && the short name of the target
end mouseDown
on mouseUp
  put "mouseUp" && the short name of the target && the hilite of button "a"
end mouseUp
on mouseRelease
  put "mouseRelease" && the short name of the target
end mouseRelease
on dragEnd
  put "dragEnd" && the short name of the target
end dragEnd
DZ
cat > ev.txt <<'EOF'
move 150 85
press 1
move 170 90
move 250 200
release 1
wait 0.2
click 350 85
close
EOF
DZEVENTS=ev.txt timeout 120 dz d.dz
echo "status $?"
