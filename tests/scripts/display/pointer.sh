# The pointer, the last click and the keyboard as scripts read them after
# a user's input injected from the file DZEVENTS names.
cd "$DZ_TEST_WORK" || exit 2
cat > p.dz <<'EOF'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  put "default" && the short name of the defaultStack
  put "mouseClick" && the mouseClick && the clickLoc && the clickH && the clickV
  put "clickStack" && the clickStack
  put "mouseClick" && the mouseClick
  put "localLoc" && the localLoc of "150,80" && globalLoc("50,30")
end startUp
on mouseUp b
  put "mouseUp" && the mouseLoc && the mouseH && the mouseV && the clickLoc
  put "mouseStack" && the mouseStack && "mouse" && the mouse && mouse(1) && mouse(-3)
  put "mouseColor" && the mouseColor
  put "keys" && the shiftKey && the optionKey && the commandKey && the controlKey && the capsLockKey
end mouseUp
on mouseDown b
  put "mouseDown" && b && the mouse && mouse(1) && mouse(2) && the clickLoc
end mouseDown
on keyDown k
  put "keyDown" && k && "keysDown" && the keysDown && "shift" && the shiftKey && "option" && the optionKey && "command" && the commandKey && "caps" && the capsLockKey
  pass keyDown
end keyDown
on commandKeyDown k
  put "commandKeyDown" && k && the commandKey && the optionKey && the keysDown
end commandKeyDown
on mouseMove x, y
  if x is 10 then put "mouseMove" && x,y && the mouseLoc && the mouseColor
end mouseMove
on closeStackRequest
  put "keysDown" && the keysDown & "." && the shiftKey
  pass closeStackRequest
end closeStackRequest
EOF
cat > ev.txt <<'EOF'
click 150 80
click 160 90
move 110 60
move 20 20
move 160 90
press 3
release 3
keydown shift
keydown a shift
keyup a shift
keyup shift
key x command option
keydown capslock
keyup capslock
key b
close
EOF
DZEVENTS=ev.txt timeout 120 dz p.dz
echo "status $?"
