# A press on the card (or on a disabled button, which leaves it to the
# card) released after the pointer left the window: the card gets its
# "mouseUp" at the release and only then "mouseLeave"; a press on an
# enabled button released outside ends with "mouseRelease" to the button.
cd "$DZ_TEST_WORK" || exit 2
cat > l.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  create button "off"
  set the rect of button "off" to 20,20,100,60
  set the disabled of button "off" to true
  create button "on"
  set the rect of button "on" to 120,20,200,60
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
on mouseLeave
  put "mouseLeave" && the short name of the target
end mouseLeave
on mouseEnter
  put "mouseEnter" && the short name of the target
end mouseEnter
DZ
cat > ev.txt <<'EOF2'
# on the card
move 300 200
press 1
move 350 250
move 600 500
release 1
# on the disabled button
move 150 100
press 1
move 600 500
release 1
# on the enabled button
move 250 100
press 1
move 600 500
release 1
close
EOF2
DZEVENTS=ev.txt timeout 120 dz l.dz
echo "status $?"
