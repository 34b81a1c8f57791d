# The tooltip of a control opens under the pointer once the pointer has
# rested over the control for the toolTipDelay: the colour under the pointer
# shows it. A key closes it for good until the pointer comes back.
cd "$DZ_TEST_WORK" || exit 2
cat > t.dz <<'EOF'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,100,400,300
  start using stack "script"
  go stack "w"
  create group "g"
  set the rect of group "g" to 20,20,120,80
  set the toolTip of group "g" to "Hello tip"
  put "toolTip" && the toolTip of group "g" && the toolTipDelay
end startUp
on mouseMove x, y
  if x is 50 or x is 52 then put "mouseMove" && x,y && the mouseColor
end mouseMove
on keyDown k
  put "keyDown" && k && the mouseColor
end keyDown
EOF
cat > ev.txt <<'EOF'
# focus the window and rest over the group: after the delay the tip opens
# 16 pixels under the point where the pointer rested, and not before
click 110 110
move 150 130
move 150 131
wait 800
move 152 149
# a key closes the tip; resting over the same control does not bring it back
key x
move 150 131
wait 800
move 152 149
# leaving the control and coming back does
move 300 300
move 150 131
wait 800
move 152 149
key y
EOF
# The limit only stops an engine that hangs: under load the sanitised engine
# may take many times its usual second or two.
DZEVENTS=ev.txt timeout 120 dz t.dz
echo "status $?"
