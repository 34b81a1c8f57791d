# Tab and shift-Tab walk the keyboard focus through the card's controls in
# layer order, into and out of groups, past controls whose traversalOn is
# off, round from the last to the first; in a group with tabGroupBehavior
# the arrow keys move between its children (round at either end) and Tab
# leaves it at once.
cd "$DZ_TEST_WORK" || exit 2
cat > t.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  create field "f1"
  set the rect of field "f1" to 10,10,100,30
  create group "plain"
  create field "p1" in group "plain"
  set the rect of field "p1" to 10,40,100,60
  create field "p2" in group "plain"
  set the rect of field "p2" to 10,70,100,90
  create field "off"
  set the rect of field "off" to 10,100,100,120
  set the traversalOn of field "off" to false
  create group "tabs"
  set the tabGroupBehavior of group "tabs" to true
  create field "t1" in group "tabs"
  set the rect of field "t1" to 150,10,240,30
  create field "t2" in group "tabs"
  set the rect of field "t2" to 150,40,240,60
  create field "t3" in group "tabs"
  set the rect of field "t3" to 150,70,240,90
  create field "f2"
  set the rect of field "f2" to 150,100,240,120
end startUp
on focusIn
  put "focusIn" && the short name of the target
end focusIn
on rawKeyDown k
  put "key" && k && "to" && the short name of the target
  pass rawKeyDown
end rawKeyDown
on openField
  put "openField" && the short name of the target
end openField
on exitField
  put "  exitField" && the short name of the target
end exitField
on focusOut
  put "  focusOut" && the short name of the target
end focusOut
DZ
cat > ev.txt <<'EOF2'
# f1 has the focus from the card's opening: on through the plain group
# into the tab group
key tab
key tab
key tab
# the arrows inside the tab group, round at both ends
key down
key down
key down
key up
key up
# Tab leaves it; round from the last to the first; shift-Tab back
key tab
key tab
key tab shift
key tab shift
key tab shift
key tab shift
close
EOF2
DZEVENTS=ev.txt timeout 120 dz t.dz
echo "status $?"
