# The mouseControl names the layer of the control under the pointer on the
# mouse stack's card, the innermost one inside groups (an empty group is a
# control of its own); empty over none, over a group between its children
# (the group takes no pointer there) and without a mouse stack.
cd "$DZ_TEST_WORK" || exit 2
cat > m.dz <<'DZ'
on startUp
  put "no window: [" & the mouseControl & "]"
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  create group "outer"
  set the rect of group "outer" to 10,10,200,200
  create group "inner" in group "outer"
  set the rect of group "inner" to 50,50,100,100
  create group "side"
  set the rect of group "side" to 250,10,290,40
  create invisible group "hidden"
  set the rect of group "hidden" to 0,200,300,250
  put "layers" && the layer of group "outer" && the layer of group "inner" && the layer of group "side"
  put "outer fits inner:" && the rect of group "outer"
end startUp
on mouseMove x, y
  put "at" && x,y & ":" && "[" & the mouseControl & "]"
end mouseMove
DZ
cat > ev.txt <<'EOF'
move 120 70
move 147 97
move 170 120
move 360 70
move 150 270
close
EOF
DZEVENTS=ev.txt timeout 120 dz m.dz
echo "status $?"
